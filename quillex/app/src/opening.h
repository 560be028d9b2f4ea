#pragma once

// Opening a drawing through Drawings.Open, with progress shown and cancelling offered while a
// large file is read.

#include <QString>
#include <functional>
#include <optional>

#include "automation/ref.h"

class QWidget;

namespace quillex::app {

struct OpenResult {
    automation::Ref drawing;  // none on failure or cancel
    bool cancelled = false;
    QString error;  // the description of a failure
};

// `parent` null: no progress window (headless).
OpenResult openDrawing(const automation::Ref& application, const QString& path, QWidget* parent);

}  // namespace quillex::app
