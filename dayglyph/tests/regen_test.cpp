// The contract member Regen against the scripted fake host: its exact calls, the date texts,
// and every failure path, which must all end with exactly one unlock.

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include "call.h"
#include "platform/locale.h"
#include "testsupport/fakehost.h"
#include "today.h"

namespace dayglyph::test {
namespace {

using testsupport::FakeHost;
using testsupport::FakeObject;

// A date graphic of the fake host: one vertex at (2.5, -1), properties by key, children that
// accept Clear and AddText.
struct DateGraphic {
    // The fake host comes first because members are initialised in declaration order and each
    // object below is made by it.
    FakeHost fake;
    std::shared_ptr<FakeObject> graphic = fake.object("Graphic");
    std::shared_ptr<FakeObject> children = fake.object("Graphics");
    std::shared_ptr<FakeObject> vertices = fake.object("Vertices");
    std::shared_ptr<FakeObject> vertex = fake.object("Vertex");
    std::shared_ptr<FakeObject> properties = fake.object("Properties");
    std::shared_ptr<FakeObject> textHeight = fake.object("Property");
    std::shared_ptr<FakeObject> coordType = fake.object("Property");
    std::shared_ptr<FakeObject> text = fake.object("Text");

    // The defaults match those of fullRebuild: style 0 gives "5/30/2002" on the fixture's date,
    // and the height is 0.3. A test can script a member again afterwards to override what is set
    // here.
    explicit DateGraphic(Variant style = i4(0), Variant height = Variant(0.3)) {
        graphic->returns("LockRegen", i4(0))
            .returns("UnlockRegen", Variant())
            .returns("Graphics", Variant(children))
            .returns("Vertices", Variant(vertices))
            .returns("Properties", Variant(properties));
        children->returns("Clear", Variant()).returns("AddText", Variant(text));
        vertices->returns("Item", Variant(vertex));
        // The Z of 7 is a decoy. The expected AddText call has R8(0) as its third coordinate and
        // the expected log has no Vertex.Z, so a rebuild that read Z would fail the comparison.
        vertex->returns("X", Variant(2.5)).returns("Y", Variant(-1.0)).returns("Z", Variant(7.0));
        // The handler captures this, so a DateGraphic must stay where it was built; a copy's
        // handler would still use the first object's members. Both properties log as "Property",
        // and only the Properties.Item line before each Value read tells them apart.
        properties->on("Item", [this](std::span<Variant> a) {
            if (a[0] == Variant(u"TextHeight")) return Variant(textHeight);
            if (a[0] == Variant(u"CoordType")) return Variant(coordType);
            throw automation::Error(1000, "Property not found: " + a[0].toUtf8());
        });
        textHeight->returns("Value", std::move(height));
        coordType->returns("Value", std::move(style));
        text->onPut("Cosmetic", [](auto) {});
    }

    Outcome regen() {
        Regen r;
        return call(r, "Regen", {Variant(graphic)});
    }
    std::vector<std::string> log() { return fake.log().lines(); }
};

// The calls of a full rebuild whose text child gets `text`.
std::vector<std::string> fullRebuild(const std::string& text, const std::string& height = "0.3") {
    // The order is part of the check, since the tests compare the whole list. The vertex is
    // fetched once for X and again for Y, and the properties are fetched anew for each value. The
    // text goes between the quotes as it is, and the height must be written as the log prints a
    // double, so 2.0 is "2".
    return {
        "Graphic.LockRegen()",
        "Graphic.Graphics",
        "Graphics.Clear(I4(128))",
        "Graphic.Vertices",
        "Vertices.Item[I2(0)]",
        "Vertex.X",
        "Vertices.Item[I2(0)]",
        "Vertex.Y",
        "Graphic.Properties",
        "Properties.Item[String(\"TextHeight\")]",
        "Property.Value[I4(0)]",
        "Graphic.Properties",
        "Properties.Item[String(\"CoordType\")]",
        "Property.Value[I4(0)]",
        "Graphic.Graphics",
        "Graphics.AddText(String(\"" + text + "\"), R8(2.5), R8(-1), R8(0), R8(" + height +
            "), R8(0))",
        "Text.Cosmetic = Boolean(True)",
        "Graphic.UnlockRegen()",
    };
}

// The calls of a rebuild that fails at the call `lastCall` lines in, then unlocks.
std::vector<std::string> failedRebuild(std::size_t lastCall) {
    std::vector<std::string> lines = fullRebuild("5/30/2002");
    lines.resize(lastCall);
    lines.push_back("Graphic.UnlockRegen()");
    return lines;
}

// The user locale and today's date are set through free functions and outlast a single test, so
// they are fixed before each test and reset after it. Expected texts without a date of their own
// rely on May 30, 2002 and US English.
class RegenTest : public testing::Test {
  protected:
    void SetUp() override {
        platform::setUserLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        setTodayForTesting(QDate(2002, 5, 30));
    }
    void TearDown() override {
        setTodayForTesting(std::nullopt);
        platform::setUserLocale(QLocale::system());
    }
};

TEST_F(RegenTest, StyleValueSelectsTheDateText) {
    struct Case {
        Variant style;
        std::string text;
    };
    // The style is converted to an integer before it selects a text. An empty Variant becomes 0
    // and the string "1" becomes 1. True becomes -1, not 1, so it matches no style and gives the
    // empty text instead of "May 30, 2002".
    const Case cases[] = {
        {i2(0), "5/30/2002"},
        {i4(1), "May 30, 2002"},
        {i2(2), "30-05-2002"},
        // No style: the old children still go and one empty text replaces them.
        {i2(3), ""},
        {i4(-1), ""},
        {Variant(), "5/30/2002"},
        // Halves round to even.
        {Variant(1.5), "30-05-2002"},
        {Variant(2.5), "30-05-2002"},
        {Variant(0.5), "5/30/2002"},
        {Variant(u"1"), "May 30, 2002"},
        {Variant(true), ""},
    };
    for (const Case& c : cases) {
        // A new graphic for each case gives it a new host, so its log holds the calls of one
        // rebuild only.
        DateGraphic g(c.style);
        EXPECT_EQ(g.regen().result, Variant()) << automation::describe(c.style);
        EXPECT_EQ(g.log(), fullRebuild(c.text)) << automation::describe(c.style);
    }
}

TEST_F(RegenTest, DateTextsUnderTheUsersSettings) {
    struct Case {
        QLocale locale;
        QDate date;
        int style;
        std::string text;
    };
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // The style fixes the order of day, month and year, while the locale supplies the separator
    // and the month name. German therefore still puts the month first in "5.30.2002" and turns
    // "May" into "Mai".
    const Case cases[] = {
        {us, QDate(2002, 6, 5), 0, "6/5/2002"},
        {us, QDate(2002, 6, 5), 1, "Jun 5, 2002"},
        // The day without, the month with a leading zero.
        {us, QDate(2002, 6, 5), 2, "5-06-2002"},
        {us, QDate(2002, 12, 31), 2, "31-12-2002"},
        // The slash is the user's date separator; the hyphen stays literal.
        {german, QDate(2002, 5, 30), 0, "5.30.2002"},
        {german, QDate(2002, 5, 30), 1, "Mai 30, 2002"},
        {german, QDate(2002, 5, 30), 2, "30-05-2002"},
    };
    for (const Case& c : cases) {
        // Replaces the fixture's locale and date for this case; TearDown resets both after the
        // last one.
        platform::setUserLocale(c.locale);
        setTodayForTesting(c.date);
        DateGraphic g(i2(c.style));
        g.regen();
        EXPECT_EQ(g.log(), fullRebuild(c.text)) << c.locale.name().toStdString();
    }
}

TEST_F(RegenTest, HeightIsConvertedToADouble) {
    // The expected log shows R8 for both heights, so the string "1.25" and the 16-bit integer 2
    // must be converted before AddText rather than passed on in their own type.
    DateGraphic fromText(i2(0), Variant(u"1.25"));
    fromText.regen();
    EXPECT_EQ(fromText.log(), fullRebuild("5/30/2002", "1.25"));

    DateGraphic fromInteger(i2(0), i2(2));
    fromInteger.regen();
    EXPECT_EQ(fromInteger.log(), fullRebuild("5/30/2002", "2"));
}

// Clear is the third call and each failure here comes later, so the old children are already gone
// when the rebuild stops. The error must not reach the caller: the call returns an empty Variant,
// and the unlock is still the last line.
TEST_F(RegenTest, FailedRebuildIsDroppedAfterTheChildrenWentAway) {
    struct Case {
        std::string name;
        std::function<void(DateGraphic&)> spoil;
        std::size_t callsBeforeUnlock;
    };
    const Case cases[] = {
        {"no vertex",
         [](DateGraphic& g) { g.vertices->fail("Item", "Vertices.Item: index out of range"); }, 5},
        {"height that is no number",
         [](DateGraphic& g) { g.textHeight->returns("Value", Variant(u"tall")); }, 11},
        {"style that is Null",
         [](DateGraphic& g) { g.coordType->returns("Value", Variant::null()); }, 14},
        {"style out of 32-bit range",
         [](DateGraphic& g) { g.coordType->returns("Value", Variant(3e9)); }, 14},
        {"missing property",
         [](DateGraphic& g) { g.properties->fail("Item", "Property not found: TextHeight"); }, 10},
        {"refused text", [](DateGraphic& g) { g.children->fail("AddText", "AddText: refused"); },
         16},
        {"refused cosmetic flag",
         [](DateGraphic& g) { g.text->fail("Cosmetic", "Cosmetic: refused"); }, 17},
    };
    for (const Case& c : cases) {
        DateGraphic g;
        // Spoiling comes after the constructor's scripting, so that it replaces the answer of a
        // working graphic.
        c.spoil(g);
        EXPECT_EQ(g.regen().result, Variant()) << c.name;
        EXPECT_EQ(g.log(), failedRebuild(c.callsBeforeUnlock)) << c.name;
    }
}

TEST_F(RegenTest, LockedGraphicIsLeftAloneAndStillUnlockedOnce) {
    DateGraphic g;
    // A nonzero answer means the graphic is locked already. Nothing may be read or cleared then,
    // yet the unlock must still balance the LockRegen call that was made.
    g.graphic->returns("LockRegen", i4(1));
    EXPECT_EQ(g.regen().result, Variant());
    EXPECT_EQ(g.log(), (std::vector<std::string>{"Graphic.LockRegen()", "Graphic.UnlockRegen()"}));
}

TEST_F(RegenTest, FailingLockCountsAsUnlocked) {
    DateGraphic g;
    // An error from LockRegen is handled like the answer 0, so the log equals that of an ordinary
    // rebuild, with the failed call as its first line.
    g.graphic->fail("LockRegen", "LockRegen failed");
    EXPECT_EQ(g.regen().result, Variant());
    EXPECT_EQ(g.log(), fullRebuild("5/30/2002"));
}

TEST_F(RegenTest, FailingUnlockGoesBackToTheHostAfterOneAttempt) {
    // Both paths to the unlock are tried. When the rebuild fails too, its own error is dropped and
    // the caller still gets the unlock's error, number 77.
    for (const bool rebuildFails : {false, true}) {
        DateGraphic g;
        g.graphic->fail("UnlockRegen", "UnlockRegen: not locked", 77);
        if (rebuildFails) g.vertices->fail("Item", "Vertices.Item: index out of range");
        try {
            g.regen();
            // Reached only if regen() returned without throwing.
            ADD_FAILURE() << "the unlock's failure was swallowed";
        } catch (const automation::Error& e) {
            EXPECT_EQ(e.number(), 77);
            EXPECT_EQ(e.description(), "UnlockRegen: not locked");
        }
        // A second line here would mean that the unlock was tried again while its error was being
        // handled.
        EXPECT_EQ(g.fake.log().linesOf("UnlockRegen").size(), 1u) << rebuildFails;
    }
}

TEST_F(RegenTest, ArgumentThatIsNoGraphicFailsTheCall) {
    FakeHost fake;
    auto stranger = fake.object("Vertex");
    // An object of another class, a number and an empty Variant must each raise an error to the
    // caller, in contrast to failures inside a rebuild, which are dropped.
    for (const Variant& arg : {Variant(stranger), Variant(i4(5)), Variant()}) {
        Regen r;
        EXPECT_THROW(call(r, "Regen", {arg}), automation::Error) << automation::describe(arg);
    }
}

}  // namespace
}  // namespace dayglyph::test
