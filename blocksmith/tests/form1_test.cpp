// Make Block against the scripted fake host, clicked with real input events.

#include "form1.h"

#include <gtest/gtest.h>

#include <QTest>

#include "platform/messagebox.h"
#include "platform/twips.h"
#include "platform/windowhelpers.h"
#include "testsupport/fakehost.h"

namespace blocksmith {
namespace {

using automation::Variant;
using testsupport::FakeObject;

// A running host with an active drawing holding the named blocks. Blocks.Add appends to them.
struct FakeRunningHost {
    // Has to stay the first member: the initialisers below call it, and members are initialised in
    // the order they are declared.
    testsupport::FakeHost fake;
    std::shared_ptr<FakeObject> app = fake.object("Application");
    std::shared_ptr<FakeObject> drawing = fake.object("Drawing");
    std::shared_ptr<FakeObject> graphics = fake.object("Graphics");
    std::shared_ptr<FakeObject> group = fake.object("Group");
    std::shared_ptr<FakeObject> groupGraphics = fake.object("GroupGraphics");
    std::shared_ptr<FakeObject> shape = fake.object("Shape");
    std::shared_ptr<FakeObject> vertices = fake.object("Vertices");
    std::shared_ptr<FakeObject> blocks = fake.object("Blocks");
    std::shared_ptr<FakeObject> newBlock = fake.object("NewBlock");
    std::shared_ptr<FakeObject> blockGraphics = fake.object("BlockGraphics");
    std::shared_ptr<FakeObject> blockGraphic = fake.object("BlockGraphic");
    std::shared_ptr<FakeObject> properties = fake.object("Properties");
    // The contents of the fake Blocks collection. The Count and Item handlers read it at call
    // time, so a block added by one click is seen by the next.
    std::vector<std::shared_ptr<FakeObject>> existing;
    // The names asked for through attach(), one entry per attempt. They are kept apart because the
    // look-up is not a call on a fake object and so does not appear in the log.
    std::vector<std::string> attaches;

    // Links the fakes into the object tree that MakeBlock walks, from Application down to
    // Properties. The handlers capture this, so the struct must stay at its address for as long as
    // they can be called.
    explicit FakeRunningHost(std::vector<std::u16string> blockNames = {}) {
        for (const std::u16string& name : blockNames) addBlock(name);
        app->returns("ActiveDrawing", drawing);
        drawing->returns("Graphics", graphics).returns("Blocks", blocks);
        graphics->returns("Add", group);
        group->returns("Graphics", groupGraphics);
        groupGraphics->returns("Add", shape);
        shape->returns("Vertices", vertices).returns("Update", Variant());
        // A handler rather than a fixed return value, so that each of the five calls per star gets
        // a new Vertex object.
        vertices->on("Add", [this](auto) { return Variant(fake.object("Vertex")); });
        blocks->on("Count", [this](auto) { return Variant(std::int32_t(existing.size())); });
        // The index arrives as an I4, counted from 0. With two blocks, 0 and 1 are valid, and at()
        // throws for anything beyond instead of reading past the end.
        blocks->on("Item", [this](std::span<Variant> a) {
            return Variant(existing.at(static_cast<std::size_t>(a[0].toI4())));
        });
        // Records the name so that a later duplicate check finds it, but hands back newBlock. The
        // log can thus tell calls on the block just made ("NewBlock.") from the names read during
        // the check ("Block.").
        blocks->on("Add", [this](std::span<Variant> a) {
            addBlock(*a[0].ifString());
            return Variant(newBlock);
        });
        newBlock->returns("Graphics", blockGraphics);
        blockGraphics->returns("Item", blockGraphic);
        blockGraphic->returns("Properties", properties);
        properties->on("Add", [this](auto) { return Variant(fake.object("Property")); });
    }

    // The log keeps the objects passed as arguments, and they keep the log.
    ~FakeRunningHost() { fake.log().clear(); }

    // Each fake is labelled "Block" in the log whatever its name, so count("Block.Name") gives the
    // number of names read across all of them.
    void addBlock(const std::u16string& name) {
        auto block = fake.object("Block");
        block->returns("Name", name);
        existing.push_back(block);
    }

    // The returned function refers to this struct, so the host has to outlive the form that holds
    // it. The tests ensure that by declaring the host before the form.
    AttachFunction attach() {
        return [this](std::string_view name) -> automation::ObjectRef {
            attaches.emplace_back(name);
            return app;
        };
    }

    // Takes the object's label and the member together: "Graphics.Add" counts groups added to the
    // drawing and leaves out "GroupGraphics.Add".
    std::size_t count(std::string_view member) { return fake.log().linesOf(member).size(); }
};

// The events are delivered before mouseClick returns, so the whole of MakeBlock has run by then
// and the log can be read at once.
void click(Form1& form) {
    QTest::mouseClick(form.Command1, Qt::LeftButton);
}

// The calls of one click up to the duplicate check, with the exact argument types.
const std::vector<std::string> kStarCalls{
    "Application.ActiveDrawing",
    "Drawing.Graphics",
    "Graphics.Add()",
    "Group.Graphics",
    "GroupGraphics.Add()",
    "Shape.Vertices",
    "Vertices.Add(R8(2.35), R8(4.8), I2(0))",
    "Shape.Vertices",
    "Vertices.Add(R8(4.25), I2(0), I2(0))",
    "Shape.Vertices",
    "Vertices.Add(I2(0), I2(3), I2(0))",
    "Shape.Vertices",
    "Vertices.Add(R8(4.75), I2(3), I2(0))",
    "Shape.Vertices",
    "Vertices.Add(I2(1), I2(0), I2(0))",
    "Shape.Update()",
};

// Both captures are in place before a form exists and last for the whole test, so message boxes
// and exit requests are recorded for checking.
class Form1Test : public ::testing::Test {
  protected:
    platform::MessageCapture messages;
    platform::ExitCapture exits;
};

TEST_F(Form1Test, WindowControlsAndFocusOrder) {
    FakeRunningHost host;
    Form1 form(host.attach());
    form.show();
    // Without an active window QApplication::focusWidget() would not report the button, so the
    // focus check below depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(form.windowTitle(), "Form1");
    EXPECT_EQ(form.size(), QSize(platform::twipsToPixelsX(4140), platform::twipsToPixelsY(5460)));
    struct Placement {
        const QWidget* control;
        platform::TwipsRect twips;
        QString text;
    };
    const Placement placements[] = {
        {form.Label1,
         {360, 120, 3495, 735},
         "Quillex must be running with an active drawing before using this application."},
        {form.Label2, {360, 1080, 3255, 375}, "Block Name:"},
        {form.txtBlockName, {360, 1440, 3255, 495}, "MyBlock"},
        {form.Label3, {360, 2400, 3255, 375}, "Custom Property Name:"},
        {form.txtPropName, {360, 2760, 3255, 495}, "MyProperty"},
        {form.Label4, {360, 3600, 3255, 375}, "Custom Property Value:"},
        {form.txtPropValue, {360, 3960, 3255, 495}, "1500"},
        {form.Command1, {1320, 4800, 1215, 495}, "Make Block"},
    };
    // Reading "text" as a Qt property works for labels, line edits and the button alike, with no
    // cast to each class.
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.control->objectName().toStdString());
        const QRect expected = platform::toPixels(p.twips);
        EXPECT_EQ(p.control->geometry(), expected);
        EXPECT_EQ(p.control->property("text").toString(), p.text);
    }
    EXPECT_EQ(QApplication::focusWidget(), form.Command1);
    const std::vector<QWidget*> expected{form.Command1, form.txtBlockName, form.txtPropName,
                                         form.txtPropValue};
    // The focus chain is a ring that also holds widgets Tab skips, such as the labels. The walk
    // starts after the button, ends on coming back to it and keeps those that accept Tab focus.
    std::vector<QWidget*> order{form.Command1};
    for (QWidget* w = form.Command1->nextInFocusChain(); w != form.Command1;
         w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) order.push_back(w);
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(host.fake.log().calls().empty()) << "nothing happens before a click";
}

// Neither existing name matches, so the check reads both, and Drawing.Blocks then appears a second
// time for the Add. Indexes of the loop over the blocks are I4, while the explicit first graphic
// is asked for as I2(0).
TEST_F(Form1Test, MakeBlockCallsTheHostInOrderWithTheExactTypes) {
    FakeRunningHost host({u"Other", u"Another"});
    Form1 form(host.attach());
    form.show();
    click(form);

    std::vector<std::string> expected = kStarCalls;
    expected.insert(expected.end(), {
                                        "Drawing.Blocks",
                                        "Blocks.Count",
                                        "Blocks.Item[I4(0)]",
                                        "Block.Name",
                                        "Blocks.Item[I4(1)]",
                                        "Block.Name",
                                        "Drawing.Blocks",
                                        "Blocks.Add(String(\"MyBlock\"), Object(Group))",
                                        "NewBlock.Graphics",
                                        "BlockGraphics.Item[I2(0)]",
                                        "BlockGraphic.Properties",
                                        "Properties.Add(String(\"MyProperty\"), String(\"1500\"))",
                                    });
    EXPECT_EQ(host.fake.log().lines(), expected);
    EXPECT_EQ(host.attaches, std::vector<std::string>{"Quillex.Application"});
    EXPECT_TRUE(messages.boxes().empty());
    EXPECT_TRUE(exits.statuses().empty());
    EXPECT_EQ(form.txtBlockName->text(), "MyBlock") << "the texts stay";
}

TEST_F(Form1Test, DuplicateCheckComparesNamesExactly) {
    struct Case {
        const char* name;
        std::vector<std::u16string> existing;
        QString typed;
        bool duplicate;
        // How many names the check reads before it ends. For A, MyBlock, MyBlock it is 2, as the
        // search stops at the first match; without a match it is the number of blocks.
        std::size_t namesRead;
    };
    const Case cases[] = {
        {"no blocks", {}, "MyBlock", false, 0},
        {"same name", {u"A", u"MyBlock", u"MyBlock"}, "MyBlock", true, 2},
        {"other case", {u"MyBlock"}, "myblock", false, 1},
        {"trailing blank", {u"MyBlock"}, "MyBlock ", false, 1},
        {"empty name, none empty", {u"MyBlock"}, "", false, 1},
        {"empty name, one empty", {u"MyBlock", u""}, "", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's capture lasts through the whole loop, so the box of an earlier case has to
        // be dropped before the next one is compared.
        messages.clear();
        FakeRunningHost host(c.existing);
        Form1 form(host.attach());
        form.txtBlockName->setText(c.typed);
        form.show();
        click(form);

        EXPECT_EQ(host.count("Block.Name"), c.namesRead);
        if (c.duplicate) {
            const platform::MessageRecord expected{"Block with that name already exists",
                                                   "Blocksmith", platform::Icon::None,
                                                   platform::Buttons::OK};
            EXPECT_EQ(messages.boxes(), std::vector<platform::MessageRecord>{expected});
            EXPECT_EQ(host.count("Blocks.Add"), 0u);
            EXPECT_EQ(host.count("Properties.Add"), 0u);
            // The group and its star stay.
            EXPECT_EQ(host.count("Graphics.Add"), 1u);
            EXPECT_EQ(host.count("Shape.Update"), 1u);
        } else {
            EXPECT_TRUE(messages.boxes().empty());
            const std::vector<std::string> expected{"Blocks.Add(String(\"" + c.typed.toStdString() +
                                                    "\"), Object(Group))"};
            EXPECT_EQ(host.fake.log().linesOf("Blocks.Add"), expected);
        }
        EXPECT_TRUE(exits.statuses().empty());
    }
}

// The first click's Blocks.Add puts MyBlock in the fake's list, which is how the second finds the
// name taken. Both clicks draw before they check, hence 2 groups and 2 x 5 = 10 vertices but one
// block.
TEST_F(Form1Test, ASecondClickWithTheSameNameAddsAnotherStarButNoBlock) {
    FakeRunningHost host;
    Form1 form(host.attach());
    form.show();
    click(form);
    click(form);
    EXPECT_EQ(host.attaches.size(), 2u) << "attaches again on each click";
    EXPECT_EQ(host.count("Graphics.Add"), 2u);
    EXPECT_EQ(host.count("Vertices.Add"), 10u);
    EXPECT_EQ(host.count("Blocks.Add"), 1u);
    EXPECT_EQ(messages.texts(), std::vector<QString>{"Block with that name already exists"});
}

// Neither the blanks around the name nor a value that is no number changes what is sent: both
// reach the host as the strings typed.
TEST_F(Form1Test, TheValueIsStoredAsTypedText) {
    FakeRunningHost host;
    Form1 form(host.attach());
    form.txtPropName->setText(" Size ");
    form.txtPropValue->setText("fifteen hundred");
    form.show();
    click(form);
    EXPECT_EQ(host.fake.log().linesOf("Properties.Add"),
              std::vector<std::string>{
                  "Properties.Add(String(\" Size \"), String(\"fifteen hundred\"))"});
}

// Counts attaches rather than blocks, because the second key press finds the name taken and adds
// no block, yet still attaches. Return works through the auto-default setting made in the form's
// constructor.
TEST_F(Form1Test, TheKeyboardPressesTheButtonToo) {
    FakeRunningHost host;
    Form1 form(host.attach());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(form.Command1, Qt::Key_Space);
    QTest::keyClick(form.Command1, Qt::Key_Return);
    EXPECT_EQ(host.attaches.size(), 2u);
}

TEST_F(Form1Test, AnyOtherFailureGoesToTheUnhandledErrorReport) {
    struct Case {
        const char* name;
        std::function<void(FakeRunningHost&)> breakHost;  // none: no host is running
        QString reportStart;
        std::vector<std::string> callsBefore;  // the host's log up to the failed call
    };
    // The fake host starts without blocks, so Count is followed by no Item or Name call and the
    // refused Add comes straight after the second Drawing.Blocks.
    std::vector<std::string> starThenBlocks = kStarCalls;
    starThenBlocks.insert(starThenBlocks.end(), {"Drawing.Blocks", "Blocks.Count", "Drawing.Blocks",
                                                 "Blocks.Add(String(\"MyBlock\"), Object(Group))"});
    // The cases fail at successively later points: at the attach, with an empty log; after
    // ActiveDrawing returns an empty reference, before any further call is logged; and at
    // Blocks.Add, when the star is already drawn.
    const Case cases[] = {
        {"no host running", {}, "Run-time error '462':\n\n", {}},
        {"no active drawing",
         [](FakeRunningHost& h) { h.app->returns("ActiveDrawing", automation::ObjectRef{}); },
         "Run-time error '91':\n\n",
         {"Application.ActiveDrawing"}},
        // The group and its star stay in the drawing.
        {"block refused",
         [](FakeRunningHost& h) { h.blocks->fail("Add", "Blocks.Add: name not accepted", 5); },
         "Run-time error '5':\n\nBlocks.Add: name not accepted", starThenBlocks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // A new capture for each case, so the statuses compared below hold just this case's exit
        // request.
        platform::ExitCapture exit;
        FakeRunningHost host;
        AttachFunction attach = host.attach();
        // An empty breakHost means the look-up itself throws. The fake host still exists then, but
        // nothing is called on it, which the empty callsBefore confirms.
        if (c.breakHost)
            c.breakHost(host);
        else
            attach = [](std::string_view name) -> automation::ObjectRef {
                throw automation::Error::notRunning(name);
            };
        Form1 form(attach);
        form.show();
        click(form);

        // An ASSERT rather than an EXPECT, since the lines below index the first box and must not
        // run when there is none.
        ASSERT_EQ(messages.boxes().size(), 1u);
        EXPECT_EQ(messages.boxes()[0].caption, "Blocksmith");
        EXPECT_TRUE(messages.boxes()[0].text.startsWith(c.reportStart))
            << messages.boxes()[0].text.toStdString();
        EXPECT_EQ(exit.statuses(), std::vector<int>{1});
        EXPECT_EQ(host.fake.log().lines(), c.callsBefore);
    }
}

}  // namespace
}  // namespace blocksmith
