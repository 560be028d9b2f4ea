// The main window's document, tool and navigation routines against the scripted fake host.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <algorithm>
#include <functional>
#include <limits>

#include "draftbench/routines/mainroutines.h"
#include "fakeworld.h"
#include "platform/messagebox.h"

namespace draftbench::testing {
namespace {

using Lines = std::vector<std::string>;
using platform::PixelPoint;

// Members build in order: the engine takes its factory from the world, and the routines refer to
// the engine and the form, so the world has to stay first and the routines after both. Destruction
// runs the other way round.
struct RoutinesFixture : ::testing::Test {
    FakeWorld world;
    EngineModule engine{world.factory()};
    FakeForm form{world};
    MainRoutines routines{engine, form};
    platform::MessageCapture boxes;
    platform::BeepCapture beeps;

    // The engine starts before the interaction state is reset. Clearing the log last drops
    // whatever these two steps recorded, so a test can compare the whole log against its own
    // calls.
    void SetUp() override {
        engine.StartEngine();
        routines.ResetInteractionState();
        world.clearLog();
    }
    // Opens a drawing through DoNewFile rather than the menu handler, then empties the log. A test
    // that has made Drawings.Add fail must heal it before calling this.
    void openDrawing() {
        routines.DoNewFile();
        world.clearLog();
    }
    InteractionState& state() { return routines.state(); }
    bool logged(const std::string& line) const {
        // One local copy supplies both iterators, so begin and end belong to the same container.
        const Lines l = world.lines();
        return std::find(l.begin(), l.end(), line) != l.end();
    }
};

// ---- Documents -----------------------------------------------------------------------------

TEST_F(RoutinesFixture, NewBindsAViewThenSetsSpaceButtonAndCaption) {
    form.spaceCaption = "?";
    routines.mnuFileNew_Click();
    const Lines l = world.lines();
    // Guards the iterator arithmetic below. With four entries the first call and the last three
    // cannot overlap.
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l.front(), "Drawings.Add()");
    EXPECT_EQ(Lines(l.end() - 3, l.end()),
              (Lines{"View.Refresh()", "View.SpaceMode", "Drawing.Title"}));
    EXPECT_EQ(form.caption, "Draftbench    -----   Drawing1");
    EXPECT_EQ(form.spaceCaption, "M");

    routines.mnuFileNew_Click();  // replaces the open drawing without saving
    // The log was not cleared between the two commands, so the second command's entries start at
    // index l.size(). The old view and drawing are closed, the drawing with False, before the new
    // one is added.
    const Lines again = world.lines();
    ASSERT_GE(again.size(), l.size() + 3);
    EXPECT_EQ(Lines(again.begin() + l.size(), again.begin() + l.size() + 3),
              (Lines{"View.Close()", "Drawing.Close(Boolean(False))", "Drawings.Add()"}));
    EXPECT_TRUE(boxes.boxes().empty());
}

// With no entry in dialogAnswers the dialog counts as cancelled. The empty log shows that the
// question is asked before the open drawing is touched, so the current view is still the same
// object.
TEST_F(RoutinesFixture, OpenUsesTheDialogAndCancelChangesNothing) {
    openDrawing();
    form.caption = "before";
    routines.mnuFileOpen_Click();
    ASSERT_EQ(form.dialogRequests.size(), 1u);
    EXPECT_EQ(form.dialogRequests[0].title, "Open");
    EXPECT_EQ(form.dialogRequests[0].filter, "Quillex drawing Files (*.qxd)|*.qxd");
    EXPECT_TRUE(form.dialogRequests[0].mustExist);
    EXPECT_TRUE(world.lines().empty());
    EXPECT_EQ(form.caption, "before");
    EXPECT_EQ(engine.CurrentView.object(), world.view);

    // Both TileMode and the view's SpaceMode are set to 0 so that the opened drawing shows "P".
    // The caption stood at "M" after openDrawing, so the change proves that Open updates the
    // button.
    world.tileMode->property("Value", Variant(std::int16_t(0)));
    world.view->property("SpaceMode", Variant(std::int16_t(0)));
    form.dialogAnswers = {"/drawings/paper.qxd"};
    routines.mnuFileOpen_Click();
    EXPECT_TRUE(logged("Drawings.Open(String(\"/drawings/paper.qxd\"))"));
    EXPECT_EQ(form.spaceCaption, "P");
}

// The old drawing is closed before the new one is tried, so a refused file cannot bring it back:
// both engine references end up empty. The window caption and the space button are written only
// after a successful open and therefore still describe the old drawing.
TEST_F(RoutinesFixture, AFailedOpenAfterAnOpenDrawingLeavesNoDrawingAndTheTextsAsTheyWere) {
    openDrawing();
    form.caption = "Draftbench    -----   Drawing1";
    world.drawings->fail("Open", "cannot read \"/x.qxd\"");
    form.dialogAnswers = {"/x.qxd"};
    routines.mnuFileOpen_Click();
    EXPECT_EQ(world.lines(), (Lines{"View.Close()", "Drawing.Close(Boolean(False))",
                                    "Drawings.Open(String(\"/x.qxd\"))"}));
    EXPECT_EQ(boxes.texts(), std::vector<QString>{"Open file sub failed cannot read \"/x.qxd\""});
    EXPECT_EQ(boxes.boxes()[0].caption, "Draftbench");
    EXPECT_FALSE(engine.CurrentDrawing);
    EXPECT_FALSE(engine.CurrentView);
    EXPECT_EQ(form.caption, "Draftbench    -----   Drawing1");
    EXPECT_EQ(form.spaceCaption, "M");
}

// Close goes through Drawings.CloseAll instead of Drawing.Close, and wipes the picture box
// afterwards. It also empties the engine's references, which is why the second click finds nothing
// to do and makes no host call.
TEST_F(RoutinesFixture, CloseClosesEverythingThroughTheCollectionAndOnlyOnce) {
    openDrawing();
    routines.mnuFileClose_Click();
    EXPECT_EQ(world.lines(), (Lines{"View.Close()", "Application.Drawings", "Drawings.CloseAll()",
                                    "picBox.Cls()"}));
    EXPECT_EQ(form.caption, "Draftbench");
    EXPECT_FALSE(engine.CurrentDrawing || engine.CurrentView);
    world.clearLog();
    routines.mnuFileClose_Click();
    EXPECT_TRUE(world.lines().empty());
}

TEST_F(RoutinesFixture, MenuNewAndCloseReportHostFailures) {
    world.drawings->fail("Add", "no room for a drawing");
    routines.mnuFileNew_Click();
    EXPECT_EQ(boxes.texts(), std::vector<QString>{"no room for a drawing"});
    // openDrawing needs Add to work again, and the box from the first failure is cleared so that
    // the next comparison sees the close message alone.
    world.drawings->heal("Add");
    openDrawing();
    boxes.clear();
    world.drawings->fail("CloseAll", "close refused");
    routines.mnuFileClose_Click();
    EXPECT_EQ(boxes.texts(), std::vector<QString>{"close refused"});
}

// Each command runs with a pending first point, a count of 2 and one palette entry, and must leave
// all three as they are. An extra "fill" or "clear" would show up as a second entry in
// form.palette.
TEST_F(RoutinesFixture, DocumentCommandsLeaveThePaletteThePendingPointAndTheLineCount) {
    struct Case {
        const char* command;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"New", [&] { routines.mnuFileNew_Click(); }},
        {"Open",
         [&] {
             form.dialogAnswers = {"/drawings/a.qxd"};
             routines.mnuFileOpen_Click();
         }},
        {"Close", [&] { routines.mnuFileClose_Click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Without this reset the point held from the previous case would turn the click below into
        // the end of a line, because neither the document commands nor StartLineTool drop it.
        routines.ResetInteractionState();
        openDrawing();
        routines.StartLineTool();
        routines.picBox_MouseDown(platform::kLeftButton, 0, PixelPoint(10, 20));
        state().LinesAdded = 2;
        form.palette = {"fill Graphic"};
        c.run();
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_EQ(form.palette, std::vector<std::string>{"fill Graphic"});
        EXPECT_TRUE(state().FirstPointSet);
        EXPECT_EQ(state().FirstPointX, 10);
        EXPECT_EQ(state().FirstPointY, 20);
        EXPECT_EQ(state().LinesAdded, 2);
    }
}

// ---- Tools ---------------------------------------------------------------------------------

TEST_F(RoutinesFixture, TwoClicksAddOneLineThroughViewAndWorld) {
    // Traces one line through the fake's conversions. The view halves screen pixels, and the world
    // adds 100 to x and 200 to y, so (10, 20) becomes (5, 10) and then (105, 210), while (30, 40)
    // becomes (15, 20) and then (115, 220).
    openDrawing();
    routines.StartLineTool();
    EXPECT_EQ(form.panels[1], "Define the start point of the line");
    EXPECT_TRUE(form.lineButton);
    EXPECT_EQ(form.pic.pointer, platform::MousePointer::Crosshair);
    routines.picBox_MouseDown(platform::kLeftButton, 0, PixelPoint(10, 20));
    EXPECT_TRUE(state().FirstPointSet);
    EXPECT_EQ(form.panels[1], "Define the end point of the line");
    EXPECT_EQ(form.panels[2], "X = 5");
    EXPECT_EQ(form.panels[3], "Y = 10");
    world.clearLog();
    routines.picBox_MouseDown(platform::kLeftButton, 0, PixelPoint(30, 40));
    // The first ScreenToView belongs to the click itself and happens even without a tool; the next
    // two convert the start and end points. The undo record is opened before the line is added and
    // closed once it holds the line. No PickPoint appears, since the second click does not look
    // for a vertex.
    EXPECT_EQ(world.lines(),
              (Lines{"View.ScreenToView(R8(30), R8(40), R8(0), R8(0))",
                     "View.ScreenToView(R8(10), R8(20), R8(0), R8(0))",
                     "View.ScreenToView(R8(30), R8(40), R8(0), R8(0))",
                     "View.ViewToWorld(R8(5), R8(10), R8(0), R8(0), R8(0), R8(0))",
                     "View.ViewToWorld(R8(15), R8(20), R8(0), R8(0), R8(0), R8(0))",
                     "Drawing.AddUndoRecord(String(\"Add Line Single\"))", "Drawing.Graphics",
                     "Graphics.AddLineSingle(R8(105), R8(210), R8(0), R8(115), R8(220), R8(0))",
                     "UndoRecord.AddGraphic(Object(Line))", "UndoRecord.Close()"}));
    EXPECT_EQ(state().LinesAdded, 1);
    EXPECT_FALSE(state().FirstPointSet);
    EXPECT_EQ(form.panels[1], "Define the start point of the line");
    EXPECT_TRUE(boxes.boxes().empty());
}

// The count and the pending point change only after the host has accepted the line. A refused line
// can therefore be tried again with a single click, and it still begins at (10, 20).
TEST_F(RoutinesFixture, AFailingAddKeepsTheFirstPointAndTheCount) {
    openDrawing();
    routines.StartLineTool();
    routines.picBox_MouseDown(platform::kLeftButton, 0, PixelPoint(10, 20));
    world.graphics->fail("AddLineSingle", "line refused");
    routines.picBox_MouseDown(platform::kLeftButton, 0, PixelPoint(30, 40));
    EXPECT_EQ(boxes.texts(), std::vector<QString>{"line refused"});
    EXPECT_FALSE(logged("UndoRecord.Close()"));  // the record stays open
    EXPECT_EQ(state().LinesAdded, 0);
    EXPECT_TRUE(state().FirstPointSet);
    world.graphics->heal("AddLineSingle");
    routines.picBox_MouseDown(platform::kLeftButton, 0, PixelPoint(30, 40));
    EXPECT_EQ(state().LinesAdded, 1);
}

TEST_F(RoutinesFixture, TheLineCounterRefusesToOverflow) {
    openDrawing();
    routines.StartLineTool();
    // Starts the counter at 2147483647, the largest 32-bit value, so the next successful line
    // would have to exceed it. The increment must report an overflow and leave the value unchanged
    // instead of wrapping to a negative count.
    state().LinesAdded = std::numeric_limits<std::int32_t>::max();
    routines.picBox_MouseDown(platform::kLeftButton, 0, PixelPoint(10, 20));
    routines.picBox_MouseDown(platform::kLeftButton, 0, PixelPoint(30, 40));
    EXPECT_EQ(state().LinesAdded, std::numeric_limits<std::int32_t>::max());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(boxes.boxes()[0].text.contains("Overflow"));
}

// Snapping on writes mode 8 to the engine and snapping off writes back the earlier mode, 3. While
// it is on, a first click that finds no vertex beeps three times and sets no point, so the prompt
// goes on asking for the start.
TEST_F(RoutinesFixture, SnappingStartsAtTheVertexOrBeepsThreeTimes) {
    openDrawing();
    routines.mnuToolsSnapVertex_Click();
    EXPECT_TRUE(form.snapChecked);
    EXPECT_TRUE(logged("Application.SnapMode = I2(8)"));
    routines.StartLineTool();

    world.pickResult->property("Count", Variant(std::int32_t(0)));
    routines.picBox_MouseDown(platform::kLeftButton, 0, PixelPoint(10, 20));
    EXPECT_EQ(beeps.count(), 3);
    EXPECT_FALSE(state().FirstPointSet);
    EXPECT_EQ(form.panels[1], "Define the start point of the line");

    world.pickResult->property("Count", Variant(std::int32_t(1)));
    // The picked vertex at (4, 6) replaces the click at (10, 20). It goes from world to view and
    // then to pixels, where doubling gives (8, 12). Its Z of 9 must not reach the conversion,
    // which receives 0 for depth.
    world.pickedVertex->property("X", Variant(4.0))
        .property("Y", Variant(6.0))
        .property("Z", Variant(9.0));
    world.clearLog();
    routines.picBox_MouseDown(platform::kLeftButton, 0, PixelPoint(10, 20));
    EXPECT_TRUE(state().FirstPointSet);
    EXPECT_EQ(state().FirstPointX, 8);
    EXPECT_EQ(state().FirstPointY, 12);
    EXPECT_TRUE(logged("View.WorldToView(R8(4), R8(6), R8(0), R8(0), R8(0), R8(0))"));
    EXPECT_FALSE(logged("PickedVertex.Z"));  // the vertex's own depth is not read

    routines.mnuToolsSnapVertex_Click();
    EXPECT_FALSE(form.snapChecked);
    EXPECT_TRUE(logged("Application.SnapMode = I4(3)"));  // the mode saved at load
}

// With no drawing open the switch is still remembered in the state and ticked in the menu, but the
// engine's SnapMode is not written.
TEST_F(RoutinesFixture, SnapSwitchWithoutADrawingOnlyChangesTheMenu) {
    routines.mnuToolsSnapVertex_Click();
    EXPECT_TRUE(state().SnapToVertexOn);
    EXPECT_TRUE(form.snapChecked);
    EXPECT_TRUE(world.lines().empty());
}

// The aperture of 4 pixels is converted by taking the view points of (0, 0) and (0, 4), which lie
// 2 units apart. Squared, that gives the limit 4 against which the pick's Distance is held.
TEST_F(RoutinesFixture, TheApertureIsComparedSquaredAndEqualIsAccepted) {
    openDrawing();
    // Aperture 4 pixels is 2 view units along y here: the limit is 4.
    struct Case {
        double distance;
        bool picked;
    };
    // 4 is accepted and 4.0001 is not, which fixes the boundary as inclusive. 2.5 tells the
    // squared limit from the plain one: it lies above 2 but below 4, so comparing with the
    // unsquared aperture would reject it.
    for (const Case c : {Case{0, true}, Case{4, true}, Case{4.0001, false}, Case{2.5, true}}) {
        SCOPED_TRACE(c.distance);
        world.pickEntry->property("Distance", Variant(c.distance));
        EXPECT_EQ(!engine.PickGraphic(10, 10).isNone(), c.picked);
    }
    world.clearLog();
    engine.PickGraphic(10, 10);
    EXPECT_EQ(
        world.lines(),
        (Lines{"View.ScreenToView(R8(10), R8(10), R8(0), R8(0))", "View.PickPoint(R8(5), R8(5))",
               "Application.Properties", "AppProperties.Item[String(\"Aperture\")]",
               "Aperture.Value[I2(0)]", "View.ScreenToView(R8(0), R8(0), R8(0), R8(0))",
               "View.ScreenToView(R8(0), R8(4), R8(0), R8(0))", "PickResult.Count",
               "PickResult.Item[I2(0)]", "PickEntry.Distance", "PickEntry.Graphic"}));
    world.pickResult->property("Count", Variant(std::int32_t(0)));
    world.clearLog();
    EXPECT_TRUE(engine.PickVertex(10, 10).isNone());
    EXPECT_EQ(world.lines().back(), "Graphics.UnselectAll()");  // nothing at all: unselect
}

// A pick within the aperture marks the graphic as selected and fills the palette. A distance of
// 100 is over the limit of 4, so the same click counts as a miss and clears the palette. Both
// paths end with a refresh, so the view shows the new selection.
TEST_F(RoutinesFixture, SelectToolFillsOrClearsThePaletteAndRefreshes) {
    openDrawing();
    routines.StartSelectTool();
    routines.StartSelectTool();  // does not toggle
    EXPECT_TRUE(state().SelectToolOn);
    EXPECT_EQ(form.panels[1], "Select Object");
    routines.picBox_MouseDown(platform::kLeftButton, 0, PixelPoint(10, 10));
    EXPECT_EQ(world.picked->value("Selected"), Variant(true));
    EXPECT_EQ(world.lines().back(), "View.Refresh()");
    world.pickEntry->property("Distance", Variant(100.0));
    routines.picBox_MouseDown(platform::kLeftButton, 0, PixelPoint(10, 10));
    EXPECT_EQ(form.palette, (std::vector<std::string>{"fill Graphic", "clear"}));
    EXPECT_EQ(world.lines().back(), "View.Refresh()");
}

TEST_F(RoutinesFixture, TheSelectClickUnselectsAllBeforeItPicks) {
    openDrawing();
    routines.StartSelectTool();
    world.clearLog();
    routines.picBox_MouseDown(platform::kLeftButton, 0, PixelPoint(10, 10));
    const Lines l = world.lines();
    const auto unselect = std::find(l.begin(), l.end(), "Graphics.UnselectAll()");
    const auto pick = std::find(l.begin(), l.end(), "View.PickPoint(R8(5), R8(5))");
    // Only the pick needs this guard. If it were missing, its iterator would be end() and the
    // comparison below could pass by accident; a missing UnselectAll gives end() on the left and
    // fails there.
    ASSERT_NE(pick, l.end());
    EXPECT_LT(unselect, pick) << "the earlier selection is dropped before the pick";
}

// Switching tools changes only the button and the state. The selection is not dropped until the
// next click, so the switch itself must make no host call.
TEST_F(RoutinesFixture, TheSelectToolReleasesTheLineButtonAndKeepsTheSelection) {
    openDrawing();
    routines.StartLineTool();
    ASSERT_TRUE(form.lineButton);
    world.clearLog();
    routines.mnuEditSelect_Click();
    EXPECT_FALSE(form.lineButton);
    EXPECT_FALSE(state().LineToolOn);
    EXPECT_TRUE(world.lines().empty()) << "nothing is unselected or picked by the switch";
}

TEST_F(RoutinesFixture, EveryFirstClickOfTheLineToolLooksForAVertexEvenWithoutSnapping) {
    openDrawing();
    ASSERT_FALSE(state().SnapToVertexOn);
    routines.StartLineTool();
    // Four clicks make two lines: x = 10 and 50 start them, 30 and 70 end them. Only the starting
    // clicks pick, and halving gives the logged 5 and 25 for x and 10 for y.
    for (const float x : {10.f, 30.f, 50.f, 70.f})
        routines.picBox_MouseDown(platform::kLeftButton, 0, PixelPoint(x, 20));
    EXPECT_EQ(state().LinesAdded, 2);
    EXPECT_EQ(world.fake.log().linesOf("View.PickPoint"),
              (Lines{"View.PickPoint(R8(5), R8(10))", "View.PickPoint(R8(25), R8(10))"}));
}

// A click without a tool still converts its position once but leaves the prompt alone. With the
// line tool on, a right click sets no point either, yet it does rewrite the prompt, so "stale" is
// replaced.
TEST_F(RoutinesFixture, RightClicksAndClicksWithoutAToolSetNoPoint) {
    openDrawing();
    form.panels[1] = "untouched";
    routines.picBox_MouseDown(platform::kLeftButton, 0, PixelPoint(10, 10));
    EXPECT_EQ(world.lines(), Lines{"View.ScreenToView(R8(10), R8(10), R8(0), R8(0))"});
    EXPECT_EQ(form.panels[1], "untouched");  // the prompt is not rewritten
    routines.StartLineTool();
    form.panels[1] = "stale";
    routines.picBox_MouseDown(platform::kRightButton, 0, PixelPoint(10, 10));
    EXPECT_FALSE(state().FirstPointSet);
    EXPECT_EQ(form.panels[1], "Define the start point of the line");
}

// Each move first redraws the previous line in white and then draws the new one in blue, both from
// the first point (10, 20). The first erase still carries mode 13 because DrawMode(6) is set after
// it; by the second move the erase runs in mode 6 as well.
TEST_F(RoutinesFixture, TheRubberBandErasesThenDrawsInInvertMode) {
    openDrawing();
    routines.StartLineTool();
    routines.picBox_MouseMove(0, 0, PixelPoint(10, 20));
    routines.picBox_MouseDown(platform::kLeftButton, 0, PixelPoint(10, 20));
    world.clearLog();
    routines.picBox_MouseMove(0, 0, PixelPoint(50, 60));
    routines.picBox_MouseMove(0, 0, PixelPoint(70, 80));
    const std::string white = "I4(16777215)", blue = "I4(255)";
    EXPECT_EQ(world.lines(),
              (Lines{"View.ScreenToView(R8(50), R8(60), R8(0), R8(0))",
                     "picBox.Line(R8(10), R8(20), R8(10), R8(20), " + white + ", I4(13))",
                     "picBox.DrawMode(I4(6))", "picBox.DrawWidth(I4(1))",
                     "picBox.Line(R8(10), R8(20), R8(50), R8(60), " + blue + ", I4(6))",
                     "View.ScreenToView(R8(70), R8(80), R8(0), R8(0))",
                     "picBox.Line(R8(10), R8(20), R8(50), R8(60), " + white + ", I4(6))",
                     "picBox.DrawMode(I4(6))", "picBox.DrawWidth(I4(1))",
                     "picBox.Line(R8(10), R8(20), R8(70), R8(80), " + blue + ", I4(6))"}));
    // A held first point survives a switch to the select tool and back.
    routines.StartSelectTool();
    EXPECT_TRUE(state().FirstPointSet);
    routines.StartLineTool();
    routines.picBox_MouseDown(platform::kLeftButton, 0, PixelPoint(30, 40));
    EXPECT_EQ(state().LinesAdded, 1);
}

// The count limits how far undo may go: starting from 3, the first three clicks each undo one step
// and the fourth makes no Undo call, so work that preceded the counted lines stays untouched.
TEST_F(RoutinesFixture, UndoUndoesOnlyTheLinesAdded) {
    openDrawing();
    state().LinesAdded = 3;
    for (int i = 0; i < 4; ++i) routines.mnuEditUndo_Click();
    EXPECT_EQ(world.fake.log().linesOf("Drawing.Undo"), Lines(3, "Drawing.Undo(I2(1))"));
    EXPECT_EQ(state().LinesAdded, 0);
    EXPECT_EQ(world.lines().back(), "View.Refresh()");
}

// The menu handler stays silent without a drawing, whereas StartLineTool throws to its caller. The
// menu also toggles: the second click releases the button and puts the default pointer and an
// empty prompt back.
TEST_F(RoutinesFixture, TheLineToolTogglesAndNeedsADrawing) {
    routines.mnuInsertLineSingle_Click();  // no drawing: nothing changes, nothing is shown
    EXPECT_FALSE(state().LineToolOn);
    EXPECT_THROW(routines.StartLineTool(), automation::Error);
    EXPECT_TRUE(boxes.boxes().empty());
    openDrawing();
    routines.mnuInsertLineSingle_Click();
    EXPECT_TRUE(state().LineToolOn);
    routines.mnuInsertLineSingle_Click();
    EXPECT_FALSE(state().LineToolOn);
    EXPECT_FALSE(form.lineButton);
    EXPECT_EQ(form.pic.pointer, platform::MousePointer::Default);
    EXPECT_EQ(form.panels[1], "");
}

// ---- Navigation ----------------------------------------------------------------------------

struct PaperFixture : RoutinesFixture {
    void SetUp() override {
        // The base SetUp has to run first, as it starts the engine that openDrawing needs.
        RoutinesFixture::SetUp();
        openDrawing();
        world.view->property("SpaceMode", Variant(std::int16_t(0)))
            .property("Left", Variant(0.0))
            .property("Top", Variant(10.0))
            .property("Width", Variant(20.0))
            .property("Height", Variant(10.0));
    }
    double get(const char* p) { return world.view->value(p).toR8(); }
};

// Zooming in scales the size by 0.8, from 20 by 10 to 16 by 8. Left moves to 2 and Top to 9, so
// the centre remains (10, 5). Redrawing is off while the four values change, which keeps
// half-changed rectangles off the screen.
TEST_F(PaperFixture, ZoomInRescalesAboutTheCentre) {
    routines.mnuViewZoom_In_Click();
    EXPECT_EQ(
        world.lines(),
        (Lines{"View.RedrawEnabled = Boolean(False)", "View.SpaceMode", "View.Width", "View.Height",
               "View.Left", "View.Top", "View.AutoFit = Boolean(False)", "View.Left = R8(2)",
               "View.Top = R8(9)", "View.Width = R8(16)", "View.Height = R8(8)", "picBox.Cls()",
               "View.RedrawEnabled = Boolean(True)", "View.Refresh()"}));
    routines.mnuViewZoomOut_Click();
    // Zooming out multiplies by 1.2, so in and out together give 0.8 * 1.2 = 0.96 and not the
    // original size.
    EXPECT_NEAR(get("Width"), 20 * 0.96, 1e-12);
    EXPECT_NEAR(get("Height"), 10 * 0.96, 1e-12);
    EXPECT_NEAR(get("Left") + get("Width") / 2, 10, 1e-12);
    EXPECT_NEAR(get("Top") - get("Height") / 2, 5, 1e-12);
}

TEST_F(PaperFixture, ModelSpaceZoomsTheCameraAndFallsBackOnFailure) {
    world.view->property("SpaceMode", Variant(std::int16_t(1)));
    routines.Zoom(0.8);
    EXPECT_EQ(world.lines(), (Lines{"View.SpaceMode", "View.Camera", "Camera.Zoom(R8(0.8))"}));
    // When the camera refuses, Zoom falls back to the paper-space rescale without a message, and
    // 20 * 0.8 = 16 shows that it ran. A factor of 0 means the extents and skips both ways of
    // scaling.
    world.camera->fail("Zoom", "no camera");
    routines.Zoom(0.8);
    EXPECT_EQ(get("Width"), 16);  // the rescale ran instead, silently
    world.clearLog();
    routines.Zoom(0);
    EXPECT_EQ(world.lines(), Lines{"View.ZoomExtents()"});
    EXPECT_TRUE(boxes.boxes().empty());
}

// AutoFit is turned off before the extents are set and on again after the refresh. In both
// commands the picture box is cleared before the view draws into it.
TEST_F(PaperFixture, ExtentsAndRefreshClearFirst) {
    routines.mnuViewZoomExtents_Click();
    routines.mnuViewRefresh_Click();
    EXPECT_EQ(world.lines(),
              (Lines{"picBox.Cls()", "View.AutoFit = Boolean(False)", "View.ZoomExtents()",
                     "View.Refresh()", "View.AutoFit = Boolean(True)", "picBox.Cls()",
                     "View.Refresh()"}));
}

TEST_F(PaperFixture, TheSpaceButtonKeepsViewDrawingAndCaptionInStep) {
    // The caption decides the direction, not the view: the view is already at 0, yet "M" makes the
    // click write 0 to SpaceMode and TileMode and end at "P". The log shows no read of SpaceMode.
    form.spaceCaption = "M";
    // A repaint while the switch runs does not refresh the view.
    world.view->on("ZoomExtents", [this](auto) {
        routines.picBox_Paint();
        return Variant();
    });
    routines.cmSpaceMode_Click();
    EXPECT_EQ(world.lines(),
              (Lines{"picBox.Cls()", "View.SpaceMode = I2(0)", "Drawing.Properties",
                     "Properties.Item[String(\"TileMode\")]", "Property.Value[I2(0)] = I2(0)",
                     "View.ZoomExtents()", "View.Refresh()"}));
    EXPECT_EQ(form.spaceCaption, "P");
    EXPECT_FALSE(state().SpaceSwitching);
    routines.cmSpaceMode_Click();
    EXPECT_EQ(form.spaceCaption, "M");
    EXPECT_EQ(world.tileMode->value("Value"), Variant(std::int16_t(1)));
    EXPECT_EQ(world.view->value("SpaceMode"), Variant(std::int16_t(1)));

    // The caption and both modes are written before ZoomExtents, so they keep the new space when
    // it fails. SpaceSwitching must be cleared on this path too, or later paints would go on
    // skipping the refresh.
    world.view->fail("ZoomExtents", "extents failed");
    routines.cmSpaceMode_Click();
    EXPECT_EQ(boxes.texts(), std::vector<QString>{"extents failed"});
    EXPECT_FALSE(state().SpaceSwitching);
    EXPECT_EQ(form.spaceCaption, "P");  // what ran before the failure stays
}

// Draw receives the view by reference and may replace it. The first graphic puts another view into
// its argument, the second is then drawn into that one, and the engine keeps it as the current
// view when the loop ends.
TEST_F(PaperFixture, RegenAllDrawsIntoTheViewTheCallLeaves) {
    auto first = world.fake.object("First");
    auto second = world.fake.object("Second");
    auto other = world.fake.object("OtherView");
    first->on("Regenerate", [](auto) { return Variant(); })
        .on("Draw", [other](std::span<Variant> a) {
            a[0] = Variant(other);
            return Variant();
        });
    second->on("Regenerate", [](auto) { return Variant(); }).on("Draw", [](auto) {
        return Variant();
    });
    world.graphics->property("Count", Variant(std::int32_t(2)))
        .on("Item",
            [=](std::span<Variant> a) { return Variant(a[0].toI4() == 0 ? first : second); });
    routines.RegenAll_Click();
    EXPECT_EQ(world.lines(),
              (Lines{"Drawing.Graphics", "Graphics.Count", "Graphics.Item[I4(0)]",
                     "First.Regenerate()", "First.Draw(Object(View))", "Graphics.Item[I4(1)]",
                     "Second.Regenerate()", "Second.Draw(Object(OtherView))"}));
    EXPECT_EQ(engine.CurrentView.object(), other);
}

TEST_F(PaperFixture, RegenAllShowsTheWaitCursorOnEveryPath) {
    auto only = world.fake.object("Only");
    int busyCalls = 0;
    // Counts a call only if an override cursor exists and is the wait cursor. The pointer is
    // tested first because Qt returns null when no override is set. One graphic makes two calls,
    // Regenerate and Draw.
    auto busy = [&](auto) {
        busyCalls += QApplication::overrideCursor() &&
                     QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        return Variant();
    };
    only->on("Regenerate", busy).on("Draw", busy);
    world.graphics->property("Count", Variant(std::int32_t(1))).on("Item", [=](auto) {
        return Variant(only);
    });
    routines.RegenAll_Click();
    EXPECT_EQ(busyCalls, 2);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A failure: the cursor is back before the box shows, and stays restored after.
    only->fail("Draw", "cannot draw");
    // Starts as true so that the check below also fails if no box appears at all.
    bool cursorAtBox = true;
    boxes.onBox([&](const auto&) { cursorAtBox = QApplication::overrideCursor() != nullptr; });
    routines.RegenAll_Click();
    EXPECT_EQ(boxes.texts(), std::vector<QString>{"cannot draw"});
    EXPECT_FALSE(cursorAtBox);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Five paints with a failing refresh must give one box. A box for each paint could go on without
// end, since closing a box may uncover the window and cause the next paint.
TEST_F(PaperFixture, AFailingRepaintIsShownOnceNotOnEveryPaint) {
    world.view->fail("Refresh", "view lost");
    for (int i = 0; i < 5; ++i) routines.picBox_Paint();
    // Runs queued events, so that a message posted for later is counted as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.texts(), std::vector<QString>{"view lost"});
}

// Each navigation handler, undo and Zoom(0) must check for a drawing before the first host call,
// and must take its absence as normal, not as an error to show.
TEST_F(RoutinesFixture, WithNoDrawingNavigationDoesNothing) {
    routines.mnuViewZoom_In_Click();
    routines.mnuViewZoomOut_Click();
    routines.mnuViewZoomExtents_Click();
    routines.mnuViewRefresh_Click();
    routines.cmSpaceMode_Click();
    routines.RegenAll_Click();
    routines.picBox_Paint();
    routines.Zoom(0);
    routines.mnuEditUndo_Click();
    EXPECT_TRUE(world.lines().empty());
    EXPECT_TRUE(boxes.boxes().empty());
}

}  // namespace
}  // namespace draftbench::testing
