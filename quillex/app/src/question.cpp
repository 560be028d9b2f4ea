/*
 * Gets an answer about unsaved changes, either from the user through a modal box or from the
 * innermost capture, in which case no box is built. Captures form a stack through one shared
 * pointer: each keeps the one it replaced and puts it back when destroyed, so they must end in the
 * reverse order of their construction.
 */
#include "question.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "platform/messagebox.h"

namespace quillex::app {

namespace {
SaveQuestionCapture* current = nullptr;
}  // namespace

SaveQuestionCapture::SaveQuestionCapture() : previous_(current) {
    current = this;
}

SaveQuestionCapture::~SaveQuestionCapture() {
    current = previous_;
}

SaveChoice SaveQuestionCapture::record(const QString& drawingTitle) {
    asked_.push_back(drawingTitle);
    if (answers_.empty()) return SaveChoice::Cancel;
    const SaveChoice choice = answers_.front();
    answers_.pop_front();
    return choice;
}

SaveChoice askSaveChanges(QWidget* parent, const QString& drawingTitle) {
    if (current) return current->record(drawingTitle);
    QMessageBox box(
        QMessageBox::Warning, platform::programTitle(),
        QCoreApplication::translate("quillex", "Save the changes to %1?").arg(drawingTitle),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save:
            return SaveChoice::Save;
        case QMessageBox::Discard:
            return SaveChoice::Discard;
        // Escape and closing the box arrive here too, so leaving without a choice keeps the
        // drawing open.
        default:
            return SaveChoice::Cancel;
    }
}

}  // namespace quillex::app
