// The host window as a daily drawing tool: Save As and Recent Files, Esc, Delete and the
// selection, the undo commands' states, Regen, navigation with the mouse, plain-word errors,
// and menus a keyboard user can reach.

#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <functional>

#include "automation/classregistry.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/windowhelpers.h"
#include "testsupport/qtfiles.h"
#include "windowtesting.h"

namespace {

using automation::Ref;
using windowtesting::kModel;
using windowtesting::pixelOf;
using windowtesting::viewOf;

class Editing : public windowtesting::HostWindow {
  protected:
    // A new drawing with three horizontal lines, fitted to the window.
    void threeLines() {
        window->mnuFileNew_Click();
        for (const double y : {0.0, 5.0, 10.0})
            graphics().call("AddLineSingle", 0.0, y, 0.0, 10.0, y, 0.0);
        window->mnuViewExtents_Click();
    }
    std::vector<int> ids() {
        std::vector<int> out;
        for (std::int32_t i = 0; i < graphicCount(); ++i)
            out.push_back(Ref(graphics().call("Item", i)).get("ID").toI4());
        return out;
    }
    std::vector<int> selected() {
        std::vector<int> out;
        for (std::int32_t i = 0; i < graphicCount(); ++i) {
            const Ref g(graphics().call("Item", i));
            if (g.get("Selected").toBool()) out.push_back(g.get("ID").toI4());
        }
        return out;
    }
    QAction* action(const QString& caption) {
        for (QAction* menu : window->menuBar()->actions())
            for (QAction* a : menu->menu()->actions())
                if (a->text() == caption) return a;
        ADD_FAILURE() << "no menu item " << caption.toStdString();
        return nullptr;
    }
    QMenu* recentMenu() { return action(QStringLiteral("Recent &Files"))->menu(); }
    QStringList recentItems() {
        QStringList out;
        for (const QAction* a : recentMenu()->actions()) out << a->text();
        return out;
    }
    void key(int k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(window->pictureBox(), static_cast<Qt::Key>(k), mods);
    }
    QPoint centre() const { return window->pictureBox()->rect().center(); }
};

// A save dialog ("Save" button, asking before it replaces a file) proposing the drawing's own
// name in its own folder; a drawing that never had a file starts where the last one was saved.
TEST_F(Editing, SaveAsProposesTheDrawingsNameAndFolder) {
    QTemporaryDir first, second;
    platform::FileDialogCapture dialogs;
    window->mnuFileNew_Click();
    dialogs.answer(first.filePath(QStringLiteral("one")));
    window->mnuFileSaveAs_Click();
    window->mnuFileNew_Click();
    dialogs.cancel();
    window->mnuFileSaveAs_Click();
    const QString copy = second.filePath(QStringLiteral("a.qxd"));
    ASSERT_TRUE(QFile::copy(kModel, copy));
    ASSERT_TRUE(window->openFile(copy));
    dialogs.cancel();
    window->mnuFileSaveAs_Click();

    ASSERT_EQ(dialogs.requests().size(), 3u);
    struct Expected {
        QString directory, fileName;
    };
    const Expected expected[] = {
        {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
         QStringLiteral("Drawing1.qxd")},
        {first.path(), QStringLiteral("Drawing2.qxd")},  // the last folder saved to
        {second.path(), QStringLiteral("a.qxd")},        // its own
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const platform::OpenFileRequest& r = dialogs.requests()[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(r.save);
        EXPECT_EQ(r.title, QStringLiteral("Save As"));
        EXPECT_EQ(QDir(r.directory), QDir(expected[i].directory));
        EXPECT_EQ(r.fileName, expected[i].fileName);
        EXPECT_EQ(r.filter,
                  QStringLiteral("Quillex drawing (*.qxd)|*.qxd|DXF drawing (*.dxf)|*.dxf"));
    }
    EXPECT_TRUE(QFile::exists(first.filePath(QStringLiteral("one.qxd"))));
}

// The last eight drawings opened or saved, newest first, once each, kept for the next run; one
// that is gone is dropped when it fails to open.
TEST_F(Editing, RecentFilesKeepTheLastEightNewestFirst) {
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 10; ++i) {
        paths << dir.filePath(QStringLiteral("d%1.qxd").arg(i));
        ASSERT_TRUE(QFile::copy(kModel, paths.back()));
        ASSERT_TRUE(window->openFile(paths.back()));
    }
    ASSERT_TRUE(window->openFile(paths[4]));  // again: moves to the top
    const QStringList expected = {"&1 d4.qxd", "&2 d9.qxd", "&3 d8.qxd", "&4 d7.qxd",
                                  "&5 d6.qxd", "&6 d5.qxd", "&7 d3.qxd", "&8 d2.qxd"};
    EXPECT_EQ(recentItems(), expected);

    // Saved under a new name counts too; the list outlives the window.
    platform::FileDialogCapture dialogs;
    dialogs.answer(dir.filePath(QStringLiteral("saved.qxd")));
    window->mnuFileSaveAs_Click();
    window = std::make_unique<quillex::app::MainWindow>(app, quillex::app::PluginConfig{});
    EXPECT_EQ(recentItems().front(), QStringLiteral("&1 saved.qxd"));
    EXPECT_EQ(recentItems().size(), 8);

    // Choosing one opens it; a file that has gone is said so and leaves the list.
    recentMenu()->actions().at(1)->trigger();
    EXPECT_EQ(drawing().get("Title").toUtf8(), "d4.qxd");
    ASSERT_TRUE(QFile::remove(paths[9]));
    platform::MessageCapture messages;
    recentMenu()->actions().at(2)->trigger();
    EXPECT_EQ(messages.boxes().size(), 1u);
    EXPECT_FALSE(recentItems().join(u' ').contains(QStringLiteral("d9.qxd")));
}

// Esc, pressed while a tool waits for its next click, ends it: nothing is added, the rubber
// band leaves no trace, and the next click selects again.
TEST_F(Editing, EscEndsTheToolInUseWithoutAddingAnything) {
    struct Case {
        const char* name;
        std::function<void(quillex::app::MainWindow&)> start;
        bool firstClick;
    };
    const Case cases[] = {
        {"line, waiting for its end", [](auto& w) { w.mnuInsertLine_Click(); }, true},
        {"zoom window, waiting for its second corner", [](auto& w) { w.mnuViewZoomWindow_Click(); },
         true},
        {"placing a regen graphic",
         [](auto& w) { w.mnuInsertRegen_Click(QStringLiteral("Todaymark.Regen")); }, false},
    };
    platform::MessageCapture messages;
    threeLines();
    const Ref view = window->currentView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->mnuViewExtents_Click();
        const double width = view.get("Width").toR8();
        const QImage before = window->pictureBox()->surface().copy();
        c.start(*window);
        EXPECT_FALSE(window->prompt().isEmpty());
        if (c.firstClick) {
            QTest::mouseClick(window->pictureBox(), Qt::LeftButton, {}, QPoint(30, 40));
            // Each case to a point of its own: a move to where the pointer is sends nothing.
            QTest::mouseMove(window->pictureBox(), QPoint(250 - 20 * int(&c - cases), 200));
            EXPECT_NE(window->pictureBox()->surface(), before) << "a rubber band shows";
        }
        key(Qt::Key_Escape);
        EXPECT_TRUE(window->prompt().isEmpty());
        EXPECT_EQ(window->pictureBox()->surface(), before);
        QTest::mouseClick(window->pictureBox(), Qt::LeftButton, {}, pixelOf(view, 5, 5));
        EXPECT_EQ(graphicCount(), 3);
        EXPECT_EQ(selected(), std::vector<int>{ids()[1]});
        EXPECT_EQ(view.get("Width").toR8(), width);
    }
    EXPECT_TRUE(messages.boxes().empty());
}

// Delete takes the selection away as one undo step; Undo brings every graphic back, Redo
// deletes them again.
TEST_F(Editing, DeleteRemovesTheSelectionAsOneUndoStep) {
    threeLines();
    const std::vector<int> all = ids();
    const Ref view = window->currentView();
    QTest::mouseClick(window->pictureBox(), Qt::LeftButton, {}, pixelOf(view, 5, 10));
    Ref(graphics().call("Item", 0)).put("Selected", true);
    key(Qt::Key_Delete);
    EXPECT_EQ(ids(), std::vector<int>{all[1]});
    const QImage after = window->pictureBox()->surface().copy();
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ids(), all);
    EXPECT_NE(window->pictureBox()->surface(), after) << "redrawn with them";
    window->mnuEditRedo_Click();
    EXPECT_EQ(ids(), std::vector<int>{all[1]});

    // Select All, Delete, one Undo.
    window->mnuEditUndo_Click();
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selected(), all);
    key(Qt::Key_Delete);
    EXPECT_EQ(graphicCount(), 0);
    window->mnuEditUndo_Click();
    EXPECT_EQ(ids(), all);

    // Nothing selected: nothing goes, and no undo step is made (it would end redo).
    Ref(graphics()).call("UnselectAll");
    key(Qt::Key_Delete);
    EXPECT_EQ(ids(), all);
    window->mnuEditRedo_Click();
    EXPECT_EQ(graphicCount(), 0) << "the Select All delete is still there to redo";
}

// Undo and Redo are offered only when they would do something, and the status bar says
// what the last one did.
TEST_F(Editing, UndoAndRedoAreOfferedOnlyWhenThereIsSomethingToDo) {
    QAction* undo = action(QStringLiteral("&Undo"));
    QAction* redo = action(QStringLiteral("&Redo"));
    auto addLine = [&] {
        window->mnuInsertLine_Click();
        QTest::mouseClick(window->pictureBox(), Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseClick(window->pictureBox(), Qt::LeftButton, {}, QPoint(80, 60));
        key(Qt::Key_Return);  // the chain of lines ends
    };
    const QString lines = QStringLiteral("Draws lines, one from the end of the last");
    struct Step {
        const char* name;
        std::function<void()> run;
        bool undoOn, redoOn;
        QString status;
    };
    const Step steps[] = {
        {"no drawing", [] {}, false, false, {}},
        {"a new drawing", [&] { window->mnuFileNew_Click(); }, false, false, {}},
        {"a line", addLine, true, false, lines},
        {"undo", [&] { undo->trigger(); }, false, true, QStringLiteral("Undone")},
        {"redo", [&] { redo->trigger(); }, true, false, QStringLiteral("Redone")},
        {"undo", [&] { undo->trigger(); }, false, true, QStringLiteral("Undone")},
        {"another line ends redo", addLine, true, false, lines},
        {"a third line", addLine, true, false, lines},
        {"undo", [&] { undo->trigger(); }, true, true, QStringLiteral("Undone")},
        {"undo", [&] { undo->trigger(); }, false, true, QStringLiteral("Undone")},
        {"undo with nothing left", [&] { undo->trigger(); }, false, true, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        window->statusBar()->clearMessage();
        s.run();
        EXPECT_EQ(undo->isEnabled(), s.undoOn);
        EXPECT_EQ(redo->isEnabled(), s.redoOn);
        EXPECT_EQ(window->statusBar()->currentMessage(), s.status);
    }
}

// F5 regenerates without marking a drawing that did not change as unsaved.
TEST_F(Editing, RegenLeavesAnUnchangedDrawingUnmodified) {
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("a.qxd"));
    ASSERT_TRUE(QFile::copy(kModel, copy));
    ASSERT_TRUE(window->openFile(copy));
    key(Qt::Key_F5);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("a.qxd - Quillex"));
}

// Tab and Shift+Tab step the selection through the graphics, round at the ends.
TEST_F(Editing, TabStepsTheSelectionThroughTheGraphics) {
    threeLines();
    const std::vector<int> all = ids();
    struct Step {
        Qt::Key key;
        int expected;  // index into all
    };
    const Step steps[] = {{Qt::Key_Tab, 0}, {Qt::Key_Tab, 1},     {Qt::Key_Tab, 2},
                          {Qt::Key_Tab, 0}, {Qt::Key_Backtab, 2}, {Qt::Key_Backtab, 1}};
    for (const Step& s : steps) {
        key(s.key, s.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(selected(), std::vector<int>{all[static_cast<std::size_t>(s.expected)]});
    }
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(QString::number(all[1])))
        << window->statusBar()->currentMessage().toStdString();
}

// The wheel zooms about the pointer (the point under it stays), a middle-button drag carries
// the drawing with the pointer, and Zoom Window shows the rectangle between two clicks.
TEST_F(Editing, TheMouseZoomsAndPansAboutThePointer) {
    threeLines();
    const Ref view = window->currentView();
    platform::PictureBox* box = window->pictureBox();
    const QPoint pointer(100, 80);
    const auto under = viewOf(view, pointer);
    const double width = view.get("Width").toR8();
    QWheelEvent wheel(pointer, box->mapToGlobal(pointer), {}, QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    EXPECT_LT(view.get("Width").toR8(), width * 0.7) << "two notches away: larger";
    EXPECT_NEAR(viewOf(view, pointer)[0], under[0], 1e-9 * width);
    EXPECT_NEAR(viewOf(view, pointer)[1], under[1], 1e-9 * width);

    const auto grabbed = viewOf(view, QPoint(50, 50));
    QTest::mousePress(box, Qt::MiddleButton, {}, QPoint(50, 50));
    QMouseEvent drag(QEvent::MouseMove, QPointF(170, 120), box->mapToGlobal(QPointF(170, 120)),
                     Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drag);
    QTest::mouseRelease(box, Qt::MiddleButton, {}, QPoint(170, 120));
    EXPECT_NEAR(viewOf(view, QPoint(170, 120))[0], grabbed[0], 1e-9 * width);
    EXPECT_NEAR(viewOf(view, QPoint(170, 120))[1], grabbed[1], 1e-9 * width);

    window->mnuViewExtents_Click();
    window->mnuViewZoomWindow_Click();
    const QPoint a = pixelOf(view, 2, 4.5), b = pixelOf(view, 6, 5.5);
    // The clicked pixels' own points (a pixel spans a part of a unit).
    const auto from = viewOf(view, a), to = viewOf(view, b);
    QTest::mouseClick(box, Qt::LeftButton, {}, a);
    QTest::mouseClick(box, Qt::LeftButton, {}, b);
    // The rectangle, about 4 x 1, now fills the window's width (the window is less than four
    // times as wide as tall: 4:1 would be cut, so the width decides), centred.
    const double middle = (from[1] + to[1]) / 2;
    const QPoint left = pixelOf(view, from[0], middle), right = pixelOf(view, to[0], middle);
    EXPECT_NEAR(left.x(), 0, 2);
    EXPECT_NEAR(right.x(), box->width(), 2);
    EXPECT_NEAR(left.y(), box->height() / 2, 2);
    EXPECT_TRUE(window->prompt().isEmpty());
}

// Zoom In holds still the middle of what shows of the drawing, so a drawing at the edge of
// the view stays in it however far one zooms in.
TEST_F(Editing, ZoomInNeverLosesTheDrawing) {
    window->mnuFileNew_Click();
    graphics().call("AddLineSingle", 0.0, 0.0, 0.0, 1.0, 1.0, 0.0);
    const Ref view = window->currentView();
    // The view's centre far to the right of the line, the line in its left part.
    view.put("Left", -1.0);
    view.put("Top", 5.0);
    view.put("Width", 10.0);
    view.put("Height", 10.0);
    const QImage& surface = window->pictureBox()->surface();
    const QRgb background = window->pictureBox()->backColor().rgb();
    auto inked = [&] {
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                if (surface.pixel(x, y) != background) return true;
        return false;
    };
    for (int i = 0; i < 6; ++i) {
        window->mnuViewZoomIn_Click();
        EXPECT_TRUE(inked()) << "after zoom " << i + 1;
    }
    EXPECT_LT(view.get("Width").toR8(), 10.0 / 32);
}

// A file that cannot be opened is said so in plain words, with the error icon: what it is
// not, or what stands in the way; the reader's account comes after, without member names.
TEST_F(Editing, OpenErrorsSayInPlainWordsWhatWentWrong) {
    QTemporaryDir dir;
    auto write = [&](const char* name, const QByteArray& bytes) {
        const QString file = dir.filePath(QString::fromLatin1(name));
        testsupport::writeFile(file, bytes);
        return file;
    };
    struct Case {
        QString path;
        QString says;
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("missing.qxd")), QStringLiteral("there is no such file")},
        {dir.path(), QStringLiteral("it is a folder, not a drawing")},
        {write("notes.qxd", "shopping list\n"),
         QStringLiteral("is not a Quillex drawing, or it is damaged")},
        {write("plan.dxf", "0\nSECTION\n2\nNOWHERE\n"),
         QStringLiteral("is not a DXF drawing that Quillex can read")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        platform::MessageCapture messages;
        EXPECT_FALSE(window->openFile(c.path));
        ASSERT_EQ(messages.boxes().size(), 1u);
        const platform::MessageRecord& box = messages.boxes()[0];
        EXPECT_TRUE(box.text.startsWith(QDir::toNativeSeparators(c.path)))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(c.says)) << box.text.toStdString();
        EXPECT_FALSE(box.text.contains(QStringLiteral("Drawings.Open"))) << box.text.toStdString();
        EXPECT_EQ(box.icon, platform::Icon::Critical);
    }
}

// Every menu item can be reached from the keyboard by a mnemonic of its own in its menu, and
// says what it does in the status bar.
TEST_F(Editing, EveryMenuItemHasAMnemonicAndAHint) {
    window->mnuFileNew_Click();  // the drawing's commands on
    for (QAction* menu : window->menuBar()->actions()) {
        SCOPED_TRACE(menu->text().toStdString());
        QSet<QChar> used;
        std::vector<QAction*> items{menu};
        for (QAction* a : menu->menu()->actions())
            if (!a->isSeparator()) items.push_back(a);
        for (const QAction* a : items) {
            if (!a->isEnabled()) continue;  // "(No tools installed)"
            const qsizetype amp = a->text().indexOf(u'&');
            ASSERT_GE(amp, 0) << a->text().toStdString();
            if (a != menu) {
                EXPECT_FALSE(used.contains(a->text()[amp + 1].toLower()))
                    << a->text().toStdString();
                used.insert(a->text()[amp + 1].toLower());
                EXPECT_FALSE(a->statusTip().isEmpty()) << a->text().toStdString();
            }
        }
    }
}

// A change made on a regen graphic's property page is an undo step of its own: undoing it
// keeps the graphic and gives back its old style.
TEST_F(Editing, APropertyPageChangeIsItsOwnUndoStep) {
    // The build registers it; a missing registration is a fault of the build, not a skip.
    ASSERT_TRUE(automation::classes::find("Todaymark.Regen"))
        << "the date regen method is not registered in this build";
    quillex::app::PluginConfig config;
    config.regenMethods = {QStringLiteral("Todaymark.Regen")};
    window = std::make_unique<quillex::app::MainWindow>(app, config);
    window->resize(400, 300);
    window->show();
    window->mnuFileNew_Click();
    window->mnuInsertRegen_Click(QStringLiteral("Todaymark.Regen"));
    QTest::mouseClick(window->pictureBox(), Qt::LeftButton, {}, QPoint(100, 150));
    ASSERT_EQ(graphicCount(), 1);
    const Ref date(graphics().call("Item", 0));
    auto style = [&] {
        return Ref(Ref(date.get("Properties")).get("Item", u"CoordType"))
            .get("Value", std::int32_t{0})
            .toI4();
    };
    const int before = style();
    platform::ModalCapture page([&](QWidget& w) {
        QTest::mouseClick(w.findChild<QRadioButton*>(QStringLiteral("CoordType2")), Qt::LeftButton);
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    window->mnuEditProperties_Click();
    ASSERT_EQ(style(), 2);
    ASSERT_NE(before, 2);
    window->mnuEditUndo_Click();
    EXPECT_EQ(graphicCount(), 1) << "the insertion stays";
    EXPECT_EQ(style(), before);
    window->mnuEditRedo_Click();
    EXPECT_EQ(style(), 2);
}

// Help names the version and what every key and mouse action does.
TEST_F(Editing, HelpListsTheKeysAndTheVersion) {
    QStringList texts;
    platform::ModalCapture modal(
        [&](QWidget& w) { texts << w.findChild<QLabel*>(QStringLiteral("lblHelp"))->text(); });
    window->mnuHelpKeys_Click();
    window->mnuHelpAbout_Click();
    ASSERT_EQ(texts.size(), 2);
    for (const char* listed : {"Esc", "Del", "Ctrl+A", "Tab", "F5", "F3", "L, LINE", "Z, ZOOM",
                               "Wheel", "Middle button drag"})
        EXPECT_TRUE(texts[0].contains(QString::fromLatin1(listed))) << listed;
    EXPECT_TRUE(texts[1].contains(QStringLiteral("1.0"))) << texts[1].toStdString();
}

}  // namespace
