// Draftbench against the real engine created by its registered name, driven by real Qt
// mouse and key events offscreen, checked through the host and the drawing area's pixels.

#include <gtest/gtest.h>

#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "draftbench/shell/forms.h"
#include "draftbench/shell/frmabout.h"
#include "draftbench/shell/frmmain.h"
#include "draftbench/shell/frmsplash.h"
#include "draftbench/shell/mainmodule.h"
#include "platform/filedialog.h"
#include "platform/format.h"
#include "platform/help.h"
#include "platform/locale.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "platform/windowhelpers.h"

#ifndef DRAFTBENCH_SAMPLES
// Without a samples directory from the build, the path used below becomes "/paper.qxd", and the
// test that needs it is skipped if no such file exists.
#define DRAFTBENCH_SAMPLES ""
#endif

namespace draftbench::testing {
namespace {

// Runs `seen` on each event of one type that any object receives, before the object handles it.
class EventWatch : public QObject {
  public:
    EventWatch(QEvent::Type type, std::function<void(QObject&)> seen)
        : type_(type), seen_(std::move(seen)) {
        // A filter on the application object sees events for all objects in its thread, so an
        // application must exist before a watch is made.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~EventWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == type_) seen_(*watched);
        // Returning false passes the event on to its receiver, so watching does not alter what is
        // tested.
        return false;
    }

  private:
    QEvent::Type type_;
    std::function<void(QObject&)> seen_;
};

// Looks for the splash by type among the loaded forms, whether or not it is visible.
bool splashLoaded() {
    const std::vector<QWidget*>& forms = Forms::loaded();
    return std::any_of(forms.begin(), forms.end(),
                       [](QWidget* w) { return qobject_cast<frmSplash*>(w) != nullptr; });
}

// Used as the failure text of assertions, so that a message box raised by the program explains why
// a check failed. Gives an empty string when there was none.
std::string firstBox(const platform::MessageCapture& boxes) {
    return boxes.boxes().empty() ? std::string() : boxes.boxes()[0].text.toStdString();
}

// Starts the whole program for each test and exits it afterwards. Members are destroyed in reverse
// order, so the form goes before the engine it uses, and the message capture, made first, outlasts
// both.
struct RealEngine : ::testing::Test {
    platform::MessageCapture boxes;
    EngineModule engine;
    std::unique_ptr<frmMain> form;

    void SetUp() override {
        // Expected texts such as "X = 1.5" depend on the decimal separator, so the machine's own
        // locale must not decide it.
        platform::setUserLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // Exit stores the window's size, and each test ends with an exit; values left by an
        // earlier test would otherwise shape this window and the pixel positions used on it.
        for (const char* key : {"MainLeft", "MainTop", "MainWidth", "MainHeight"})
            platform::deleteSetting("Draftbench", "Settings", key);
        form = Main(engine);
        // Stops here if the engine could not be created, since the tests go on to call it.
        ASSERT_TRUE(engine.EngineApp) << firstBox(boxes);
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // A test may already have exited by itself, so the exit handler has to tolerate a second
        // call. The form is null if start-up did not produce one.
        if (form) form->mnuFileExit_Click();
        form.reset();
    }
    host::Graphics graphics() { return engine.CurrentDrawing.Graphics(); }
    // Moves to the point before pressing, as a real mouse does, so the move handler has seen the
    // position when the click arrives.
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseMove(form->picBox, at);
        QTest::mouseClick(form->picBox, button, {}, at);
    }
    // Where a window point lands in the world, at depth 0, as the host converts it.
    host::Point3 toWorld(QPointF at) {
        // Goes through view coordinates, using the current view. Tests compare with this result
        // instead of fixed numbers, so they hold for any scale or window size; a view must be
        // open.
        const host::Point2 v = engine.CurrentView.ScreenToView(at.x(), at.y());
        return engine.CurrentView.ViewToWorld(v.x, v.y, 0);
    }
    QPointF toScreen(double x, double y) {
        const host::Point3 v = engine.CurrentView.WorldToView(x, y, 0);
        const host::Point3 s = engine.CurrentView.ViewToScreen(v.x, v.y);
        return {s.x, s.y};
    }
    QStringList paletteTexts() {
        QStringList out;
        // A std::function, because the lambda has to call itself by name. It lists a node before
        // its children, which gives the fixed indexes the tests use: for a line, 5 is "V 0", 6 to
        // 8 its coordinates, 9 is "V 1" and 10 to 12 its coordinates.
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
            out << item->text(0);
            for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
        };
        for (int i = 0; i < form->tvTreeView->topLevelItemCount(); ++i)
            walk(form->tvTreeView->topLevelItem(i));
        return out;
    }
    // Pixels of the drawing area that are not its background colour.
    int inkedPixels(QRect area) {
        const QImage& s = form->picBox->surface();
        const QRgb back = form->picBox->backColor().rgb();
        int n = 0;
        // QRect's bottom and right are the last row and column inside it, hence <=. The area must
        // lie within the surface.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (s.pixel(x, y) != back) ++n;
        return n;
    }
};

// Does not use the fixture, because it needs its own engine factory and has to watch start-up from
// the beginning.
TEST(StartUp, SplashBeforeTheEngineThenTheMainWindowWithNoDrawing) {
    platform::MessageCapture boxes;
    bool splashShownAtCreation = false;
    bool splashPaintedAtCreation = false;
    // The factory runs at the moment the engine is created, so the forms loaded then show what the
    // user sees while waiting. It then hands over to the real factory.
    EngineModule engine([&] {
        for (QWidget* w : Forms::loaded()) {
            if (auto* splash = qobject_cast<frmSplash*>(w); splash && splash->isVisible()) {
                splashShownAtCreation = true;
                splashPaintedAtCreation = splash->painted();
            }
        }
        return registeredEngine()();
    });
    // Stays empty if the main window never shows, and an empty optional does not equal false, so
    // the check below fails in that case as well.
    std::optional<bool> splashLoadedAtMainShow;
    // Must be in place before Main runs, since the show event comes from inside it.
    EventWatch shows(QEvent::Show, [&](QObject& shown) {
        if (qobject_cast<frmMain*>(&shown)) splashLoadedAtMainShow = splashLoaded();
    });
    std::unique_ptr<frmMain> form = Main(engine);
    EXPECT_TRUE(splashShownAtCreation);
    EXPECT_TRUE(splashPaintedAtCreation);
    EXPECT_EQ(splashLoadedAtMainShow, false) << "the splash closes before the main window shows";
    // Asserted rather than expected, because the next line reads the first element.
    ASSERT_EQ(Forms::loaded().size(), 1u);  // the splash is gone
    EXPECT_EQ(Forms::loaded()[0], form.get());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(engine.EngineApp);
    EXPECT_FALSE(engine.CurrentDrawing);
    EXPECT_EQ(form->windowTitle(), "Draftbench");
    EXPECT_TRUE(boxes.boxes().empty());
    form->mnuFileExit_Click();
    EXPECT_FALSE(engine.EngineApp);
}

TEST_F(RealEngine, ExitUnloadsTheMainWindowThenStopsTheEngine) {
    form->mnuFileNew->trigger();
    // A QPointer turns null when its object is deleted, which lets the test see that the window is
    // gone and not merely hidden.
    QPointer<QWidget> about = new frmAbout;
    about->show();
    std::optional<bool> engineRunningAtUnload;
    // The watch runs before the window handles its close event, so it records the engine's state
    // at the start of the unload.
    EventWatch closes(QEvent::Close, [&](QObject& closed) {
        if (&closed == form.get())
            engineRunningAtUnload = engine.EngineApp && engine.CurrentDrawing && engine.CurrentView;
    });
    form->mnuFileExit->trigger();
    // Deletions asked for with deleteLater wait for the event loop; this carries them out now,
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(engineRunningAtUnload, true) << "the window unloads while the engine still runs";
    EXPECT_TRUE(about.isNull());  // the unload closed the other windows
    EXPECT_FALSE(form->isVisible());
    // SetUp removed this setting, so a value here was written during this run.
    EXPECT_NE(platform::getSetting("Draftbench", "Settings", "MainWidth"), "");
    EXPECT_FALSE(engine.EngineApp || engine.EngineDrawings || engine.CurrentDrawing ||
                 engine.CurrentView);
    EXPECT_TRUE(boxes.boxes().empty()) << firstBox(boxes);
}

TEST_F(RealEngine, TwoClicksAddOneLineWhereTheClicksConvertTo) {
    form->mnuFileNew->trigger();
    ASSERT_TRUE(engine.CurrentView);
    EXPECT_EQ(form->cmSpaceMode->text(), "M");
    EXPECT_EQ(form->windowTitle(),
              "Draftbench    -----   " + QString::fromStdU16String(engine.CurrentDrawing.Title()));
    form->mnuInsertLineSingle->trigger();
    EXPECT_TRUE(form->tbButtons["Line"]->isChecked());
    const QPoint a(60, 50), b(200, 140);
    click(a);
    // A move between the clicks, with no button held, is what stretches the rubber band.
    QTest::mouseMove(form->picBox, QPoint(120, 90));
    // The rectangle runs from the first click to (120, 90) inclusive. A thin line across its 61
    // columns inks about 61 pixels, so a threshold of 20 leaves room for how it is drawn while
    // ruling out a stray dot.
    EXPECT_GT(inkedPixels(QRect(60, 50, 61, 41)), 20);  // the rubber band shows
    click(b);
    ASSERT_EQ(graphics().Count(), 1);
    const host::Vertices v = graphics().Item(0).Vertices();
    ASSERT_EQ(v.Count(), 2);
    const host::Point3 wa = toWorld(a), wb = toWorld(b);
    EXPECT_NEAR(v.Item(0).X(), wa.x, 1e-9);
    EXPECT_NEAR(v.Item(0).Y(), wa.y, 1e-9);
    EXPECT_EQ(v.Item(0).Z(), 0);
    EXPECT_NEAR(v.Item(1).X(), wb.x, 1e-9);
    EXPECT_NEAR(v.Item(1).Y(), wb.y, 1e-9);
    EXPECT_EQ(v.Item(1).Z(), 0);
    EXPECT_EQ(form->routines().state().LinesAdded, 1);
    // The prompt is back at the start point: the tool stays on, ready for another line.
    EXPECT_EQ(form->sbPanels[1]->text(), "Define the start point of the line");
    EXPECT_TRUE(form->sbPanels[2]->text().startsWith("X = "));
    // After a refresh the host draws the line itself.
    form->mnuViewRefresh->trigger();
    // The middle is (130, 95). A 7 by 7 square from (127, 92) to (133, 98) allows for the host
    // rounding the line a pixel or so differently.
    const QPoint mid = (a + b) / 2;
    EXPECT_GT(inkedPixels(QRect(mid - QPoint(3, 3), QSize(7, 7))), 0);
    EXPECT_TRUE(boxes.boxes().empty()) << firstBox(boxes);
}

TEST_F(RealEngine, SnappingStartsTheLineAtTheVertex) {
    form->mnuFileNew->trigger();
    // World points are derived from window points, so the line's ends lie at known pixels and can
    // be aimed at.
    const host::Point3 start = toWorld(QPointF(80, 80));
    const host::Point3 end = toWorld(QPointF(160, 80));
    graphics().AddLineSingle(start.x, start.y, 0, end.x, end.y, 0);
    form->mnuToolsSnapVertex->trigger();
    EXPECT_TRUE(form->mnuToolsSnapVertex->isChecked());
    EXPECT_EQ(engine.EngineApp.SnapMode(), 8);
    form->mnuInsertLineSingle->trigger();
    click(QPoint(82, 81));  // near the first vertex, within the aperture
    // Well away from the existing line, so this end has no vertex near it to snap to.
    click(QPoint(120, 200));
    ASSERT_EQ(graphics().Count(), 2);
    // Index 0 is the line added directly above; index 1 is the one drawn by clicks. Without
    // snapping it would start at the world position of pixel (82, 81), not (80, 80).
    const host::Vertex first = graphics().Item(1).Vertices().Item(0);
    EXPECT_NEAR(first.X(), start.x, 1e-6);
    EXPECT_NEAR(first.Y(), start.y, 1e-4);  // the first point's Y is held in single precision
    // The second trigger switches snapping off and must put back the mode that was saved when it
    // was switched on.
    form->mnuToolsSnapVertex->trigger();
    EXPECT_EQ(engine.EngineApp.SnapMode(), form->routines().state().SavedSnapMode);
}

TEST_F(RealEngine, SelectToolFillsThePaletteAndEmptySpaceClearsIt) {
    form->mnuFileNew->trigger();
    const host::Point3 s = toWorld(QPointF(50, 60)), e = toWorld(QPointF(250, 60));
    const host::Graphic line = graphics().AddLineSingle(s.x, s.y, 0, e.x, e.y, 0);
    form->mnuEditSelect->trigger();
    EXPECT_EQ(form->sbPanels[1]->text(), "Select Object");
    // One pixel below the line at y = 60, so the pick has to work within a tolerance and not only
    // on an exact hit.
    click(QPoint(150, 61));
    const QStringList texts = paletteTexts();
    // Two headed groups with two vertices of three coordinates make 13 texts; the indexes below
    // rely on it.
    ASSERT_GE(texts.size(), 13);
    EXPECT_EQ(texts[0], "General");
    EXPECT_EQ(texts[1], "GraphicID = " + QString::number(line.ID()));
    EXPECT_EQ(texts[2], "GraphicType = " + QString::fromStdU16String(line.Type()));
    EXPECT_EQ(texts[3], "Geometry Information");
    EXPECT_EQ(texts[4], "Vertices");
    EXPECT_EQ(texts[5], "V 0");
    EXPECT_EQ(texts[6], "X = " + platform::numberText(s.x));
    EXPECT_EQ(texts[9], "V 1");
    EXPECT_TRUE(line.Selected());
    EXPECT_FALSE(form->tvTreeView->topLevelItem(0)->isExpanded());
    EXPECT_EQ(form->node("v1")->text(0), "V 1");
    // Far from the line at y = 60, so the pick finds nothing, which must both clear the palette
    // and remove the highlight.
    click(QPoint(150, 250));
    EXPECT_EQ(form->tvTreeView->topLevelItemCount(), 0);
    EXPECT_FALSE(line.Selected());
}

TEST_F(RealEngine, PickingAnotherGraphicUnselectsTheFirst) {
    form->mnuFileNew->trigger();
    const host::Point3 a1 = toWorld(QPointF(50, 60)), a2 = toWorld(QPointF(250, 60));
    const host::Point3 b1 = toWorld(QPointF(50, 160)), b2 = toWorld(QPointF(250, 160));
    const host::Graphic first = graphics().AddLineSingle(a1.x, a1.y, 0, a2.x, a2.y, 0);
    const host::Graphic second = graphics().AddLineSingle(b1.x, b1.y, 0, b2.x, b2.y, 0);
    form->mnuEditSelect->trigger();
    click(QPoint(150, 61));
    ASSERT_TRUE(first.Selected());
    // One pixel above the second line at y = 160 and 99 below the first, so only the second can be
    // meant.
    click(QPoint(150, 159));
    EXPECT_TRUE(second.Selected());
    EXPECT_FALSE(first.Selected()) << "an earlier pick stays highlighted";
    EXPECT_EQ(form->node("graphicid")->text(0), "GraphicID = " + QString::number(second.ID()));
    EXPECT_TRUE(boxes.boxes().empty()) << firstBox(boxes);
}

TEST_F(RealEngine, PaletteNumbersFollowTheUsersLocale) {
    form->mnuFileNew->trigger();
    // The values cover a fraction, a negative whole number, zero and a number large enough to need
    // an exponent.
    const host::Graphic line = graphics().AddLineSingle(1.5, -2, 0, 2.25, 1e20, 0);
    struct Case {
        QLocale locale;
        QStringList coordinates;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates),
         {"X = 1.5", "Y = -2", "Z = 0", "X = 2.25", "Y = 1E+20", "Z = 0"}},
        {QLocale(QLocale::German, QLocale::Germany),
         {"X = 1,5", "Y = -2", "Z = 0", "X = 2,25", "Y = 1E+20", "Z = 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // Set before the palette is filled, because the texts are made during the fill and do not
        // change afterwards.
        platform::setUserLocale(c.locale);
        form->FillPropertiesPalette(line);
        const QStringList t = paletteTexts();
        // Index 9 is the "V 1" heading and is left out. value() gives an empty string for a
        // missing index, so a short palette fails the comparison instead of stopping the program.
        EXPECT_EQ((QStringList{t.value(6), t.value(7), t.value(8), t.value(10), t.value(11),
                               t.value(12)}),
                  c.coordinates);
    }
    platform::setUserLocale(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST_F(RealEngine, LongCoordinatesScrollSidewaysInThePalette) {
    form->mnuFileNew->trigger();
    const host::Graphic line =
        graphics().AddLineSingle(1.62951167728201, -1234567.89012345, 0, 2, 3, 0);
    form->FillPropertiesPalette(line);
    QTreeWidget& tree = *form->tvTreeView;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        EXPECT_FALSE(tree.topLevelItem(i)->isExpanded()) << i;  // the palette expands nothing
    tree.expandAll();                                           // as the user opens the nodes
    QCoreApplication::processEvents();
    const QString longest = "Y = " + platform::numberText(-1234567.89012345);
    // The children of a vertex are X, Y and Z in that order, so 1 is Y.
    QTreeWidgetItem* item = form->node("v0")->child(1);
    ASSERT_EQ(item->text(0), longest);
    // An item inside a collapsed node has no rectangle, which is why the tree is expanded and its
    // events processed first.
    const QRect shown = tree.visualItemRect(item);
    // The rectangle starts after the indentation, so what remains of the column must hold the
    // whole text without cutting it short.
    EXPECT_GE(tree.columnWidth(0) - shown.left(), tree.fontMetrics().horizontalAdvance(longest));
    ASSERT_GT(tree.horizontalScrollBar()->maximum(), 0);
    tree.horizontalScrollBar()->setValue(tree.horizontalScrollBar()->maximum());
    // Scrolled fully to the right, the item's end must be inside the visible part.
    EXPECT_LE(tree.visualItemRect(item).right(), tree.viewport()->width());

    form->FillPropertiesPalette(line);  // a new fill starts collapsed again
    EXPECT_FALSE(tree.topLevelItem(1)->isExpanded());
}

TEST_F(RealEngine, ThreeLinesThenFourUndosUndoThree) {
    form->mnuFileNew->trigger();
    form->tbButtons["Line"]->trigger();
    // The tool is switched on once and six clicks follow, two for each line, giving vertical lines
    // at x = 40, 70 and 100.
    for (int i = 0; i < 3; ++i) {
        click(QPoint(40 + 30 * i, 40));
        click(QPoint(40 + 30 * i, 150));
    }
    ASSERT_EQ(graphics().Count(), 3);
    // The fourth undo has nothing left to take back; the count of added lines must stay at 0 and
    // not become -1.
    for (int i = 0; i < 4; ++i) form->mnuEditUndo->trigger();
    EXPECT_EQ(graphics().Count(), 0);
    EXPECT_EQ(form->routines().state().LinesAdded, 0);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(RealEngine, PaperSpaceZoomsAboutTheCentre) {
    form->mnuFileNew->trigger();
    form->cmSpaceMode->click();
    ASSERT_EQ(form->cmSpaceMode->text(), "P");
    EXPECT_EQ(engine.CurrentView.SpaceMode(), 0);
    EXPECT_EQ(engine.CurrentDrawing.Properties().Item(u"TileMode").Value().toI4(), 0);
    const host::View& v = engine.CurrentView;
    v.setAutoFit(false);
    v.setLeft(0);
    v.setTop(10);
    v.setWidth(20);
    v.setHeight(10);
    form->mnuViewZoom_In->trigger();
    // Zooming in scales by 0.8: the width goes from 20 to 16, so the left edge moves in by half
    // the difference, 2. The height goes from 10 to 8 and the top from 10 to 9, as Y grows
    // upwards. The centre stays at (10, 5).
    EXPECT_NEAR(v.Left(), 2, 1e-12);
    EXPECT_NEAR(v.Top(), 9, 1e-12);
    EXPECT_NEAR(v.Width(), 16, 1e-12);
    EXPECT_NEAR(v.Height(), 8, 1e-12);
    form->mnuViewZoomOut->trigger();
    // Zooming out scales by 1.2, which is not the inverse of 0.8: 16 * 1.2 is 19.2, or 20 * 0.96.
    EXPECT_NEAR(v.Width(), 20 * 0.96, 1e-12);
    EXPECT_NEAR(v.Height(), 10 * 0.96, 1e-12);
    form->cmSpaceMode->click();
    EXPECT_EQ(form->cmSpaceMode->text(), "M");
    EXPECT_EQ(engine.CurrentView.SpaceMode(), 1);
    EXPECT_EQ(engine.CurrentDrawing.Properties().Item(u"TileMode").Value().toI4(), 1);
    EXPECT_TRUE(boxes.boxes().empty()) << firstBox(boxes);
}

TEST_F(RealEngine, OpenReadsASampleAndCloseEmptiesTheArea) {
    const QString sample = QStringLiteral(DRAFTBENCH_SAMPLES) + "/paper.qxd";
    if (!QFile::exists(sample)) GTEST_SKIP() << "no sample drawing";
    platform::FileDialogCapture dialogs;
    // The answer is queued before the menu item is triggered, because the dialog is asked for
    // during the trigger.
    dialogs.answer(sample);
    form->mnuFileOpen->trigger();
    ASSERT_TRUE(engine.CurrentDrawing) << firstBox(boxes);
    EXPECT_EQ(form->cmSpaceMode->text(), "P");
    EXPECT_EQ(dialogs.requests().at(0).title, "Open");
    EXPECT_GT(graphics().Count(), 0);
    EXPECT_GT(inkedPixels(form->picBox->rect()), 0);
    form->mnuFileClose->trigger();
    EXPECT_FALSE(engine.CurrentDrawing);
    EXPECT_EQ(form->windowTitle(), "Draftbench");
    EXPECT_EQ(inkedPixels(form->picBox->rect()), 0);
    EXPECT_EQ(form->cmSpaceMode->text(), "P");  // Close leaves the button as it was

    dialogs.answer("/nonexistent/drawing.qxd");
    form->mnuFileOpen->trigger();
    // Exactly one box also shows that the earlier open and close raised none.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith("Open file sub failed "));
}

TEST_F(RealEngine, EveryMenuItemAndToolbarButtonReachesItsAction) {
    struct Placeholder {
        QAction* item;
        const char* message;
    };
    const Placeholder placeholders[] = {
        {form->mnuFileSave, "Add 'mnuFileSave_Click' code."},
        {form->mnuFileSaveAs, "Add 'mnuFileSaveAs_Click' code."},
        {form->mnuFilePrint, "Add 'mnuFilePrint_Click' code."},
        {form->mnuEditSelectAll, "Add 'mnuEditSelectAll_Click' code."},
        {form->mnuViewCamera, "Add 'mnuViewCamera_Click' code."},
        {form->tbButtons["Save"], "Add 'mnuFileSave_Click' code."},
        {form->tbButtons["Camera"], "Add 'Camera' button code."},
        {form->tbButtons["Properties"], "Add 'Properties' button code."},
    };
    for (const Placeholder& p : placeholders) {
        // Cleared for each item, so the single box found below belongs to this trigger alone.
        boxes.clear();
        p.item->trigger();
        ASSERT_EQ(boxes.boxes().size(), 1u) << p.message;
        EXPECT_EQ(boxes.boxes()[0].text, p.message);
        EXPECT_EQ(boxes.boxes()[0].caption, "Draftbench");
    }

    boxes.clear();
    // With a drawing open the window title differs from the plain program name, so the caption
    // check below can tell the two apart.
    form->tbButtons["New"]->trigger();
    ASSERT_TRUE(engine.CurrentDrawing);
    for (QAction* help : {form->mnuHelpContents, form->mnuHelpSearchForHelpOn}) {
        boxes.clear();
        help->trigger();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text,
                  "Unable to display Help Contents. There is no Help associated with this "
                  "project.");
        EXPECT_EQ(boxes.boxes()[0].caption, form->windowTitle());  // names the open drawing
        EXPECT_EQ(boxes.boxes()[0].icon, platform::Icon::Information);
    }

    int modals = 0;
    QStringList titles;
    {
        // The capture ends with this block. Titles are collected in the order of the triggers, so
        // both Options items must come before About.
        platform::ModalCapture capture([&](QWidget& w) {
            ++modals;
            titles << w.windowTitle();
        });
        form->mnuViewOptions->trigger();
        form->mnuToolsOptions->trigger();
        form->mnuHelpAbout->trigger();
    }
    EXPECT_EQ(modals, 3);
    EXPECT_EQ(titles, (QStringList{"Options", "Options", "About Draftbench"}));

    form->tbButtons["Line"]->trigger();
    EXPECT_TRUE(form->routines().state().LineToolOn);
    EXPECT_TRUE(form->tbButtons["Line"]->isChecked());
    // The menu item and the toolbar button switch the same tool: the button turned it on, the menu
    // item turns it off, and the button must follow.
    form->mnuInsertLineSingle->trigger();
    EXPECT_FALSE(form->tbButtons["Line"]->isChecked());
    form->mnuEditSelect->trigger();
    EXPECT_TRUE(form->routines().state().SelectToolOn);
    form->RegenAll->trigger();
    form->mnuViewZoomExtents->trigger();
    EXPECT_TRUE(engine.CurrentView.AutoFit());

    platform::FileDialogCapture dialogs;
    dialogs.cancel();
    form->tbButtons["Open"]->trigger();
    // The cancelled dialog still leaves its request, which shows that the button got as far as
    // asking for a file.
    EXPECT_EQ(dialogs.requests().size(), 1u);

    form->mnuViewToolbar->trigger();
    form->mnuViewStatusBar->trigger();
    EXPECT_FALSE(form->mnuViewToolbar->isChecked());
    // isHidden reports whether the widget itself was hidden, while isVisible would also depend on
    // its parents.
    EXPECT_TRUE(form->tbToolBar->isHidden());
    EXPECT_FALSE(form->mnuViewStatusBar->isChecked());
    EXPECT_TRUE(form->sbStatusBar->isHidden());
    form->mnuViewToolbar->trigger();
    EXPECT_TRUE(form->mnuViewToolbar->isChecked());
    EXPECT_FALSE(form->tbToolBar->isHidden());

    form->tbButtons["Undo"]->trigger();  // nothing to undo: no effect, no message
    form->mnuFileClose->trigger();
    form->tbButtons["Line"]->trigger();  // no drawing: the toolbar drops the failure
    EXPECT_FALSE(form->routines().state().LineToolOn);
    // The boxes were last cleared before the second help item, so a count of one means no action
    // since then raised a message.
    EXPECT_EQ(boxes.boxes().size(), 1u);  // only the last help message
}

TEST_F(RealEngine, ShortcutsWorkFromAnywhereInTheMainWindow) {
    form->activateWindow();
    // Qt delivers shortcuts only to the active window, so the keys have to wait for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->tvTreeView->setFocus();
    // Sent to the tree, which has the focus, to show that a child widget does not swallow the main
    // window's shortcuts.
    QTest::keyClick(form->tvTreeView, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(engine.CurrentView);
    form->cmSpaceMode->click();  // paper space: zooms change the window rectangle
    const double width = engine.CurrentView.Width();
    QTest::keyClick(form->picBox, Qt::Key_F3);
    EXPECT_NEAR(engine.CurrentView.Width(), width * 0.8, 1e-9);
    QTest::keyClick(form->tvTreeView, Qt::Key_F4);
    // 0.8 from F3 times 1.2 from F4 gives 0.96 of the starting width.
    EXPECT_NEAR(engine.CurrentView.Width(), width * 0.96, 1e-9);
    // F5 clears and redraws: a mark drawn on the area disappears.
    form->picBox->line(5, 5, 5, 5);
    // Written straight into the image, so nothing that redraws the drawing can bring this pixel
    // back once the area is cleared.
    form->picBox->surface().setPixel(3, 3, qRgb(1, 2, 3));
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_NE(form->picBox->surface().pixel(3, 3), qRgb(1, 2, 3));
}

}  // namespace
}  // namespace draftbench::testing
