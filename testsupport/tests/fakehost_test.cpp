/*
 * Drives scripted fake objects through the typed host references, then checks the values that come
 * back and the lines the shared log holds.
 */
#include "testsupport/fakehost.h"

#include <gtest/gtest.h>

#include "hostrefs/objects.h"

using namespace testsupport;

namespace {

// The typed references speak the fake host's log format; this pins both, since every
// deliverable's call-order test reads these lines.
TEST(FakeHost, TypedReferencesProduceTheLoggedCalls) {
    FakeHost fake;
    auto view = fake.object("View");
    auto props = fake.object("Properties");
    auto prop = fake.object("Property");
    view->property("SpaceMode", Variant(std::int16_t(0)))
        .on("Refresh", [](auto) { return Variant(); })
        .on("ScreenToView", [](std::span<Variant> a) {
            // The results go back through the last two arguments, which become the returned point:
            // 10 and 20 give (5, 10).
            a[2] = a[0].toR8() / 2;
            a[3] = a[1].toR8() / 2;
            return Variant();
        });
    // Answers with an object whatever the index, so the chained Value() call below lands on
    // `prop`.
    props->on("Item", [prop](auto) { return Variant(prop); });
    prop->returns("Value", Variant(5.0));

    host::View v(view);
    v.setSpaceMode(std::int16_t(1));
    v.Refresh();
    const host::Point2 p = v.ScreenToView(10, 20);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 10);
    EXPECT_EQ(host::Properties(props).Item(u"Aperture").Value().toR8(), 5.0);
    // Reads the stored value directly, which adds no line to the log.
    EXPECT_EQ(view->value("SpaceMode"), Variant(std::int16_t(1)));

    // The log keeps arguments as passed in, so ScreenToView shows zeros where the handler later
    // wrote 5 and 10. Value shows an I2(0) that the typed reference supplies itself.
    const std::vector<std::string> expected{
        "View.SpaceMode = I2(1)",
        "View.Refresh()",
        "View.ScreenToView(R8(10), R8(20), R8(0), R8(0))",
        "Properties.Item[String(\"Aperture\")]",
        "Property.Value[I2(0)]",
    };
    EXPECT_EQ(fake.log().lines(), expected);
}

TEST(FakeHost, FailingAndUnscriptedMembers) {
    FakeHost fake;
    auto drawing = fake.object("Drawing");
    drawing->fail("Close", "Close failed", 77);
    try {
        host::Drawing(drawing).Close(false);
        FAIL();
    } catch (const automation::Error& e) {
        EXPECT_EQ(e.number(), 77);
        EXPECT_EQ(e.description(), "Close failed");
    }
    // Title was never scripted, so it raises the same error type without a call to fail().
    EXPECT_THROW(host::Drawing(drawing).Title(), automation::Error);
    EXPECT_EQ(fake.log().lines().size(), 2u);  // failed calls are logged too
}

}  // namespace
