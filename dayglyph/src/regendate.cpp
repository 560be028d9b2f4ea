// The contract member `Regen`: rebuilds a date graphic as one text showing today's date.

#include <cstdint>

#include "datestyle.h"
#include "graphicprops.h"
#include "hostrefs/objects.h"
#include "platform/windowhelpers.h"
#include "regen.h"
#include "today.h"

namespace dayglyph {

using automation::Variant;

namespace {

// Clears the children and adds the date text at the first vertex. Throws on the first failure.
void rebuild(const host::Graphic& g) {
    g.Graphics().Clear(std::int32_t{128});

    const host::Vertices vertices = g.Vertices();
    const double x = vertices.Item(Variant(std::int16_t{0})).X();
    const double y = vertices.Item(Variant(std::int16_t{0})).Y();
    const double height = propertyValue(g, u"TextHeight").toR8();
    const std::int32_t style = propertyValue(g, u"CoordType").toI4();

    // A value that is no style still gets its (empty) text, so the old date goes away.
    const std::u16string text = dateText(style, today());
    const host::Graphic t = g.Graphics().AddText(Variant(text), x, y, 0.0, height, 0.0);
    t.setCosmetic(true);
}

}  // namespace

// The result is Empty on every path that returns. A failed rebuild is dropped without a
// message; the graphic then shows no date until a rebuild succeeds. The one unlock pairs the
// lock on every path, and its own failure goes back to the host.
Variant Regen::RegenGraphic(automation::Args& a) {
    host::Graphic g;
    platform::skipOnFailure([&] { g = host::Graphic(automation::Ref(a[0])); });
    std::int32_t locked = 0;
    platform::skipOnFailure([&] { locked = g.LockRegen(); });

    if (locked == 0) platform::skipOnFailure([&] { rebuild(g); });

    g.UnlockRegen();
    return {};
}

}  // namespace dayglyph
