// StepTool called by member name through Dispatch, as the host calls it, against the scripted
// fake host.

#include "steptool.h"

#include <gtest/gtest.h>

#include <QTest>
#include <set>
#include <thread>

#include "automation/ref.h"
#include "picker.h"
#include "picture.h"
#include "platform/clipboard.h"
#include "platform/messagebox.h"
#include "platform/twips.h"
#include "platform/windowhelpers.h"
#include "presetfolder.h"
#include "resources.h"
#include "testsupport/fakehost.h"

namespace magnifystep {
namespace {

using automation::Array;
using automation::CallKind;
using automation::Variant;
using testing::PresetFolder;

// Takes the caller's own vector, so a test can look afterwards at arguments the tool has written
// to.
Variant call(automation::Dispatch& object, std::string_view member, std::vector<Variant>& args) {
    return object.invoke(member, CallKind::Method, args);
}
// For argument lists written in place, where only the returned value matters; anything written to
// the arguments is lost with the temporary.
Variant call(automation::Dispatch& object, std::string_view member,
             std::vector<Variant>&& args = {}) {
    return object.invoke(member, CallKind::Method, args);
}

TEST(StepToolTest, ContractMembersInSlotOrder) {
    StepTool tool;
    const std::vector<std::string_view> expected{"Description", "GetToolInfo", "CopyBitmap",
                                                 "GetPicture",  "Initialize",  "UpdateToolStatus",
                                                 "Run"};
    // The order is compared as well as the names, so a new member put in the middle of the table
    // fails here.
    EXPECT_EQ(tool.memberNames(), expected);
    std::vector<Variant> none;
    // Written in lower case on purpose: member lookup ignores case.
    EXPECT_EQ(tool.invoke("description", CallKind::Get, none), Variant(u"Change Zoom Factor"));
}

TEST(StepToolTest, GetToolInfoReplacesWhateverTheCallerPassed) {
    // Three kinds of leftovers: empty values, mixed scalars and arrays of another shape. Each
    // bounds pair is a lower bound and an element count, so {1, 4} runs from 1 to 4.
    const std::vector<std::vector<Variant>> passed{
        std::vector<Variant>(6),
        {u"x", std::int16_t{3}, 2.5, true, Variant::null(), u""},
        std::vector<Variant>(6, Variant(Array({{1, 4}, {0, 1}}))),
    };
    // Each round works on a copy of the row, because the call overwrites all six arguments.
    for (std::vector<Variant> args : passed) {
        StepTool tool;
        EXPECT_EQ(call(tool, "GetToolInfo", args), Variant(std::int32_t{1}));

        // One element more than the one command; only the first is filled.
        auto vector2 = [](Variant first) {
            // The second element is left empty and takes part in the comparison, so filling it in
            // would fail the test.
            Array a = Array::vector(2);
            a.at(0) = std::move(first);
            return Variant(std::move(a));
        };
        // Two rows by three columns. Only the first two cells of row 0 are set; the rest must
        // remain empty in the tool's array too.
        Array captions({{0, 2}, {0, 3}});
        captions.at(0, 0) = u"Zoom Factor";
        captions.at(0, 1) = u"Standard";
        EXPECT_EQ(args[0], vector2(u"O&ptions|&MagnifyStep"));
        EXPECT_EQ(args[1], Variant(captions));
        EXPECT_EQ(args[2], vector2(u"Change Zoom factor on the fly."));
        EXPECT_EQ(args[3], vector2(u"Change Zoom Factor"));
        EXPECT_EQ(args[4], vector2(true));
        EXPECT_EQ(args[5], vector2(false));
        ASSERT_TRUE(args[1].isArray());
        EXPECT_EQ(args[1].array().dimensions(), 2u);
        // Bounds are inclusive and start at 0, so counts of 2 and 3 give upper bounds 1 and 2.
        EXPECT_EQ(args[1].array().upper(0), 1);
        EXPECT_EQ(args[1].array().upper(1), 2);
    }
}

TEST(StepToolTest, GetPictureGivesTheSmallOrLargeColouredPicture) {
    struct Case {
        bool large, mono;
        int width, height;
    };
    // Both values of `mono` expect the same size and the same colours: only `large` selects the
    // picture.
    for (const Case c : {Case{false, false, 16, 15}, Case{true, false, 24, 23},
                         Case{false, true, 16, 15}, Case{true, true, 24, 23}}) {
        SCOPED_TRACE(::testing::Message() << "large " << c.large << " mono " << c.mono);
        StepTool tool;
        const Variant result = call(tool, "GetPicture", {c.large, c.mono});
        ASSERT_TRUE(result.isObject());
        const automation::Ref picture(result);
        ASSERT_FALSE(picture.isNone());
        EXPECT_EQ(picture.get("Type"), Variant(std::int16_t{1}));
        EXPECT_EQ(picture.get("Width"), Variant(std::int32_t{c.width}));
        EXPECT_EQ(picture.get("Height"), Variant(std::int32_t{c.height}));

        // The grid is indexed by column, then row, from 0, so the last column is width - 1. For
        // the small picture the bounds are 15 and 14.
        const Variant pixels = picture.get("Pixels");
        const Array& grid = pixels.array();
        ASSERT_EQ(grid.upper(0), c.width - 1);
        ASSERT_EQ(grid.upper(1), c.height - 1);
        std::set<std::int32_t> colours;
        for (const Variant& p : grid.elements()) colours.insert(p.toI4());
        // Collects the colours that actually occur, which may be fewer than the palette holds; the
        // palette's own size is checked further down.
        EXPECT_LE(colours.size(), 16u);
        constexpr std::int32_t kMagenta = 0xFF00FF, kGrey = 0x808080, kBlack = 0;
        // The top right corner is pure background. The value is the exact colour that is later
        // turned transparent, so a shifted shade would show up as a coloured box.
        EXPECT_EQ(grid.at(c.width - 1, 0).toI4(), kMagenta) << "the background";
        EXPECT_EQ(grid.at(1, c.height - 1).toI4(), kGrey) << "the column of buttons";
        EXPECT_TRUE(colours.contains(kBlack));

        // The cast relies on the tool having created its own Picture in this process; the image's
        // palette is not reachable through the named members used above.
        const QImage image = static_cast<const Picture&>(*picture.object()).image();
        EXPECT_EQ(image.colorCount(), 16) << "a 16-colour bitmap";
    }
}

TEST(StepToolTest, CopyBitmapPutsThePictureOnTheClipboard) {
    StepTool tool;
    EXPECT_EQ(call(tool, "CopyBitmap", {true, false}), Variant(true));
    EXPECT_EQ(platform::clipboardImage().size(), QSize(24, 23));
    // The second copy replaces the first on the clipboard, and a true second argument still gives
    // the coloured picture.
    EXPECT_EQ(call(tool, "CopyBitmap", {false, true}), Variant(true));
    const QImage small = platform::clipboardImage();
    EXPECT_EQ(small.size(), QSize(16, 15));
    // The mask drops the alpha byte, leaving only red, green and blue to compare.
    EXPECT_EQ(small.pixel(15, 0) & 0xFFFFFFu, 0xFF00FFu);
}

TEST(StepToolTest, APictureThatCannotBeLoadedIsReportedOnce) {
    platform::MessageCapture messages;
    // Makes the small picture's resource count as missing for as long as this object lives, so it
    // has to outlast both calls.
    const BitmapResourceBlock missing(kSmallPictureResource);
    StepTool tool;
    const Variant picture = call(tool, "GetPicture", {false, false});
    EXPECT_TRUE(picture.isObject());
    // A failed load still returns a value of object type, but holding a null object, so the caller
    // gets the type it expects.
    EXPECT_EQ(picture.toObject(), nullptr);
    EXPECT_EQ(call(tool, "CopyBitmap", {false, false}), Variant(false));
    // GetPicture and CopyBitmap fail once each, so the same box is expected twice. An extra report
    // from a shared loading step would add a third.
    const platform::MessageRecord expected{
        resourceText(kPictureLoadFailedText) + "the library holds no bitmap 101", "MagnifyStep",
        platform::Icon::None, platform::Buttons::OK};
    EXPECT_EQ(messages.boxes(), (std::vector<platform::MessageRecord>{expected, expected}));
    // Guards the comparison above: if the text were missing, the expected and the actual message
    // could both lack it and still match.
    EXPECT_FALSE(resourceText(kPictureLoadFailedText).isEmpty());
    // The large picture is another resource and still loads.
    EXPECT_FALSE(call(tool, "GetPicture", {true, false}).toObject() == nullptr);
}

TEST(StepToolTest, InitializeAndUpdateToolStatusKeepNothingAndSetOnlyEnabled) {
    testsupport::FakeHost fake;
    auto hostTool = fake.object("Tool");
    StepTool tool;
    EXPECT_EQ(call(tool, "Initialize", {hostTool}), Variant(true));
    for (const bool checked : {true, false}) {
        // The second argument goes in false and must come back true; the third is tried with both
        // values and must come back as it went in.
        std::vector<Variant> args{hostTool, false, checked};
        EXPECT_EQ(call(tool, "UpdateToolStatus", args), Variant(true));
        EXPECT_EQ(args[1], Variant(true));
        EXPECT_EQ(args[2], Variant(checked));
    }
    // Neither method may ask the host for anything.
    EXPECT_TRUE(fake.log().lines().empty());
    // The argument vectors are gone by now, so a count of 1 means this variable is the sole owner.
    // A reference kept by the tool would raise it.
    EXPECT_EQ(hostTool.use_count(), 1) << "no reference kept";
}

TEST(StepToolTest, RunOffTheUserInterfaceThreadFailsBackToTheHost) {
    testsupport::FakeHost fake;
    auto hostTool = fake.object("Tool");
    StepTool tool;
    std::string failure;
    std::thread other([&] {
        // The error has to be caught inside the thread, since an exception leaving a thread's
        // function ends the process. The text is read only after join().
        try {
            call(tool, "Run", {hostTool});
        } catch (const automation::Error& e) {
            failure = e.description();
        }
    });
    other.join();
    EXPECT_EQ(failure, "Run needs the host's user-interface thread");
    // The thread check comes before everything else: no picker has been created and the host has
    // not been asked for its Application.
    EXPECT_FALSE(PickerLoaded());
    EXPECT_TRUE(fake.log().lines().empty());
}

// A host whose application has a folder and a zoom factor.
struct FakeApplication {
    testsupport::FakeHost fake;
    std::shared_ptr<testsupport::FakeObject> tool = fake.object("Tool");
    std::shared_ptr<testsupport::FakeObject> app = fake.object("Application");
    std::shared_ptr<testsupport::FakeObject> properties = fake.object("Properties");
    std::shared_ptr<testsupport::FakeObject> zoom = fake.object("Property");
    // Differs from the default preset 2, so a test can tell the host's current factor from one the
    // tool has set.
    Variant factor = 1.5;

    explicit FakeApplication(const QString& folder) {
        tool->returns("Application", app);
        app->returns("Path", folder.toStdU16String()).returns("Properties", properties);
        // These handlers capture `this`, so the object must stay where it was built for as long as
        // the host objects may call them.
        properties->on("Item", [this](auto) { return Variant(zoom); });
        // The tool assigns the factor to the Item itself, and the value arrives last, after the
        // index. The Value handler below reads the same field, so a later read sees the new
        // factor.
        properties->onPut("Item", [this](std::span<Variant> a) { factor = a.back(); });
        zoom->on("Value", [this](auto) { return factor; });
    }
};

class StepToolRunTest : public ::testing::Test {
  protected:
    // A failed run leaves the picker loaded, and it would otherwise pass its state on to the next
    // test.
    void TearDown() override { UnloadPicker(); }

    // Runs the tool; `choose` acts on the picker once it is shown and active.
    Variant run(StepTool& tool, std::function<void(Form1&)> choose) {
        // Must be in place before the call, which blocks until the picker closes. The cast holds
        // because the picker is the only window that Run is expected to show modally here.
        platform::ModalCapture modal([&](QWidget& window) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            choose(static_cast<Form1&>(window));
        });
        const Variant result = call(tool, "Run", {host.tool});
        shown = modal.count();
        return result;
    }
    static std::function<void(Form1&)> press(int i) {
        return [i](Form1& form) { QTest::mouseClick(form.cmd[i], Qt::LeftButton); };
    }

    PresetFolder folder;
    // Declared after `folder` because its initializer uses the folder's path, and members are
    // built in order of declaration.
    FakeApplication host{folder.path()};
    platform::MessageCapture messages;
    int shown = 0;
};

TEST_F(StepToolRunTest, SetsThePressedPresetAsADouble) {
    StepTool tool;
    QString current;
    QStringList captions;
    const Variant result = run(tool, [&](Form1& form) {
        // The controls are read while the picker is open; a successful run unloads it, so they
        // cannot be looked at afterwards.
        current = form.Label3->text();
        for (const QPushButton* b : form.cmd) captions << b->text();
        QTest::mouseClick(form.cmd[1], Qt::LeftButton);
    });
    EXPECT_EQ(result, Variant(true));
    EXPECT_EQ(shown, 1);
    // The host's 1.5 appears with two decimals, like the preset captions.
    EXPECT_EQ(current, "1.50");
    EXPECT_EQ(captions, QStringList(5, "2.00"));
    // A preset pressed on the picker is text in its tag. The comparison with a double, and R8(2)
    // in the log below, show that it is converted before it is assigned.
    EXPECT_EQ(host.factor, Variant(2.0));
    EXPECT_FALSE(PickerLoaded());
    EXPECT_TRUE(messages.boxes().empty());
    // Tool.Application is fetched anew for the folder, the current factor and the new one.
    const std::vector<std::string> expected{
        "Tool.Application",
        "Application.Path",
        "Tool.Application",
        "Application.Properties",
        "Properties.Item[String(\"MagnifyStep\")]",
        "Property.Value[I2(0)]",
        "Tool.Application",
        "Application.Properties",
        "Properties.Item[String(\"MagnifyStep\")] = R8(2)",
    };
    // The whole log is compared, so an extra host call or a changed order fails. The new factor
    // must be the last call, after the picker has been used.
    EXPECT_EQ(host.fake.log().lines(), expected);
}

TEST_F(StepToolRunTest, HandsTheStoredValueNotTheShownOne) {
    folder.write("[Zoom_Factors]\nZoom3=1.333\n");
    StepTool tool;
    EXPECT_EQ(run(tool, press(3)), Variant(true));
    // The button reads 1.33, but the host must receive 1.333.
    EXPECT_EQ(host.factor, Variant(1.333));
}

TEST_F(StepToolRunTest, EachFailureIsReportedAndLeavesTheFactorUnchanged) {
    struct Case {
        const char* name;
        std::function<void(FakeApplication&)> breakHost;
        std::function<void(Form1&)> choose;
        std::string message;
        int shown;
    };
    // Each row breaks the host at a different point of the run. The first four fail before the
    // picker appears, so their `shown` is 0 and their press is not used; the last fails after it
    // was shown.
    const Case cases[] = {
        {"no application", [](FakeApplication& h) { h.tool->returns("Application", Variant()); },
         press(0), "Run method Object required", 0},
        {"no path", [](FakeApplication& h) { h.app->fail("Path", "Path unavailable"); }, press(0),
         "Run method Path unavailable", 0},
        {"no zoom factor property",
         [](FakeApplication& h) { h.properties->fail("Item", "Property not found: MagnifyStep"); },
         press(0), "Run method Property not found: MagnifyStep", 0},
        {"factor not a number", [](FakeApplication& h) { h.factor = u"wide"; }, press(0),
         "Run method Type mismatch", 0},
        // Hidden without a preset pressed, the tag still holds the folder.
        {"no preset chosen", [](FakeApplication&) {}, [](Form1& form) { form.hide(); },
         "Run method Type mismatch", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresetFolder f;
        // Each case gets a host of its own, so a broken handler does not carry over and the log
        // holds only that case's calls.
        FakeApplication h(f.path());
        c.breakHost(h);
        StepTool tool;
        platform::MessageCapture capture;
        platform::ModalCapture modal([&](QWidget& window) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            c.choose(static_cast<Form1&>(window));
        });
        EXPECT_EQ(call(tool, "Run", {h.tool}), Variant(false));
        EXPECT_EQ(modal.count(), c.shown);
        // One failure means one box, along with the False result: the error is reported to the
        // user and not thrown to the host.
        ASSERT_EQ(capture.boxes().size(), 1u);
        EXPECT_EQ(capture.boxes()[0].text.toStdString(), c.message);
        EXPECT_EQ(capture.boxes()[0].caption, "MagnifyStep");
        EXPECT_EQ(capture.boxes()[0].icon, platform::Icon::None);
        // Scans the calls for assignments instead of comparing values, so even writing back an
        // equal factor would fail.
        for (const testsupport::Call& logged : h.fake.log().calls())
            EXPECT_NE(logged.kind, CallKind::Put) << "nothing assigned: " << logged.text();
        // The last case leaves its picker loaded; unloading here lets each case start without one.
        UnloadPicker();
    }
}

TEST_F(StepToolRunTest, AFailedRunLeavesThePickerLoadedForTheNextRun) {
    // Fails at the very last step, when the preset is already chosen and the picker hidden, so
    // what remains loaded is a picker that was really used.
    host.properties->onPut("Item", [](std::span<Variant>) {
        throw automation::Error(5, "The host refuses that zoom factor");
    });
    StepTool tool;
    EXPECT_EQ(run(tool,
                  [](Form1& form) {
                      // Widens the picker to configuration mode, a state the next run can
                      // recognise. A newly loaded picker would be collapsed instead.
                      QTest::mouseDClick(form.Label2, Qt::LeftButton);
                      QTest::mouseClick(form.cmd[0], Qt::LeftButton);
                  }),
              Variant(false));
    EXPECT_EQ(messages.texts(),
              std::vector<QString>{"Run method The host refuses that zoom factor"});
    // Asserted, not just expected, because the next run is meaningful only with the old picker
    // still there.
    ASSERT_TRUE(PickerLoaded());

    // The same picker again, still configuring: its Load did not run a second time.
    host.properties->onPut("Item", [this](std::span<Variant> a) { host.factor = a.back(); });
    double width = 0;
    EXPECT_EQ(run(tool,
                  [&](Form1& form) {
                      width = platform::windowWidthTwips(form);
                      QTest::mouseClick(form.cmd[0], Qt::LeftButton);
                  }),
              Variant(true));
    // 3420 twips is the configuration width, so this is the picker from the failed run. The
    // success that follows unloads it.
    EXPECT_EQ(width, 3420);
    EXPECT_FALSE(PickerLoaded());

    // After a successful run the next one starts from a fresh, collapsed picker.
    EXPECT_EQ(run(tool,
                  [&](Form1& form) {
                      width = platform::windowWidthTwips(form);
                      QTest::mouseClick(form.cmd[0], Qt::LeftButton);
                  }),
              Variant(true));
    // 735 twips is the collapsed width, so the picker was loaded anew and the configuration state
    // went with the old one.
    EXPECT_EQ(width, 735);
}

}  // namespace
}  // namespace magnifystep
