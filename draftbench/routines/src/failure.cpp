/*
 * Shows a failure's description, or a plain text, in a message box titled with kAppTitle.
 */
#include "draftbench/routines/failure.h"

#include "platform/messagebox.h"

namespace draftbench {

void ReportFailure(const automation::Error& failure) {
    ShowMessage(QString::fromStdString(failure.description()));
}

void ShowMessage(const QString& text) {
    platform::messageBox(text, QString::fromLatin1(kAppTitle));
}

}  // namespace draftbench
