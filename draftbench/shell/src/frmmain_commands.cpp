// The main window's commands that are not routines of the engine: placeholders, help,
// dialogs, File > Exit and the toolbar.

#include "draftbench/routines/failure.h"
#include "draftbench/shell/frmabout.h"
#include "draftbench/shell/frmmain.h"
#include "draftbench/shell/frmoptions.h"
#include "platform/help.h"
#include "platform/messagebox.h"
#include "platform/windowhelpers.h"

#ifndef DRAFTBENCH_HELP_FILE
// A build that sets this must give a quoted string, because QStringLiteral below accepts nothing
// but a literal.
#define DRAFTBENCH_HELP_FILE ""
#endif

namespace draftbench {

namespace {
// The application's help file, a build setting; empty in this system.
const QString kHelpFile = QStringLiteral(DRAFTBENCH_HELP_FILE);
}  // namespace

// close() delivers the close event at once, so Form_Unload runs while the engine is still up, and
// only then is the engine stopped. The window object outlasts close(), being held by
// RunDraftbench, so engine_ can still be used here.
void frmMain::mnuFileExit_Click() {
    close();
    engine_.StopEngine();
}

void frmMain::mnuFileSave_Click() {
    ShowMessage(QStringLiteral("Add 'mnuFileSave_Click' code."));
}

void frmMain::mnuFileSaveAs_Click() {
    ShowMessage(QStringLiteral("Add 'mnuFileSaveAs_Click' code."));
}

void frmMain::mnuFilePrint_Click() {
    ShowMessage(QStringLiteral("Add 'mnuFilePrint_Click' code."));
}

void frmMain::mnuEditSelectAll_Click() {
    ShowMessage(QStringLiteral("Add 'mnuEditSelectAll_Click' code."));
}

void frmMain::mnuViewCamera_Click() {
    ShowMessage(QStringLiteral("Add 'mnuViewCamera_Click' code."));
}

// The dialog lives on the stack until showModal returns. Its buttons merely hide it; leaving this
// scope destroys it and takes its key filter off the application.
void frmMain::mnuViewOptions_Click() {
    frmOptions dialog(this);
    platform::showModal(dialog);
}

// Opens the same dialog as mnuViewOptions_Click, built anew each time, so the tab chosen last is
// not remembered.
void frmMain::mnuToolsOptions_Click() {
    frmOptions dialog(this);
    platform::showModal(dialog);
}

void frmMain::mnuHelpAbout_Click() {
    frmAbout dialog(this);
    platform::showModal(dialog);
}

void frmMain::mnuHelpContents_Click() {
    showHelp(platform::kHelpContents);
}

void frmMain::mnuHelpSearchForHelpOn_Click() {
    showHelp(platform::kHelpPartialKey);
}

void frmMain::showHelp(std::uint32_t command) {
    if (kHelpFile.isEmpty()) {
        platform::messageBox(QStringLiteral("Unable to display Help Contents. There is no Help "
                                            "associated with this project."),
                             windowTitle(), platform::Icon::Information);
        return;
    }
    // A single zero unit is a terminated 16-bit string without characters. Its address is passed
    // as a plain number, and being static it stays valid after this method returns.
    static const std::int16_t emptyKeyword = 0;
    // The error is copied out so that ReportFailure runs after the catch block has ended and not
    // inside it.
    std::optional<automation::Error> failure;
    try {
        platform::winHelp(this, kHelpFile, command,
                          reinterpret_cast<std::uintptr_t>(&emptyKeyword));
    } catch (const automation::Error& e) {
        failure = e;
    }
    if (failure) ReportFailure(*failure);
}

// The keys are those createToolbar gives its buttons, so a key renamed there must be renamed here
// too; an unknown key does nothing.
void frmMain::tbToolBar_ButtonClick(const QString& key) {
    // Failures of the routed actions are dropped here; the menu items report them.
    platform::skipOnFailure([&] {
        if (key == "New")
            routines_.DoNewFile();
        else if (key == "Open")
            routines_.mnuFileOpen_Click();
        else if (key == "Save")
            mnuFileSave_Click();
        else if (key == "Undo")
            routines_.PerformUndo();
        else if (key == "Camera")
            ShowMessage(QStringLiteral("Add 'Camera' button code."));
        else if (key == "Line")
            routines_.StartLineTool();
        else if (key == "Properties")
            ShowMessage(QStringLiteral("Add 'Properties' button code."));
    });
}

}  // namespace draftbench
