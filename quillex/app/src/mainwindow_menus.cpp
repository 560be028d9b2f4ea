// The window's menus: every text, hint and key of its own commands in one table, the Insert
// items of the regen methods, the Tools menu of the tool plug-ins, and Recent Files.

#include <QFileInfo>
#include <QMenuBar>
#include <QStatusBar>

#include "automation/error.h"
#include "mainwindow.h"
#include "mnemonics.h"
#include "recentfiles.h"
#include "toolpicture.h"

namespace quillex::app {

namespace {

QString text(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

}  // namespace

// Creates the six top menus, then walks the table once, turning each row into a separator or an
// action with text, hint, key and handler. The Esc action, recent files and regen items follow,
// since they need the menus but are not rows. A row's place in the table is its place in the menu.
void MainWindow::buildMenus() {
    enum Needs { Always, Drawing };
    // A row names its menu and handler as pointers to members, so it can be written down without
    // an object; the loop applies both to this window.
    struct Item {
        QMenu* MainWindow::*menu;
        const char* caption;  // empty: a separator
        const char* hint;
        // Null in separator rows, which the loop leaves before it would connect a handler.
        void (MainWindow::*handler)();
        QKeySequence key;
        Needs needs;
    };
    mnuFile = menuBar()->addMenu(tr("&File"));
    mnuEdit = menuBar()->addMenu(tr("&Edit"));
    mnuView = menuBar()->addMenu(tr("&View"));
    mnuInsert = menuBar()->addMenu(tr("&Insert"));
    mnuTools = menuBar()->addMenu(tr("&Tools"));
    mnuHelp = menuBar()->addMenu(tr("&Help"));
    using M = MainWindow;
    // QT_TR_NOOP marks a text for the translation tools and returns it unchanged; the lookup
    // happens in the loop through tr. A text written here without the macro would be missed by the
    // extraction.
    const Item items[] = {
        {&M::mnuFile, QT_TR_NOOP("&New"), QT_TR_NOOP("Start a new, empty drawing"),
         &M::mnuFileNew_Click, QKeySequence::New, Always},
        {&M::mnuFile, QT_TR_NOOP("&Open..."), QT_TR_NOOP("Open a drawing from a file"),
         &M::mnuFileOpen_Click, QKeySequence::Open, Always},
        {&M::mnuFile, "", "", nullptr, {}, Always},  // Recent Files goes here
        {&M::mnuFile, QT_TR_NOOP("&Save"), QT_TR_NOOP("Save the drawing to its file"),
         &M::mnuFileSave_Click, QKeySequence::Save, Drawing},
        {&M::mnuFile, QT_TR_NOOP("Save &As..."),
         QT_TR_NOOP("Save the drawing under a new name or in another format"),
         &M::mnuFileSaveAs_Click, QKeySequence::SaveAs, Drawing},
        {&M::mnuFile, QT_TR_NOOP("&Close"), QT_TR_NOOP("Close the drawing"), &M::mnuFileClose_Click,
         QKeySequence::Close, Drawing},
        {&M::mnuFile, "", "", nullptr, {}, Always},
        {&M::mnuFile,
         QT_TR_NOOP("&Export..."),
         QT_TR_NOOP("Draw the whole drawing into a PDF, PNG or SVG file"),
         &M::mnuFileExport_Click,
         {},
         Drawing},
        {&M::mnuFile, QT_TR_NOOP("&Print..."), QT_TR_NOOP("Print the whole drawing on one page"),
         &M::mnuFilePrint_Click, QKeySequence::Print, Drawing},
        {&M::mnuFile, "", "", nullptr, {}, Always},
        {&M::mnuFile, QT_TR_NOOP("E&xit"), QT_TR_NOOP("Quit Quillex"), &M::mnuFileExit_Click,
         QKeySequence::Quit, Always},
        {&M::mnuEdit, QT_TR_NOOP("&Undo"), QT_TR_NOOP("Take back the last change"),
         &M::mnuEditUndo_Click, QKeySequence::Undo, Drawing},
        {&M::mnuEdit, QT_TR_NOOP("&Redo"), QT_TR_NOOP("Make the change taken back again"),
         &M::mnuEditRedo_Click, QKeySequence::Redo, Drawing},
        {&M::mnuEdit, "", "", nullptr, {}, Always},
        {&M::mnuEdit, QT_TR_NOOP("&Delete"), QT_TR_NOOP("Remove the selected graphics"),
         &M::mnuEditDelete_Click, QKeySequence::Delete, Drawing},
        {&M::mnuEdit, QT_TR_NOOP("Select &All"), QT_TR_NOOP("Select every graphic"),
         &M::mnuEditSelectAll_Click, QKeySequence::SelectAll, Drawing},
        {&M::mnuEdit, QT_TR_NOOP("Select &Next"), QT_TR_NOOP("Select the next graphic"),
         &M::mnuEditSelectNext_Click, QKeySequence(Qt::Key_Tab), Drawing},
        {&M::mnuEdit, QT_TR_NOOP("Select Pre&vious"), QT_TR_NOOP("Select the previous graphic"),
         &M::mnuEditSelectPrevious_Click, QKeySequence(Qt::SHIFT | Qt::Key_Backtab), Drawing},
        {&M::mnuEdit, "", "", nullptr, {}, Always},
        {&M::mnuEdit, QT_TR_NOOP("&Properties..."),
         QT_TR_NOOP("Edit the settings of the selected graphic"), &M::mnuEditProperties_Click,
         QKeySequence(Qt::ALT | Qt::Key_Return), Drawing},
        {&M::mnuView, QT_TR_NOOP("Zoom &In"), QT_TR_NOOP("Show the drawing larger"),
         &M::mnuViewZoomIn_Click, QKeySequence::ZoomIn, Drawing},
        {&M::mnuView, QT_TR_NOOP("Zoom &Out"), QT_TR_NOOP("Show more of the drawing"),
         &M::mnuViewZoomOut_Click, QKeySequence::ZoomOut, Drawing},
        {&M::mnuView,
         QT_TR_NOOP("Zoom &Window"),
         QT_TR_NOOP("Show the rectangle between two clicks"),
         &M::mnuViewZoomWindow_Click,
         {},
         Drawing},
        {&M::mnuView, QT_TR_NOOP("Zoom &Extents"), QT_TR_NOOP("Show the whole drawing"),
         &M::mnuViewExtents_Click, QKeySequence(Qt::Key_Home), Drawing},
        {&M::mnuView, "", "", nullptr, {}, Always},
        {&M::mnuView, QT_TR_NOOP("&Regen"),
         QT_TR_NOOP("Rebuild every parametric graphic from its settings"), &M::mnuViewRegen_Click,
         QKeySequence(Qt::Key_F5), Drawing},
        {&M::mnuInsert,
         QT_TR_NOOP("&Line"),
         QT_TR_NOOP("Draw lines, each from the end of the last (command L)"),
         &M::mnuInsertLine_Click,
         {},
         Drawing},
        {&M::mnuInsert,
         QT_TR_NOOP("&Polyline"),
         QT_TR_NOOP("Draw one polyline through the points given (command PL)"),
         &M::mnuInsertPolyline_Click,
         {},
         Drawing},
        {&M::mnuInsert,
         QT_TR_NOOP("&Rectangle"),
         QT_TR_NOOP("Draw a rectangle between two corners (command REC)"),
         &M::mnuInsertRectangle_Click,
         {},
         Drawing},
        {&M::mnuInsert,
         QT_TR_NOOP("C&ircle"),
         QT_TR_NOOP("Draw a circle by its centre and radius, two points or three (command C)"),
         &M::mnuInsertCircle_Click,
         {},
         Drawing},
        {&M::mnuInsert,
         QT_TR_NOOP("&Arc"),
         QT_TR_NOOP("Draw an arc through three points (command A)"),
         &M::mnuInsertArc_Click,
         {},
         Drawing},
        {&M::mnuInsert,
         QT_TR_NOOP("&Text"),
         QT_TR_NOOP("Place single-line texts (command T)"),
         &M::mnuInsertText_Click,
         {},
         Drawing},
        {&M::mnuInsert,
         QT_TR_NOOP("&Multiline Text"),
         QT_TR_NOOP("Place lines of text in a box (command MT)"),
         &M::mnuInsertMText_Click,
         {},
         Drawing},
        {&M::mnuHelp, QT_TR_NOOP("&Keyboard Reference"),
         QT_TR_NOOP("List the keys and mouse actions of the drawing area"), &M::mnuHelpKeys_Click,
         QKeySequence::HelpContents, Always},
        {&M::mnuHelp,
         QT_TR_NOOP("&About Quillex"),
         QT_TR_NOOP("Show the version and licence of Quillex"),
         &M::mnuHelpAbout_Click,
         {},
         Always},
    };
    for (const Item& item : items) {
        QMenu* menu = this->*item.menu;
        if (*item.caption == '\0') {
            // The first separator of the File menu is the one after Open. mnuRecent is still null
            // there, so the submenu goes in just above that line; at the later File separators it
            // is set and they are plain lines. A separator put ahead of it would take Recent Files
            // along.
            if (menu == mnuFile && !mnuRecent) {
                mnuRecent = menu->addMenu(tr("Recent &Files"));
                mnuRecent->menuAction()->setStatusTip(tr("Open one of the drawings used last"));
            }
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(tr(item.caption));
        a->setStatusTip(tr(item.hint));
        a->setShortcut(item.key);
        connect(a, &QAction::triggered, this, item.handler);
        if (item.needs == Drawing) drawingActions_.push_back(a);
        // Undo and Redo are recognised by their handler, not by caption or position, so rows can
        // be moved or renamed without losing these two pointers.
        if (item.handler == &M::mnuEditUndo_Click) actUndo = a;
        if (item.handler == &M::mnuEditRedo_Click) actRedo = a;
    }
    // Esc ends the tool in use, or with none clears the selection; no menu item, the keyboard
    // reference lists it.
    auto* cancel = new QAction(tr("Cancel the tool, or clear the selection"), this);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancel, &QAction::triggered, this, &MainWindow::cancelTool);
    // A shortcut works only while its action belongs to a widget. With no menu holding this one,
    // the window itself has to.
    addAction(cancel);
    // Both calls need what the loop has made: the first fills mnuRecent, the second appends to
    // mnuInsert, so the regen items stand below the built-in ones.
    rebuildRecentMenu();
    buildRegenItems();
}

void MainWindow::buildRegenItems() {
    // One Insert item per configured regen method, by its description.
    for (const QString& name : config_.regenMethods) {
        QString caption;
        // A method named in the configuration may fail to describe itself. It is then reported and
        // passed over, and the loop goes on, so one bad entry does not cost the window its other
        // items.
        try {
            caption =
                text(objects::describeRegenMethod(app_.object(), name.toStdString()).description);
        } catch (const automation::Error& e) {
            statusBar()->showMessage(tr("Regen method %1 is not available: %2")
                                         .arg(name, QString::fromStdString(e.description())));
            continue;
        }
        if (caption.isEmpty()) caption = name;
        regenDescriptions_.insert(name, caption);
        QAction* a = mnuInsert->addAction(withMnemonic(caption, *mnuInsert));
        a->setData(name);
        a->setStatusTip(tr("Place a %1 graphic with a click").arg(caption));
        // The lambda keeps its own copy of the name, so a later click does not depend on the loop
        // or on config_.
        connect(a, &QAction::triggered, this, [this, name] { mnuInsertRegen_Click(name); });
        drawingActions_.push_back(a);
    }
}

// Loads each configured tool and adds one action per command, the same action in the Tools menu
// and on the toolbar. Failing to load or to list its commands drops the tool; failing to give a
// picture costs it just the icon. toolActions_ keeps tool and action together for
// updateToolStatus.
void MainWindow::buildToolMenus() {
    for (const QString& name : config_.tools) {
        std::shared_ptr<objects::ToolPlugin> tool;
        std::vector<objects::ToolCommand> commands;
        try {
            tool = std::make_shared<objects::ToolPlugin>(app_.object(), name.toStdString());
            commands = tool->commands();
        } catch (const automation::Error& e) {
            statusBar()->showMessage(tr("Tool %1 is not available: %2")
                                         .arg(name, QString::fromStdString(e.description())));
            continue;
        }
        QIcon icon;
        try {
            icon = toolIcon(tool->picture(false));
        } catch (const automation::Error&) {
            // A tool without a picture still gets its menu item and a text button.
        }
        for (const objects::ToolCommand& command : commands) {
            // Every tool sits in the Tools menu: "O&ptions|&MagnifyStep" is "MagnifyStep"
            // there, whatever menu the tool names.
            const QString caption = text(command.name).split(QLatin1Char('|')).back();
            QAction* a = mnuTools->addAction(withMnemonic(caption, *mnuTools));
            a->setStatusTip(text(command.statusPrompt));
            // Without a tool tip of its own, a command shows its full name, with the menu part
            // before the bar.
            a->setToolTip(text(command.toolTip.empty() ? command.name : command.toolTip));
            a->setEnabled(command.enabled);
            if (!icon.isNull()) a->setIcon(icon);
            // Each action holds a shared pointer to its tool, so the plug-in lives at least as
            // long as its actions. After the run the window is refreshed and all tools are asked
            // again, because a command may change the drawing and the state of other tools.
            connect(a, &QAction::triggered, this, [this, tool] {
                guarded([&] { tool->run(); });
                refresh();
                updateToolStatus();
            });
            toolBar->addAction(a);
            toolActions_.push_back({tool, a});
        }
    }
    connect(mnuTools, &QMenu::aboutToShow, this, [this] { updateToolStatus(); });
    // The list is empty when nothing is configured, when each tool failed, or when none has
    // commands; a disabled line then fills the menu.
    if (toolActions_.empty()) {
        QAction* none = mnuTools->addAction(tr("(No tools installed)"));
        none->setEnabled(false);
        none->setStatusTip(tr("Add tools with quillex --add-tool NAME"));
    }
    updateToolStatus();
}

// Builds the submenu anew from recentFiles(), so it has to be called again when that list changes.
// Needs mnuRecent, which buildMenus sets.
void MainWindow::rebuildRecentMenu() {
    // Clearing deletes the old actions that belong to this menu, with their connections, so items
    // do not pile up from call to call.
    mnuRecent->clear();
    const QStringList files = recentFiles();
    for (int i = 0; i < files.size(); ++i) {
        // "&1 name.qxd"; the full path is the hint.
        QAction* a = mnuRecent->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(files[i]).fileName()));
        a->setData(files[i]);
        a->setStatusTip(files[i]);
        connect(a, &QAction::triggered, this, [this, path = files[i]] { openFile(path); });
    }
    mnuRecent->setEnabled(!files.isEmpty());
}

void MainWindow::updateToolStatus() {
    for (ToolAction& t : toolActions_) {
        // The present state goes in as the starting value, so what the tool leaves untouched stays
        // as it is.
        bool enabled = t.action->isEnabled();
        bool checked = t.action->isChecked();
        try {
            t.tool->updateStatus(enabled, checked);
        } catch (const automation::Error&) {
            continue;  // a tool that cannot say keeps its state
        }
        t.action->setEnabled(enabled);
        // Qt ignores setChecked(true) on an action that is not checkable, so this comes first. An
        // action turns checkable when its tool first reports checked and stays so: a later false
        // keeps it checkable and clears the mark.
        t.action->setCheckable(checked || t.action->isCheckable());
        // setChecked does not emit triggered, so updating the mark does not run the tool again.
        t.action->setChecked(checked);
    }
}

}  // namespace quillex::app
