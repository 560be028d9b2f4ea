/*
 * Builds the main window's menu bar and ties each item to its click. Items either call into
 * routines_ or run a handler of the window itself, and nothing is decided here beyond which of the
 * two it is. Most captions are numbers that stand for resource texts, while "Regen All" and "Snap
 * To Vertex" are given as plain words. The actions are stored in the window's members, so that
 * other methods can enable, check or show them later.
 */
#include <QMenuBar>

#include "draftbench/shell/frmmain.h"

namespace draftbench {

namespace {
// A menu item whose caption holds its text number until the resource texts are applied.
QAction* item(QMenu* menu, const char* caption, QObject* context, std::function<void()> click,
              QKeySequence shortcut = {}) {
    // Owned by its menu, so the pointers kept in the window need no delete.
    auto* action = new QAction(QString::fromLatin1(caption), menu);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    menu->addAction(action);
    // The connection ends when the context object is destroyed, so a click cannot reach a window
    // that is gone. The checked flag that triggered carries is not passed on.
    QObject::connect(action, &QAction::triggered, context, [click = std::move(click)] { click(); });
    return action;
}

QMenu* menu(QMenuBar* bar, const char* caption) {
    auto* m = new QMenu(QString::fromLatin1(caption), bar);
    bar->addMenu(m);
    return m;
}
}  // namespace

void frmMain::createMenus() {
    QMenuBar* bar = menuBar();
    // A reference to a member, so the lambdas that capture it stay valid after this method
    // returns, for as long as the window lives.
    MainRoutines& r = routines_;

    mnuFile = menu(bar, "1000");
    mnuFileNew = item(
        mnuFile, "1001", this, [&r] { r.mnuFileNew_Click(); }, QKeySequence("Ctrl+N"));
    mnuFileOpen = item(mnuFile, "1002", this, [&r] { r.mnuFileOpen_Click(); });
    mnuFileClose = item(mnuFile, "1003", this, [&r] { r.mnuFileClose_Click(); });
    mnuFile->addSeparator();
    mnuFileSave = item(mnuFile, "1004", this, [this] { mnuFileSave_Click(); });
    mnuFileSaveAs = item(mnuFile, "1005", this, [this] { mnuFileSaveAs_Click(); });
    mnuFile->addSeparator();
    mnuFilePrint = item(mnuFile, "1006", this, [this] { mnuFilePrint_Click(); });
    mnuFile->addSeparator();
    // Slots 1 to 3 are made here so that they keep their place above Exit. They start hidden,
    // without a caption, and a click does nothing.
    for (int i = 1; i <= 3; ++i) {
        mnuFileMRU[i] = item(mnuFile, "", this, [] {});
        mnuFileMRU[i]->setVisible(false);
    }
    mnuFileBar5 = mnuFile->addSeparator();
    // Hidden together with the slots; otherwise two separators would stand next to each other
    // above Exit.
    mnuFileBar5->setVisible(false);
    mnuFileExit = item(mnuFile, "1007", this, [this] { mnuFileExit_Click(); });

    mnuEdit = menu(bar, "1008");
    mnuEditUndo = item(mnuEdit, "1009", this, [&r] { r.mnuEditUndo_Click(); });
    mnuEdit->addSeparator();
    mnuEditSelect = item(mnuEdit, "1010", this, [&r] { r.mnuEditSelect_Click(); });
    mnuEditSelectAll = item(mnuEdit, "1011", this, [this] { mnuEditSelectAll_Click(); });

    mnuView = menu(bar, "1012");
    // The toolkit flips a checkable item before its click; the handlers invert the mark
    // themselves, so the flip is undone first.
    mnuViewToolbar = item(mnuView, "1013", this, [this] {
        // setChecked() does not emit triggered, so this does not start another click. From a
        // checked item: the toolkit unchecks it, this line checks it again, and the handler
        // unchecks it and hides the bar.
        mnuViewToolbar->setChecked(!mnuViewToolbar->isChecked());
        mnuViewToolbar_Click();
    });
    mnuViewStatusBar = item(mnuView, "1014", this, [this] {
        mnuViewStatusBar->setChecked(!mnuViewStatusBar->isChecked());
        mnuViewStatusBar_Click();
    });
    for (QAction* a : {mnuViewToolbar, mnuViewStatusBar}) {
        // Both items start checked, and as no click runs here the bars themselves are not touched.
        a->setCheckable(true);
        a->setChecked(true);
    }
    mnuView->addSeparator();
    mnuViewRefresh = item(
        mnuView, "1015", this, [&r] { r.mnuViewRefresh_Click(); }, QKeySequence(Qt::Key_F5));
    mnuViewOptions = item(mnuView, "1016", this, [this] { mnuViewOptions_Click(); });
    mnuViewCamera = item(mnuView, "1017", this, [this] { mnuViewCamera_Click(); });
    mnuViewZoomExtents = item(mnuView, "1018", this, [&r] { r.mnuViewZoomExtents_Click(); });
    mnuViewZoom_In = item(
        mnuView, "1019", this, [&r] { r.mnuViewZoom_In_Click(); }, QKeySequence(Qt::Key_F3));
    mnuViewZoomOut = item(
        mnuView, "1020", this, [&r] { r.mnuViewZoomOut_Click(); }, QKeySequence(Qt::Key_F4));
    RegenAll = item(mnuView, "Regen All", this, [&r] { r.RegenAll_Click(); });

    mnuInsert = menu(bar, "1021");
    mnuInsertLineSingle = item(mnuInsert, "1022", this, [&r] { r.mnuInsertLineSingle_Click(); });

    mnuTools = menu(bar, "1023");
    mnuToolsSnapVertex =
        item(mnuTools, "Snap To Vertex", this, [&r] { r.mnuToolsSnapVertex_Click(); });
    // Unlike the two bar items, the toolkit's flip is kept here, so the routine runs with the mark
    // already in its new state.
    mnuToolsSnapVertex->setCheckable(true);
    mnuToolsOptions = item(mnuTools, "1024", this, [this] { mnuToolsOptions_Click(); });

    mnuHelp = menu(bar, "1025");
    mnuHelpContents = item(mnuHelp, "1026", this, [this] { mnuHelpContents_Click(); });
    mnuHelpSearchForHelpOn =
        item(mnuHelp, "1027", this, [this] { mnuHelpSearchForHelpOn_Click(); });
    mnuHelp->addSeparator();
    mnuHelpAbout = item(mnuHelp, "1028", this, [this] { mnuHelpAbout_Click(); });
}

}  // namespace draftbench
