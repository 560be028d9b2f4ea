// Start-up, binding a view, shutdown and the camera presets, against the scripted fake host.

#include <gtest/gtest.h>

#include <set>

#include "draftbench/routines/cameramodule.h"
#include "draftbench/routines/enginemodule.h"
#include "fakeworld.h"
#include "platform/messagebox.h"

namespace draftbench::testing {
namespace {

using Lines = std::vector<std::string>;

// The world comes first because the picture area and the engine's factory both refer to it;
// members are destroyed in reverse, so it also outlives them.
struct EngineFixture : ::testing::Test {
    FakeWorld world;
    FakePictureArea pic{world};
    EngineModule engine{world.factory()};
    platform::MessageCapture boxes;
};

// The log holds a single line because the factory hands over the fake application directly, which
// is not a logged call.
TEST_F(EngineFixture, StartEngineCreatesTheEngineThenFetchesItsDrawings) {
    engine.StartEngine();
    EXPECT_EQ(world.lines(), Lines{"Application.Drawings"});
    EXPECT_EQ(engine.EngineApp.object(), world.app);
    EXPECT_EQ(engine.EngineDrawings.object(), world.drawings);
    EXPECT_TRUE(boxes.boxes().empty());
}

// Covers both points of failure. When the factory throws, no application is set; when fetching the
// drawings throws, the application already obtained stays set. Either way the error's text reaches
// the user in one message box.
TEST_F(EngineFixture, StartEngineFailuresAreReportedAndKeepWhatWasSet) {
    EngineModule failing([]() -> automation::ObjectRef {
        throw automation::Error(429, "Cannot create object Quillex.Application");
    });
    failing.StartEngine();
    EXPECT_FALSE(failing.EngineApp);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Cannot create object Quillex.Application");
    EXPECT_EQ(boxes.boxes()[0].caption, "Draftbench");

    // Emptied so that texts() below holds the second failure's message alone.
    boxes.clear();
    world.app->fail("Drawings", "no drawings");
    engine.StartEngine();
    EXPECT_TRUE(engine.EngineApp);
    EXPECT_FALSE(engine.EngineDrawings);
    EXPECT_EQ(boxes.texts(), std::vector<QString>{"no drawings"});
}

// The head of the binding is the same in both spaces.
const Lines kBindingHead{
    "Drawing.Views",
    "Views.Add()",
    "View.ViewKind = I2(1)",
    "View.WindowHandle = I4(77)",
    "View.Left = R8(2055)",
    "View.Top = R8(720)",
    "View.Height = R8(4500)",
    "View.Width = R8(4185)",
    "View.Active = Boolean(True)",
    "View.RedrawEnabled = Boolean(False)",
    "View.AutoFit = Boolean(False)",
    "Drawing.Properties",
    "Properties.Item[String(\"TileMode\")]",
    "Property.Value[I2(0)]",
};

// The calls expected when the top view is set: the eye goes to (0, 0, 1), the first clone becomes
// the target at the origin and the second the up vector (0, 1, 0). FakeWorld numbers its clones
// without restarting, so the caller passes the number of the first: topPreset(3) expects Clone3
// and Clone4.
Lines topPreset(int firstClone) {
    const std::string t = "Clone" + std::to_string(firstClone);
    const std::string u = "Clone" + std::to_string(firstClone + 1);
    return {"View.Camera",
            "Camera.Position",
            "Vertex.Clone()",
            "Vertex.Clone()",
            "Vertex.X = R8(0)",
            "Vertex.Y = R8(0)",
            "Vertex.Z = R8(1)",
            t + ".X = R8(0)",
            t + ".Y = R8(0)",
            t + ".Z = R8(0)",
            u + ".X = R8(0)",
            u + ".Y = R8(1)",
            u + ".Z = R8(0)",
            "Camera.SetView(Object(Vertex), Object(" + t + "), Object(" + u + "))",
            "View.ZoomExtents()",
            "Camera.Position",
            "Camera.Position = Object(Vertex)"};
}

Lines concat(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// FakeWorld starts with TileMode and SpaceMode both at 1, which is model space here. The handle 77
// and the four placement figures in the expected log come from FakePictureArea. Whole logs are
// compared, so a missing, extra or reordered call fails, as does a value passed with another type,
// such as I4 for I2.
TEST_F(EngineFixture, AttachViewInModelSpaceUsesTheTopPresetTwiceAndRefreshes) {
    engine.StartEngine();
    engine.CurrentDrawing = host::Drawing(world.drawing);
    // Drops the start-up calls, so that the log compared below begins with the binding.
    world.clearLog();
    engine.AttachView(pic);
    const Lines expected = concat({kBindingHead,
                                   {"View.SpaceMode = I2(1)"},
                                   topPreset(1),
                                   {"picBox.Refresh()", "View.SpaceMode"},
                                   topPreset(3),
                                   {"View.RedrawEnabled = Boolean(True)", "View.Refresh()"}});
    EXPECT_EQ(world.lines(), expected);
    EXPECT_EQ(engine.CurrentView.object(), world.view);
    EXPECT_EQ(engine.CurrentViews.object(), world.views);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(EngineFixture, AttachViewInPaperSpaceZoomsToExtents) {
    engine.StartEngine();
    engine.CurrentDrawing = host::Drawing(world.drawing);
    // Both values must change together: the engine reads TileMode to choose the space, and reads
    // the view's SpaceMode again after the picture area's refresh.
    world.tileMode->property("Value", Variant(std::int16_t(0)));
    world.view->property("SpaceMode", Variant(std::int16_t(0)));
    world.clearLog();
    engine.AttachView(pic);
    // Unlike model space, no camera preset is applied, and the log ends when redrawing is switched
    // on, without a View.Refresh().
    const Lines expected = concat({kBindingHead,
                                   {"View.SpaceMode = I2(0)", "picBox.Refresh()", "View.SpaceMode",
                                    "View.ZoomExtents()", "View.RedrawEnabled = Boolean(True)"}});
    EXPECT_EQ(world.lines(), expected);
}

// Position, size and window handle are written before Active, so they survive its failure. The
// refused write is itself the last line in the log, which shows that no later step was tried.
TEST_F(EngineFixture, AFailingBindingStepReportsOnceAndKeepsEarlierSettings) {
    engine.StartEngine();
    engine.CurrentDrawing = host::Drawing(world.drawing);
    world.view->fail("Active", "Active refused");
    world.clearLog();
    engine.AttachView(pic);
    EXPECT_EQ(boxes.texts(), std::vector<QString>{"Active refused"});
    EXPECT_EQ(world.lines().back(), "View.Active = Boolean(True)");
    EXPECT_EQ(world.view->value("WindowHandle"), Variant(std::int32_t(77)));
    EXPECT_EQ(world.view->value("Width"), Variant(4185.0));
    EXPECT_EQ(engine.CurrentView.object(), world.view);  // the half-bound view stays
}

// The order matters: the view belongs to the drawing and the drawing to the application, so they
// are closed from the inside out. The drawing's Close gets False.
TEST_F(EngineFixture, StopEngineClosesViewThenDrawingThenQuits) {
    engine.StartEngine();
    engine.CurrentDrawing = host::Drawing(world.drawing);
    engine.AttachView(pic);
    world.clearLog();
    engine.StopEngine();
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(world.lines(),
              (Lines{"View.Close()", "Drawing.Close(Boolean(False))", "Application.Quit()"}));
    EXPECT_FALSE(engine.EngineApp || engine.EngineDrawings || engine.CurrentDrawing ||
                 engine.CurrentView);
    EXPECT_EQ(engine.CurrentViews.object(), world.views);  // kept to the end of the process

    world.clearLog();
    engine.StopEngine();  // a second call finds nothing set
    EXPECT_TRUE(world.lines().empty());
    EXPECT_TRUE(boxes.boxes().empty());
}

// A failing Close must not keep the application from being told to quit, nor leave a reference
// set. In contrast to StartEngine(), no message is shown.
TEST_F(EngineFixture, StopEngineSkipsFailingStepsSilently) {
    engine.StartEngine();
    engine.CurrentDrawing = host::Drawing(world.drawing);
    // Set by hand instead of through AttachView(), since closing needs no more than the reference.
    engine.CurrentView = host::View(world.view);
    world.view->fail("Close", "view gone");
    world.drawing->fail("Close", "drawing gone");
    engine.StopEngine();
    EXPECT_EQ(world.lines().back(), "Application.Quit()");
    EXPECT_FALSE(engine.EngineApp || engine.CurrentDrawing || engine.CurrentView);
    EXPECT_TRUE(boxes.boxes().empty());

    EngineModule never([]() -> automation::ObjectRef { throw automation::Error(429, "x"); });
    world.clearLog();
    never.StopEngine();  // nothing set: nothing happens, nothing is reported
    EXPECT_TRUE(world.lines().empty());
}

// The target is the origin in every case, so it has no field. The test compares the up vector's X
// with a literal 0 and does not read up[0]; a preset with another X would need that check changed.
struct PresetCase {
    std::int32_t code;
    double eye[3];
    double up[3];
};

// TopView and TurnedTopView share the eye (0, 0, 1) and differ only in the sign of up's Y, so
// checking the eye alone could not tell them apart.
TEST_F(EngineFixture, EveryPresetSetsEyeTargetAndUp) {
    const PresetCase cases[] = {
        {TopView, {0, 0, 1}, {0, 1, 0}},
        {LeftView, {-1, 0, 0}, {0, 0, 1}},
        {RightView, {1, 0, 0}, {0, 0, 1}},
        {FrontView, {0, -1, 0}, {0, 0, 1}},
        {TurnedTopView, {0, 0, 1}, {0, -1, 0}},
        {FrontRightIsoView, {1, -1, 1}, {0, 0, 1}},
        {FrontLeftIsoView, {-1, -1, 1}, {0, 0, 1}},
        {BackRightIsoView, {1, 1, 1}, {0, 0, 1}},
        {BackLeftIsoView, {-1, 1, 1}, {0, 0, 1}},
    };
    // Nine cases must give nine different codes; two constants with the same value would leave
    // fewer in the set.
    std::set<std::int32_t> codes;
    for (const PresetCase& c : cases) {
        SCOPED_TRACE(c.code);
        codes.insert(c.code);
        // The list grows with each clone made, so it is emptied to let index 0 and 1 mean this
        // case's target and up vector.
        world.cloned.clear();
        // The fives expose a coordinate the preset leaves unwritten: a top view that skipped X
        // would read 5 and not 0. Without them a value left by the previous case could pass.
        world.eye->property("X", Variant(5.0))
            .property("Y", Variant(5.0))
            .property("Z", Variant(5.0));
        SetStandardView(host::View(world.view), c.code);
        ASSERT_EQ(world.cloned.size(), 2u);
        const auto& target = world.cloned[0];
        const auto& up = world.cloned[1];
        EXPECT_EQ(world.eye->value("X"), Variant(c.eye[0]));
        EXPECT_EQ(world.eye->value("Y"), Variant(c.eye[1]));
        EXPECT_EQ(world.eye->value("Z"), Variant(c.eye[2]));
        for (const char* axis : {"X", "Y", "Z"}) EXPECT_EQ(target->value(axis), Variant(0.0));
        EXPECT_EQ(up->value("X"), Variant(0.0));
        EXPECT_EQ(up->value("Y"), Variant(c.up[1]));
        EXPECT_EQ(up->value("Z"), Variant(c.up[2]));
    }
    EXPECT_EQ(codes.size(), 9u);
    EXPECT_TRUE(boxes.boxes().empty());
}

// An unknown code must return before touching the view at all: even reading its camera would add a
// line to the log.
TEST_F(EngineFixture, UnknownPresetChangesNothingAndAFailureIsReported) {
    SetStandardView(host::View(world.view), 0);
    SetStandardView(host::View(world.view), 10);
    EXPECT_TRUE(world.lines().empty());
    EXPECT_TRUE(boxes.boxes().empty());

    world.camera->fail("SetView", "camera refused");
    SetStandardView(host::View(world.view), TopView);
    EXPECT_EQ(boxes.texts(), std::vector<QString>{"camera refused"});
    // Ending at SetView shows that the zoom and the position update were skipped. The numbers 1
    // and 2 also show that the two unknown codes cloned nothing.
    EXPECT_EQ(world.lines().back(),
              "Camera.SetView(Object(Vertex), Object(Clone1), Object(Clone2))");
}

}  // namespace
}  // namespace draftbench::testing
