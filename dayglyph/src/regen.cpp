/*
 * Answers the host's regen-method contract by name: one constant table binds every member name to
 * a method of the stateless `Regen`, and `members` hands that table to the dispatch base. The
 * methods here describe the two graphic properties with their defaults and enumeration, prepare a
 * new graphic, and give fixed answers to the change notifications. Results travel back through the
 * out parameters and the returned Variant. The property names announced here are the keys that the
 * page and the rebuild later read, so they must stay the same in all three places.
 */
#include "regen.h"

#include <cstdint>
#include <memory>
#include <new>

#include "automation/error.h"
#include "hostrefs/objects.h"
#include "params.h"

namespace dayglyph {

using automation::Args;
using automation::Array;
using automation::Variant;

namespace {

using Row = automation::Member<Regen>;

// Contract order: the order is the interface's slot order.
constexpr Row kMembers[] = {
    {.name = "Description", .get = &Regen::Description},
    {.name = "ClassID", .get = &Regen::ClassID},
    {.name = "GetPropertyInfo", .get = &Regen::GetPropertyInfo, .minArgs = 4, .maxArgs = 4},
    {.name = "GetPageInfo", .get = &Regen::GetPageInfo, .minArgs = 3, .maxArgs = 3},
    {.name = "GetWizardInfo", .get = &Regen::GetWizardInfo, .minArgs = 1, .maxArgs = 1},
    {.name = "GetEnumNames", .get = &Regen::GetEnumNames, .minArgs = 3, .maxArgs = 3},
    {.name = "PageControls", .get = &Regen::PageControls, .minArgs = 4, .maxArgs = 4},
    {.name = "PageDone", .get = &Regen::PageDone, .minArgs = 1, .maxArgs = 2},
    {.name = "PropertyPages", .get = &Regen::PropertyPages, .minArgs = 1, .maxArgs = 2},
    {.name = "Wizard", .get = &Regen::Wizard, .minArgs = 1, .maxArgs = 2},
    {.name = "OnGeometryChanged", .get = &Regen::OnGeometryChanged, .minArgs = 4, .maxArgs = 4},
    {.name = "OnGeometryChanging", .get = &Regen::OnGeometryChanging, .minArgs = 4, .maxArgs = 4},
    {.name = "OnNewGraphic", .get = &Regen::OnNewGraphic, .minArgs = 2, .maxArgs = 2},
    {.name = "OnCopyGraphic", .get = &Regen::OnCopyGraphic, .minArgs = 2, .maxArgs = 2},
    {.name = "OnPropertyChanged", .get = &Regen::OnPropertyChanged, .minArgs = 4, .maxArgs = 4},
    {.name = "OnPropertyChanging", .get = &Regen::OnPropertyChanging, .minArgs = 4, .maxArgs = 4},
    {.name = "OnPropertyGet", .get = &Regen::OnPropertyGet, .minArgs = 2, .maxArgs = 2},
    {.name = "Regen", .get = &Regen::RegenGraphic, .minArgs = 1, .maxArgs = 1},
};

// Narrows so the Variant is built from a 16-bit integer rather than an `int`; callers pass small
// constants, so no value is lost.
constexpr std::int16_t i2(int v) {
    return static_cast<std::int16_t>(v);
}

// A one-dimensional array from index 0 whose first elements are `filled`; the rest stay Empty.
Variant vectorOf(std::int32_t count, std::initializer_list<Variant> filled) {
    // `count` must be at least the size of `filled`, as the loop writes one element per entry: 3
    // with two entries fills 0 and 1 and leaves 2 Empty.
    Array a = Array::vector(count);
    std::int32_t i = 0;
    for (const Variant& v : filled) a.at(i++) = v;
    return Variant(std::move(a));
}

}  // namespace

// The span points at a table with static storage, so it stays valid after the call.
std::span<const Row> Regen::members() {
    return kMembers;
}

automation::ObjectRef createRegen() {
    try {
        return std::make_shared<Regen>();
    } catch (const std::bad_alloc&) {
        // Only exhausted memory is translated into an automation error; anything else thrown by
        // the construction passes through unchanged.
        throw automation::Error(automation::Error::kOutOfMemory, "Out of memory", "Regen");
    }
}

Variant Regen::Description(Args&) {
    return Variant(u"Current Date Regen");
}

// The regen method's own identifier, not the class id `Regen` is registered under.
Variant Regen::ClassID(Args&) {
    return Variant(u"{5AE766E2-1F75-40dd-A5CB-942C8B86A2AC}");
}

// Three elements although two are filled; the result tells the host how many are.
Variant Regen::GetPropertyInfo(Args& a) {
    Variant& names = a.out(0);
    Variant& types = a.out(1);
    Variant& ids = a.out(2);
    Variant& defaults = a.out(3);
    // The four arrays run in parallel: index 0 describes CoordType (id 1, default 0) and index 1
    // TextHeight (id 2, default 0.3). A new property needs an entry in each, and a higher result.
    names = vectorOf(3, {Variant(u"CoordType"), Variant(u"TextHeight")});
    types = vectorOf(3, {Variant(i2(3)), Variant(i2(5))});
    ids = vectorOf(3, {Variant(i2(1)), Variant(i2(2))});
    defaults = vectorOf(3, {Variant(i2(0)), Variant(0.3)});
    return Variant(std::int32_t{2});
}

// The array has one Empty element while the result counts zero entries.
Variant Regen::GetWizardInfo(Args& a) {
    a.out(0) = vectorOf(1, {});
    return Variant(std::int32_t{0});
}

// Four elements although three are filled; other properties have no enumeration.
Variant Regen::GetEnumNames(Args& a) {
    const std::int32_t propId = longParam(a, 0);
    Variant& names = a.out(1);
    Variant& values = a.out(2);
    // 1 is the id that `GetPropertyInfo` gives CoordType. For another id, such as 2 for
    // TextHeight, both out parameters keep what the caller passed.
    if (propId != 1) return Variant(std::int32_t{0});
    names = vectorOf(4, {Variant(u"Dotted"), Variant(u"Stacked"), Variant(u"Cartesian")});
    // The values 0 to 2 match the option indexes of the page and the style passed to `dateText`.
    values = vectorOf(4, {Variant(i2(0)), Variant(i2(1)), Variant(i2(2))});
    return Variant(std::int32_t{3});
}

Variant Regen::Wizard(Args& a) {
    // Checked although the answer is fixed, so a missing argument still raises an error.
    requireParams(a, 1);
    return Variant(false);
}

Variant Regen::OnGeometryChanged(Args& a) {
    requireParams(a, 4);
    return {};
}

Variant Regen::OnGeometryChanging(Args& a) {
    requireParams(a, 4);
    return Variant(true);
}

Variant Regen::OnCopyGraphic(Args& a) {
    requireParams(a, 2);
    return Variant(true);
}

Variant Regen::OnPropertyChanged(Args& a) {
    requireParams(a, 4);
    return {};
}

Variant Regen::OnPropertyChanging(Args& a) {
    requireParams(a, 4);
    return Variant(true);
}

Variant Regen::OnPropertyGet(Args& a) {
    requireParams(a, 2);
    return {};
}

// A new date graphic gets its one vertex at the origin and keeps the host's editing tools
// from adding more. A failure answers False; a vertex already added stays.
Variant Regen::OnNewGraphic(Args& a) {
    // Read outside the `try`, so a parameter that does not convert fails the call itself instead
    // of answering False.
    const automation::Ref graphic = objectParam(a, 0);
    // With the flag set, the graphic is left untouched, without a vertex or LimitVertices.
    if (booleanParam(a, 1)) return Variant(true);
    try {
        const host::Graphic g(graphic);
        // The rebuild places its text at vertex 0, so the graphic needs this one before it can
        // show a date.
        g.Vertices().Add(0.0, 0.0, 0.0, false, true, true, true, false);
        g.Properties().setItem(Variant(u"LimitVertices"), Variant(true));
    } catch (...) {
        return Variant(false);
    }
    return Variant(true);
}

}  // namespace dayglyph
