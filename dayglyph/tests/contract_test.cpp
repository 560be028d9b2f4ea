// The contract members whose work is small, called by name as the host calls them.

#include <gtest/gtest.h>

#include "call.h"
#include "testsupport/fakehost.h"

namespace dayglyph::test {
namespace {

using testsupport::FakeHost;
using testsupport::FakeObject;

// The comparison covers order as well as names, so moving a row of kMembers fails here even though
// calls by name would still work.
TEST(RegenContract, MembersInContractOrder) {
    Regen regen;
    const std::vector<std::string_view> expected{
        "Description",   "ClassID",       "GetPropertyInfo",   "GetPageInfo",
        "GetWizardInfo", "GetEnumNames",  "PageControls",      "PageDone",
        "PropertyPages", "Wizard",        "OnGeometryChanged", "OnGeometryChanging",
        "OnNewGraphic",  "OnCopyGraphic", "OnPropertyChanged", "OnPropertyChanging",
        "OnPropertyGet", "Regen"};
    EXPECT_EQ(regen.memberNames(), expected);
    EXPECT_EQ(regen.typeName(), "_Regen");
}

// The second round asks the same object again, showing that a read leaves the answers unchanged.
// The lower-case "classid" also checks that member lookup ignores case.
TEST(RegenContract, DescriptionAndClassIdAreFixedReadOnlyStrings) {
    Regen regen;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(call(regen, "Description", {}, CallKind::Get).result,
                  Variant(u"Current Date Regen"));
        // The regen method's own identifier, mixed case as given, not the registered class id.
        EXPECT_EQ(call(regen, "classid", {}, CallKind::Get).result,
                  Variant(u"{5AE766E2-1F75-40dd-A5CB-942C8B86A2AC}"));
    }
    EXPECT_THROW(call(regen, "Description", {Variant(u"x")}, CallKind::Put), automation::Error);
}

// Each array has length 3 while the result is 2, so the last element must stay Empty. The arrays
// run in parallel: element 1 describes TextHeight with type 5, id 2 and default 0.3.
TEST(RegenContract, GetPropertyInfoFillsTwoOfThreeElements) {
    Regen regen;
    const Outcome o = call(regen, "GetPropertyInfo", {Variant(), Variant(), Variant(), Variant()});
    EXPECT_EQ(o.result, i4(2));
    EXPECT_EQ(o.args[0], arrayOf({Variant(u"CoordType"), Variant(u"TextHeight"), Variant()}));
    EXPECT_EQ(o.args[1], arrayOf({i2(3), i2(5), Variant()}));
    EXPECT_EQ(o.args[2], arrayOf({i2(1), i2(2), Variant()}));
    EXPECT_EQ(o.args[3], arrayOf({i2(0), Variant(0.3), Variant()}));
}

// GetPropertyInfo needs four slots and gets three. "keep" in slot 0 would be overwritten if the
// names were stored before the lack of the fourth slot was noticed.
TEST(RegenContract, MissingByReferenceSlotFailsWithoutWriting) {
    Regen regen;
    std::vector<Variant> args{Variant(u"keep"), Variant(), Variant()};
    // Invoked directly because call() takes its arguments by value; after a throw the test could
    // not see what became of them.
    EXPECT_THROW(regen.invoke("GetPropertyInfo", CallKind::Method, args), automation::Error);
    EXPECT_EQ(args[0], Variant(u"keep"));
}

// A call that does not fit a member's parameters is refused by the dispatcher with the standard
// number before the member runs; Regen's own recovery never sees it.
TEST(RegenContract, CallsWithTheWrongArgumentsAreRefusedWithTheStandardNumber) {
    FakeHost host;
    const std::shared_ptr<FakeObject> graphic = host.object("Graphic");
    struct Case {
        std::string_view member;
        std::vector<Variant> args;
        std::int32_t number;
    };
    // Regen takes exactly one argument, so none is too few and two are too many. OnNewGraphic
    // needs two, and GetWizardInfo accepts only one.
    const Case cases[] = {
        {"Regen", {}, automation::Error::kArgumentNotOptional},
        {"Regen", {Variant(graphic), Variant(graphic)}, automation::Error::kWrongArgumentCount},
        {"OnNewGraphic", {Variant(graphic)}, automation::Error::kArgumentNotOptional},
        {"GetWizardInfo", {Variant(), Variant()}, automation::Error::kWrongArgumentCount},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.member) + " with " + std::to_string(k.args.size()));
        Regen regen;
        // Caught by hand instead of with EXPECT_THROW, since the error number has to be compared
        // too. Another exception type is not caught here and fails the test.
        try {
            call(regen, k.member, k.args);
            ADD_FAILURE() << "no error";
        } catch (const automation::Error& e) {
            EXPECT_EQ(e.number(), k.number);
        }
    }
    // RegenGraphic skips most failures and goes on to UnlockRegen, so an empty log shows that its
    // body was not entered.
    EXPECT_TRUE(host.log().calls().empty()) << "no host call was made";
}

TEST(RegenContract, GetEnumNamesOnlyForTheDateStyle) {
    Regen regen;
    const Outcome style = call(regen, "GetEnumNames", {i4(1), Variant(), Variant()});
    EXPECT_EQ(style.result, i4(3));
    EXPECT_EQ(style.args[1],
              arrayOf({Variant(u"Dotted"), Variant(u"Stacked"), Variant(u"Cartesian"), Variant()}));
    EXPECT_EQ(style.args[2], arrayOf({i2(0), i2(1), i2(2), Variant()}));

    // The PropID arrives as whatever integer type the host passes.
    EXPECT_EQ(call(regen, "GetEnumNames", {i2(1), Variant(), Variant()}).result, i4(3));

    // For an id other than 1 the member returns before it assigns names or values, so the
    // placeholders "n" and 9 must come back as they went in.
    for (const Variant& other : {i4(2), i4(0), i4(-1)}) {
        const Outcome o = call(regen, "GetEnumNames", {other, Variant(u"n"), i2(9)});
        EXPECT_EQ(o.result, i4(0)) << automation::describe(other);
        EXPECT_EQ(o.args[1], Variant(u"n"));
        EXPECT_EQ(o.args[2], i2(9));
    }
}

// The count is 0, yet the slot is still replaced: the incoming "n" becomes an array with one Empty
// element.
TEST(RegenContract, NoWizards) {
    Regen regen;
    const Outcome info = call(regen, "GetWizardInfo", {Variant(u"n")});
    EXPECT_EQ(info.result, i4(0));
    EXPECT_EQ(info.args[0], arrayOf({Variant()}));
    EXPECT_EQ(call(regen, "Wizard", {Variant()}).result, Variant(false));
}

// The members ending in "Changing" and OnCopyGraphic answer True, while the others answer Empty.
// None may touch the host or its arguments.
TEST(RegenContract, NotificationsDoNothing) {
    struct Case {
        std::string_view member;
        std::size_t argCount;
        Variant result;
    };
    const Case cases[] = {
        {"OnGeometryChanged", 4, Variant()}, {"OnGeometryChanging", 4, Variant(true)},
        {"OnPropertyChanged", 4, Variant()}, {"OnPropertyChanging", 4, Variant(true)},
        {"OnPropertyGet", 2, Variant()},     {"OnCopyGraphic", 2, Variant(true)},
    };
    FakeHost fake;
    auto graphic = fake.object("Graphic");
    for (const Case& c : cases) {
        Regen regen;
        std::vector<Variant> args{Variant(graphic), i4(1), Variant(u"old"), Variant(2.5)};
        // Cuts the shared list to the member's own argument count: OnPropertyGet, with 2, keeps
        // only the graphic and the 1.
        args.resize(c.argCount);
        // For a copy the second argument is a graphic too, in place of the integer.
        if (c.member == "OnCopyGraphic") args[1] = Variant(graphic);
        const std::vector<Variant> before = args;
        const Outcome o = call(regen, c.member, args);
        EXPECT_EQ(o.result, c.result) << c.member;
        EXPECT_EQ(o.args, before) << c.member;
    }
    EXPECT_TRUE(fake.log().lines().empty());
}

// A fake graphic with a vertex collection and properties, sharing one call log.
struct NewGraphicHost {
    // Must stay the first member: members are initialized in declaration order, and the ones below
    // call fake.object.
    FakeHost fake;
    std::shared_ptr<FakeObject> graphic = fake.object("Graphic");
    std::shared_ptr<FakeObject> vertices = fake.object("Vertices");
    std::shared_ptr<FakeObject> vertex = fake.object("Vertex");
    std::shared_ptr<FakeObject> properties = fake.object("Properties");

    NewGraphicHost() {
        graphic->returns("Vertices", Variant(vertices)).returns("Properties", Variant(properties));
        vertices->returns("Add", Variant(vertex));
        // Accepts the put of LimitVertices and does nothing with it; the log is what the tests
        // look at.
        properties->onPut("Item", [](auto) {});
    }
};

TEST(RegenContract, OnNewGraphicAddsTheFirstVertexAndLimitsVertices) {
    NewGraphicHost h;
    Regen regen;
    EXPECT_EQ(call(regen, "OnNewGraphic", {Variant(h.graphic), Variant(false)}).result,
              Variant(true));
    // The log keeps call order, so this also pins that the vertex is added before LimitVertices is
    // set. The coordinates must arrive as doubles and the flags as Booleans.
    const std::vector<std::string> expected{
        "Graphic.Vertices",
        "Vertices.Add(R8(0), R8(0), R8(0), Boolean(False), Boolean(True), Boolean(True), "
        "Boolean(True), Boolean(False))",
        "Graphic.Properties",
        "Properties.Item[String(\"LimitVertices\")] = Boolean(True)",
    };
    EXPECT_EQ(h.fake.log().lines(), expected);
}

TEST(RegenContract, OnNewGraphicForACopyDoesNothing) {
    NewGraphicHost h;
    Regen regen;
    // Any nonzero value counts as True.
    for (const Variant& copy : {Variant(true), i4(1)}) {
        EXPECT_EQ(call(regen, "OnNewGraphic", {Variant(h.graphic), copy}).result, Variant(true));
    }
    // The copy flag is tested before the graphic is used, so not even Vertices is fetched.
    EXPECT_TRUE(h.fake.log().lines().empty());
}

// Fails each of the two host steps in turn, since what remains in the graphic depends on which one
// failed.
TEST(RegenContract, OnNewGraphicFailuresAnswerFalseAndUndoNothing) {
    {
        NewGraphicHost h;
        h.vertices->fail("Add", "Vertices.Add: the graphic takes no vertices");
        Regen regen;
        EXPECT_EQ(call(regen, "OnNewGraphic", {Variant(h.graphic), Variant(false)}).result,
                  Variant(false));
        // The failed Add leaves the try block at once, so LimitVertices is not attempted.
        EXPECT_TRUE(h.fake.log().linesOf("Properties.Item").empty());
    }
    {
        NewGraphicHost h;
        h.properties->fail("Item", "Property not found: LimitVertices");
        Regen regen;
        EXPECT_EQ(call(regen, "OnNewGraphic", {Variant(h.graphic), Variant(false)}).result,
                  Variant(false));
        // The vertex was added before the property failed, and the one logged Add stands with
        // False as the answer.
        EXPECT_EQ(h.fake.log().linesOf("Vertices.Add").size(), 1u);
    }
}

// The name comes from the title of a real window that GetPageInfo creates and discards, so this
// test needs a QApplication and must run on its thread. Otherwise the call raises an error.
TEST(RegenContract, GetPageInfoNamesOnePage) {
    Regen regen;
    FakeHost fake;
    const Outcome o =
        call(regen, "GetPageInfo", {Variant(fake.object("Graphic")), i4(0), Variant()});
    EXPECT_EQ(o.result, i4(1));
    // The member writes this value as 0x21, which is 2 * 16 + 1 = 33.
    EXPECT_EQ(o.args[1], i4(33));
    // The array has two elements for one page, so the second stays Empty.
    EXPECT_EQ(o.args[2], arrayOf({Variant(u"Date Format"), Variant()}));
    EXPECT_TRUE(fake.log().lines().empty());
}

}  // namespace
}  // namespace dayglyph::test
