#pragma once

#include <QString>

#include "automation/error.h"

namespace draftbench {

// The program's title, the caption of its message boxes.
inline constexpr const char* kAppTitle = "Draftbench";

// Shows a failure's description in a message box with OK only, captioned "Draftbench".
void ReportFailure(const automation::Error& failure);
// Shows a text the same way.
void ShowMessage(const QString& text);

}  // namespace draftbench
