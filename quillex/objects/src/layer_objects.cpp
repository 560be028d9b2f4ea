// Layers, and the style of a graphic (its layer, colour, linetype, lineweight, visibility).

#include "classes.h"
#include "convert.h"

namespace quillex::objects {

namespace {

// A colour number as the object model gives it: 1-255, 256 by layer, 0 by block.
engine::Color colorFromNumber(const Args& a, bool layer) {
    // The value is taken from the last argument, which is where a property put carries it, so the
    // list must hold at least one argument: size() - 1 would wrap round on an empty one.
    const std::int32_t n = argInteger(a, a.size() - 1);
    // The two special numbers count only for a graphic. With layer true, 0 and 256 fall through to
    // the range check and fail, since a layer has no other layer or block to take its colour from.
    // For a graphic, 256 gives byLayer, 0 gives byBlock, 7 gives index 7 and 300 fails.
    if (!layer && n == 256) return engine::Color::byLayer();
    if (!layer && n == 0) return engine::Color::byBlock();
    if (n < 1 || n > 255)
        fail(a.where(), layer ? "a layer's colour number must be from 1 to 255"
                              : "a colour number must be from 0 (by block) to 256 (by layer)");
    return engine::Color::index(n);
}

engine::Color colorFromRgb(const Args& a) {
    const std::int32_t rgb = argInteger(a, a.size() - 1);
    // The number arrives signed, so negative values are refused here before the cast to unsigned
    // could turn them into large ones. The highest value let through is 16777215.
    if (rgb < 0 || rgb > 0xFFFFFF) fail(a.where(), "a true colour must be from 0 to &HFFFFFF");
    return engine::Color::rgb(static_cast<std::uint32_t>(rgb));
}

std::int16_t lineweightArg(const Args& a) {
    const std::int32_t w = argInteger(a, a.size() - 1);
    if (!engine::lineweight::valid(w))
        fail(a.where(),
             "a lineweight must be a standard weight in hundredths of a millimetre, or -1 (by "
             "layer), -2 (by block) or -3 (default)");
    // Narrowing to 16 bits comes only after the check has passed; the by layer, by block and
    // default weights travel as the negative numbers named in the message.
    return static_cast<std::int16_t>(w);
}

template <class T>
engine::Index entryNamed(const engine::NamedTable<T>& table, const Args& a, std::string_view what) {
    // The name is the last argument, which suits both Item, with its single argument, and a
    // property put, where the new value stands last. The caller gets a position in the table, and
    // `what` serves only the error text.
    const std::string name = argText(a, a.size() - 1);
    const engine::Index i = table.find(name);
    if (i == engine::kNone)
        fail(a.where(), "no " + std::string(what) + " is named \"" + name + "\"",
             automation::Error::kSubscriptOutOfRange);
    return i;
}

}  // namespace

// Turns argument `i` into a layer's position. The type of the argument decides how it is read: a
// string is looked up as a name even if it holds digits, so "2" means a layer called 2, while the
// number 2 means the third layer.
engine::Index layerArg(engine::Drawing& d, const Args& a, std::size_t i) {
    const engine::NamedTable<engine::Layer>& layers = d.layers();
    if (a[i].isString()) {
        const std::string name = argText(a, i);
        const engine::Index found = layers.find(name);
        if (found == engine::kNone)
            fail(a.where(), "no layer is named \"" + name + "\"",
                 automation::Error::kSubscriptOutOfRange);
        return found;
    }
    const std::int32_t n = argInteger(a, i);
    // The sign is tested first, so the cast to an unsigned size sees only non-negative numbers.
    // With three layers, 0 to 2 pass and 3 or -1 fails.
    if (n < 0 || static_cast<std::size_t>(n) >= layers.size())
        fail(a.where(), "index " + std::to_string(n) + " is out of range",
             automation::Error::kSubscriptOutOfRange);
    return static_cast<engine::Index>(n);
}

// --- Layers ----------------------------------------------------------------------------------

std::span<const Member<LayersObject>> LayersObject::members() {
    using L = LayersObject;
    // The table is static because the returned span only points at it and has to stay valid after
    // the call. An entry without `.put`, such as Count, has no setter here.
    static const Member<L> table[] = {
        {.name = "Count", .get = &L::count, .property = "i", .signalled = true},
        {.name = "Item", .get = &L::item, .minArgs = 1, .maxArgs = 1},
        {.name = "Add", .get = &L::add, .minArgs = 1, .maxArgs = 1, .argTypes = "s"},
        // The name of the layer new graphics go on.
        {.name = "Current", .get = &L::current, .put = &L::setCurrent, .property = "s"},
    };
    return table;
}

Variant LayersObject::count(Args& a) {
    return Variant(static_cast<std::int32_t>(s_->drawing(drawing_, a.where()).layers().size()));
}

// By position (0 is layer "0") or by name in any case.
Variant LayersObject::item(Args& a) {
    const std::string_view m = a.where();
    const engine::NamedTable<engine::Layer>& layers = s_->drawing(drawing_, m).layers();
    // entryNamed reads the last argument, not a[0]; the two are the same here because the member
    // table limits Item to exactly one argument. Allowing a second one would break the lookup by
    // name.
    if (a[0].isString())
        return Variant(std::make_shared<LayerObject>(s_, drawing_, entryNamed(layers, a, "layer")));
    const std::int32_t i = argInteger(a, 0);
    if (i < 0 || static_cast<std::size_t>(i) >= layers.size())
        fail(m, "index " + std::to_string(i) + " is out of range",
             automation::Error::kSubscriptOutOfRange);
    return Variant(std::make_shared<LayerObject>(s_, drawing_, static_cast<engine::Index>(i)));
}

Variant LayersObject::add(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    engine::Index i = engine::kNone;
    try {
        // Only the name is set, so the other fields of the new layer keep the defaults of
        // engine::Layer. Reading the argument lies inside the try as well, so its errors take the
        // same way out through rethrowFor as those of addLayer.
        i = d.addLayer(engine::Layer{.name = argText(a, 0)});
    } catch (...) {
        rethrowFor(m);
    }
    return Variant(std::make_shared<LayerObject>(s_, drawing_, i));
}

Variant LayersObject::current(Args& a) {
    const engine::Drawing& d = s_->drawing(drawing_, a.where());
    return Variant(utf16(d.layers()[d.currentLayer()].name));
}

void LayersObject::setCurrent(Args& a) {
    engine::Drawing& d = s_->drawing(drawing_, a.where());
    // Goes through layerArg, so a value that is not a string is read as a layer position.
    d.setCurrentLayer(layerArg(d, a, a.size() - 1));
}

// --- Layer -----------------------------------------------------------------------------------

std::span<const Member<LayerObject>> LayerObject::members() {
    using L = LayerObject;
    static const Member<L> table[] = {
        {.name = "Name", .get = &L::name, .put = &L::setName, .property = "s"},
        {.name = "Color", .get = &L::color, .put = &L::setColor, .property = "i"},
        {.name = "TrueColor", .get = &L::trueColor, .put = &L::setTrueColor, .property = "i"},
        {.name = "Linetype", .get = &L::linetype, .put = &L::setLinetype, .property = "s"},
        {.name = "Lineweight", .get = &L::lineweight, .put = &L::setLineweight, .property = "i"},
        {.name = "On", .get = &L::on, .put = &L::setOn, .property = "b"},
        {.name = "Frozen", .get = &L::frozen, .put = &L::setFrozen, .property = "b"},
        {.name = "Locked", .get = &L::locked, .put = &L::setLocked, .property = "b"},
        {.name = "Plot", .get = &L::plot, .put = &L::setPlot, .property = "b"},
    };
    return table;
}

// The drawing and the layer are looked up again on each call, as the object holds only the
// drawing's id and the layer's position. The result refers into the drawing's own table, so read
// what is needed before anything changes that table.
const engine::Layer& LayerObject::get(std::string_view member) {
    return s_->drawing(drawing_, member).layers()[layer_];
}

template <class Edit>
void LayerObject::edit(Args& a, Edit&& change) {
    // Every setter of a layer runs through here: the layer is copied, `change` alters the copy,
    // and replaceLayer puts it back whole. If `change` throws on a bad argument, the drawing has
    // not been touched yet. That call stands outside the try, so its errors leave as they are, and
    // only those of replaceLayer go through rethrowFor.
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    engine::Layer layer = d.layers()[layer_];
    change(layer);
    try {
        d.replaceLayer(layer_, std::move(layer));
    } catch (...) {
        rethrowFor(m);
    }
}

Variant LayerObject::name(Args& a) {
    return Variant(utf16(get(a.where()).name));
}
void LayerObject::setName(Args& a) {
    edit(a, [&](engine::Layer& l) { l.name = argText(a, a.size() - 1); });
}
Variant LayerObject::color(Args& a) {
    return Variant(static_cast<std::int32_t>(get(a.where()).color.aci()));
}
// Passes true to mark a layer, which limits the number to 1-255.
void LayerObject::setColor(Args& a) {
    edit(a, [&](engine::Layer& l) { l.color = colorFromNumber(a, true); });
}
Variant LayerObject::trueColor(Args& a) {
    return Variant(get(a.where()).color.trueColor());
}
// Writes the same field as setColor, so whichever of the two is set last replaces the other.
void LayerObject::setTrueColor(Args& a) {
    edit(a, [&](engine::Layer& l) { l.color = colorFromRgb(a); });
}
Variant LayerObject::linetype(Args& a) {
    // A layer stores its linetype as a position in the drawing's linetype table, so the name is
    // fetched from there.
    const std::string_view m = a.where();
    return Variant(utf16(s_->drawing(drawing_, m).linetypes()[get(m).linetype].name));
}
void LayerObject::setLinetype(Args& a) {
    // The name is resolved before the edit starts, so an unknown linetype fails before a copy of
    // the layer is made. Only the position found is stored.
    const engine::Index t = entryNamed(s_->drawing(drawing_, a.where()).linetypes(), a, "linetype");
    edit(a, [&](engine::Layer& l) { l.linetype = t; });
}
Variant LayerObject::lineweight(Args& a) {
    return Variant(static_cast<std::int32_t>(get(a.where()).lineweight));
}
void LayerObject::setLineweight(Args& a) {
    edit(a, [&](engine::Layer& l) { l.lineweight = lineweightArg(a); });
}
Variant LayerObject::on(Args& a) {
    return Variant(get(a.where()).on);
}
void LayerObject::setOn(Args& a) {
    edit(a, [&](engine::Layer& l) { l.on = argBool(a, a.size() - 1, true); });
}
Variant LayerObject::frozen(Args& a) {
    return Variant(get(a.where()).frozen);
}
void LayerObject::setFrozen(Args& a) {
    edit(a, [&](engine::Layer& l) { l.frozen = argBool(a, a.size() - 1, false); });
}
Variant LayerObject::locked(Args& a) {
    return Variant(get(a.where()).locked);
}
void LayerObject::setLocked(Args& a) {
    edit(a, [&](engine::Layer& l) { l.locked = argBool(a, a.size() - 1, false); });
}
Variant LayerObject::plot(Args& a) {
    return Variant(get(a.where()).plot);
}
void LayerObject::setPlot(Args& a) {
    edit(a, [&](engine::Layer& l) { l.plot = argBool(a, a.size() - 1, true); });
}

// --- a graphic's style -----------------------------------------------------------------------

template <class Edit>
void GraphicObject::editStyle(Args& a, Edit&& edit) {
    // The counterpart of LayerObject::edit for graphics: copy the style, change the copy, store it
    // with setStyle. The callback also receives the drawing, so that layer and linetype names are
    // looked up in the tables of the very drawing that owns the graphic. An error in the callback
    // leaves the stored style as it was.
    const std::string_view m = a.where();
    auto [d, i] = g(m);
    engine::GraphicStyle style = d->style(i);
    edit(*d, style);
    try {
        d->setStyle(i, style);
    } catch (...) {
        rethrowFor(m);
    }
}

Variant GraphicObject::layer(Args& a) {
    auto [d, i] = g(a.where());
    return Variant(utf16(d->layers()[d->style(i).layer].name));
}
void GraphicObject::setLayer(Args& a) {
    editStyle(a, [&](engine::Drawing& d, engine::GraphicStyle& s) {
        // Unlike the Current property of the layers, this uses entryNamed and so finds the layer
        // by name only, never by position.
        s.layer = entryNamed(d.layers(), a, "layer");
    });
}
Variant GraphicObject::color(Args& a) {
    auto [d, i] = g(a.where());
    return Variant(static_cast<std::int32_t>(d->style(i).color.aci()));
}
void GraphicObject::setColor(Args& a) {
    // Passes false, so 0 (by block) and 256 (by layer) are accepted besides 1-255.
    editStyle(
        a, [&](engine::Drawing&, engine::GraphicStyle& s) { s.color = colorFromNumber(a, false); });
}
Variant GraphicObject::trueColor(Args& a) {
    auto [d, i] = g(a.where());
    return Variant(d->style(i).color.trueColor());
}
void GraphicObject::setTrueColor(Args& a) {
    // Shares the style's one colour field with setColor; an earlier index, by-layer or by-block
    // setting is replaced.
    editStyle(a, [&](engine::Drawing&, engine::GraphicStyle& s) { s.color = colorFromRgb(a); });
}
Variant GraphicObject::linetype(Args& a) {
    auto [d, i] = g(a.where());
    return Variant(utf16(d->linetypes()[d->style(i).linetype].name));
}
void GraphicObject::setLinetype(Args& a) {
    editStyle(a, [&](engine::Drawing& d, engine::GraphicStyle& s) {
        s.linetype = entryNamed(d.linetypes(), a, "linetype");
    });
}
Variant GraphicObject::linetypeScale(Args& a) {
    auto [d, i] = g(a.where());
    return Variant(d->style(i).linetypeScale);
}
void GraphicObject::setLinetypeScale(Args& a) {
    editStyle(a,
              [&](engine::Drawing&, engine::GraphicStyle& s) { s.linetypeScale = putNumber(a); });
}
Variant GraphicObject::lineweight(Args& a) {
    auto [d, i] = g(a.where());
    return Variant(static_cast<std::int32_t>(d->style(i).lineweight));
}
void GraphicObject::setLineweight(Args& a) {
    editStyle(a,
              [&](engine::Drawing&, engine::GraphicStyle& s) { s.lineweight = lineweightArg(a); });
}
Variant GraphicObject::visible(Args& a) {
    auto [d, i] = g(a.where());
    return Variant(d->style(i).visible);
}
void GraphicObject::setVisible(Args& a) {
    editStyle(a, [&](engine::Drawing&, engine::GraphicStyle& s) {
        s.visible = argBool(a, a.size() - 1, true);
    });
}

}  // namespace quillex::objects
