// Edit: undo and redo, delete, the selection, properties; Regen and Help.

#include <QStatusBar>

#include "automation/error.h"
#include "enginestate.h"
#include "helpdialogs.h"
#include "mainwindow.h"
#include "platform/messagebox.h"

namespace quillex::app {

namespace {
using automation::Ref;
}  // namespace

// Reads Count once and fetches each item by its zero-based integer index, so callers walk a fixed
// list of references even while they change what is selected.
std::vector<Ref> MainWindow::topGraphics() const {
    std::vector<Ref> all;
    const Ref graphics(drawing_.get("Graphics"));
    const std::int32_t n = graphics.get("Count").toI4();
    all.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) all.emplace_back(graphics.call("Item", i));
    return all;
}

// Undo is asked for one step and answers with a number. Zero or less means there was nothing to
// take back, which is reported in the status bar and not as an error.
void MainWindow::mnuEditUndo_Click() {
    endTool();  // what a running tool drew is its undo step once it ends
    guarded([&] {
        const bool undone = drawing_.call("Undo", std::int32_t{1}).toI4() > 0;
        statusBar()->showMessage(undone ? tr("Undone") : tr("Nothing to undo"), 3000);
        refresh();
    });
}

void MainWindow::mnuEditRedo_Click() {
    // Ended first for the same reason as in Undo, so that Redo does not run in the middle of a
    // tool.
    endTool();
    guarded([&] {
        const bool redone = drawing_.call("Redo", std::int32_t{1}).toI4() > 0;
        statusBar()->showMessage(redone ? tr("Redone") : tr("Nothing to redo"), 3000);
        refresh();
    });
}

void MainWindow::mnuEditDelete_Click() {
    guarded([&] {
        // The selected count is checked before AddUndoRecord, so an empty selection leaves no
        // "Delete" step behind. A drawing with no state is treated the same way.
        const auto state = drawingState(app_, drawingId_);
        if (!state || state->selected == 0) {
            statusBar()->showMessage(tr("Nothing is selected."), 3000);
            return;
        }
        // One undo step for the lot, in one pass however many there are.
        Ref record(drawing_.call("AddUndoRecord", u"Delete"));
        // Called on the record and not on the Graphics collection, which ties the removal to this
        // undo step. The number it returns fills %n in the message below.
        const std::int32_t deleted = record.call("RemoveSelected").toI4();
        record.call("Close");
        statusBar()->showMessage(tr("%n graphic(s) deleted", nullptr, deleted), 3000);
        refresh();
    });
}

void MainWindow::mnuEditSelectAll_Click() {
    guarded([&] {
        const std::int32_t selected = Ref(drawing_.get("Graphics")).call("SelectAll").toI4();
        statusBar()->showMessage(tr("%n graphic(s) selected", nullptr, selected), 3000);
        refresh();
    });
}

// Everything is unselected first, so at most the given graphic ends up selected. A null reference
// just empties the selection and the message. It neither refreshes nor guards itself: selectStep
// does both around the call.
void MainWindow::selectOnly(const Ref& graphic) {
    Ref(drawing_.get("Graphics")).call("UnselectAll");
    if (!graphic) {
        statusBar()->clearMessage();
        return;
    }
    graphic.put("Selected", true);
    describeSelection(graphic);
}

void MainWindow::clearSelection() {
    Ref(drawing_.get("Graphics")).call("UnselectAll");
    statusBar()->clearMessage();
    refresh();
}

void MainWindow::describeSelection(const Ref& graphic) {
    const QString type = QString::fromStdU16String(graphic.get("Type").toString());
    // value() gives an empty string for an unknown key, so a type without a description falls
    // through to the two built-in names, and then to the raw type string.
    QString kind = regenDescriptions_.value(type);
    if (kind.isEmpty())
        kind = type == QStringLiteral("TEXT")      ? tr("Text")
               : type == QStringLiteral("GRAPHIC") ? tr("Line or shape")
                                                   : type;
    statusBar()->showMessage(
        tr("Selected: %1 (graphic %2)").arg(kind).arg(graphic.get("ID").toI4()));
}

void MainWindow::selectStep(int step) {
    guarded([&] {
        const std::vector<Ref> all = topGraphics();
        if (all.empty()) {
            statusBar()->showMessage(tr("The drawing is empty."), 3000);
            return;
        }
        // From the first selected graphic; with none, Next starts at the first and Previous at
        // the last.
        const auto n = static_cast<std::ptrdiff_t>(all.size());
        // Both starting values lie just outside the list. With 5 graphics and none selected, Next
        // goes from -1 to 0 and Previous from 5 to 4.
        std::ptrdiff_t at = step > 0 ? -1 : n;
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            if (all[static_cast<std::size_t>(i)].get("Selected").toBool()) {
                at = i;
                break;
            }
        }
        // In C++ the remainder keeps the sign of the dividend, hence the added n. With n = 5,
        // stepping back from 0 gives -1, then 4; stepping on from 4 gives 5, then 0.
        const std::ptrdiff_t next = ((at + step) % n + n) % n;
        selectOnly(all[static_cast<std::size_t>(next)]);
        refresh();
    });
}

void MainWindow::mnuEditSelectNext_Click() {
    selectStep(1);
}

void MainWindow::mnuEditSelectPrevious_Click() {
    selectStep(-1);
}

void MainWindow::mnuEditProperties_Click() {
    guarded([&] {
        // Only the first selected graphic gets its page, because the loop's body ends in a return.
        // Running off the end of the loop therefore means that nothing was selected.
        for (const Ref& g : topGraphics()) {
            if (!g.get("Selected").toBool()) continue;
            // The page's changes are one undo step of their own (none when it changed nothing).
            Ref record(drawing_.call("AddUndoRecord", u"Properties"));
            // Must come before the page runs, so the record is given the graphic while it is still
            // unchanged.
            record.call("KeepProperties", g.asVariant());
            bool saved = false;
            try {
                saved = objects::runPropertyPage(g.object());
            } catch (const automation::Error&) {
                // The rethrow skips the Close below, so the record is closed here before the error
                // travels on to guarded().
                record.call("Close");
                throw;
            }
            record.call("Close");
            if (saved) refresh();
            return;
        }
        platform::messageBox(tr("Select a graphic first: click it, or press Tab to step "
                                "through the graphics."),
                             QStringLiteral("Quillex"), platform::Icon::Information);
    });
}

void MainWindow::mnuHelpKeys_Click() {
    // Starts from the window's own actions and appends those of each menu. Duplicates are not
    // removed, so an action held by both is passed on twice.
    QList<QAction*> all = actions();
    for (const QMenu* menu : {mnuFile, mnuEdit, mnuView, mnuInsert, mnuDraft, mnuTools, mnuHelp})
        all += menu->actions();
    showKeyboardReference(this, all);
}

void MainWindow::mnuHelpAbout_Click() {
    showAbout(this);
}

void MainWindow::mnuViewRegen_Click() {
    guarded([&] {
        // Goes over all top-level graphics, selected or not, and redraws once after the last one.
        for (const Ref& g : topGraphics()) g.call("Regenerate");
        refresh();
    });
}

}  // namespace quillex::app
