#pragma once

// Opening a drawing through Drawings.Open, with progress shown and cancelling offered while a
// large file is read.

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "automation/ref.h"

class QWidget;

namespace quillex::app {

struct OpenResult {
    automation::Ref drawing;  // none on failure or cancel
    bool cancelled = false;
    QString error;    // the description of a failure
    QString warning;  // what the drawing could not take: DXF entities, refused regen methods
};

// `parent` null: no progress window (headless), and a warning goes to stderr; otherwise a
// warning is shown in a message box. Only a read that has gone on for a while (300 ms) shows
// the progress window.
OpenResult openDrawing(const automation::Ref& application, const QString& path, QWidget* parent);

// Tests set that while (0: the window shows at the first progress step, however fast the read);
// nullopt restores the usual one.
void setProgressWindowDelayForTesting(std::optional<std::chrono::milliseconds> delay);

}  // namespace quillex::app
