/*
 * Lets automation scripts list, add, select and remove the graphics of a drawing, a block or
 * another graphic, and read or change a single graphic. Both kinds of object keep ids and look up
 * the engine's index afresh in each call, because an index is good only for the moment. A
 * collection first turns its owner into an engine container, then works on that container's
 * children. A single graphic goes through g(), which yields the drawing and the index together.
 * Arguments are converted before the drawing is changed, and engine exceptions caught on the way
 * are rethrown as errors of the called member.
 */
#include <charconv>
#include <cmath>

#include "classes.h"
#include "convert.h"
#include "quillex/engine/fill.h"

namespace quillex::objects {

// --- Graphics --------------------------------------------------------------------------------

std::span<const Member<GraphicsObject>> GraphicsObject::members() {
    using G = GraphicsObject;
    // Item and Remove declare no argument types because they accept several: an index or a "#id"
    // text, and for Remove also a graphic object. The fixed counts of AddCircle and AddArc matter
    // too, since one function serves both and tells them apart by the count.
    static const Member<G> table[] = {
        {.name = "Count", .get = &G::count, .property = "i", .signalled = true},
        {.name = "Item", .get = &G::item, .minArgs = 1, .maxArgs = 1},
        {.name = "Add", .get = &G::add, .maxArgs = 6},
        {.name = "AddLineSingle",
         .get = &G::addLineSingle,
         .minArgs = 6,
         .maxArgs = 6,
         .argTypes = "dddddd"},
        {.name = "AddText", .get = &G::addText, .minArgs = 5, .maxArgs = 9, .argTypes = "sddddd"},
        // Centre x, y, z and radius; an arc also its start and end angle (radians).
        {.name = "AddCircle", .get = &G::addCircle, .minArgs = 4, .maxArgs = 4, .argTypes = "dddd"},
        {.name = "AddArc", .get = &G::addArc, .minArgs = 6, .maxArgs = 6, .argTypes = "dddddd"},
        {.name = "Clear", .get = &G::clear, .maxArgs = 1},
        {.name = "UnselectAll", .get = &G::unselectAll},
        {.name = "SelectAll", .get = &G::selectAll},
        {.name = "Remove", .get = &G::remove, .minArgs = 1, .maxArgs = 1},
    };
    return table;
}

// Works out the container from the owner on each call, so a collection object can outlive changes
// to the drawing. The Block case leaves the switch for the lookup below, which raises an error
// once the block is gone.
engine::Container GraphicsObject::container(engine::Drawing& d, std::string_view member) {
    switch (owner_.kind) {
        case GraphicsOwner::Kind::Drawing:
            return engine::Container::topLevel();
        case GraphicsOwner::Kind::Graphic:
            return engine::Container::graphic(s_->graphic(d, owner_.graphic, member));
        case GraphicsOwner::Kind::Block:
            break;
    }
    const engine::Index b = d.findBlock(owner_.block);
    if (b == engine::kNone) gone(member, "The block has been deleted");
    return engine::Container::block(b);
}

Variant GraphicsObject::count(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    return Variant(static_cast<std::int32_t>(d.children(container(d, m)).size()));
}

namespace {
// A new graphic goes on the drawing's current layer.
void onCurrentLayer(engine::Drawing& d, engine::GraphicId id) {
    // With layer 0 current the style stays as the engine made it. Otherwise the whole style is
    // read, its layer replaced and the style set again, so the other style values are kept.
    if (d.currentLayer() == 0) return;
    const engine::Index g = d.find(id);
    engine::GraphicStyle style = d.style(g);
    style.layer = d.currentLayer();
    d.setStyle(g, style);
}

// The graphic an index or a "#id" names in a collection.
engine::Index pickItem(engine::Drawing& d, engine::Container c, Args& a, std::string_view m) {
    // A text starting with "#" is an id, anything else an index from 0: "#12" is the graphic whose
    // id is 12, while 12 is the thirteenth child.
    if (const std::u16string* s = a[0].ifString(); s && !s->empty() && (*s)[0] == u'#') {
        const std::string text = automation::toUtf8(s->substr(1));
        std::int32_t id = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
        // The number must fill the whole text. "#12a" stops early, "#" holds no digits and a
        // number beyond 32 bits overflows; all three count as not found.
        const engine::Index g = ec == std::errc() && end == text.data() + text.size()
                                    ? d.find(engine::GraphicId{id})
                                    : engine::kNone;
        // An id is searched in the whole drawing, so the container is compared as well. A graphic
        // inside a block or another graphic is not found through the wrong collection.
        if (g == engine::kNone || !(d.containerOf(g) == c))
            fail(m, "no graphic " + automation::toUtf8(*s) + " in this collection",
                 automation::Error::kSubscriptOutOfRange);
        return g;
    }
    const std::int32_t i = argInteger(a, 0);
    const auto kids = d.children(c);
    // The sign is tested before the cast, which would turn -1 into a huge number. With 3 children,
    // 0 to 2 are accepted.
    if (i < 0 || static_cast<std::size_t>(i) >= kids.size())
        fail(m,
             "index " + std::to_string(i) + " is out of range (the collection has " +
                 std::to_string(kids.size()) + " graphics)",
             automation::Error::kSubscriptOutOfRange);
    return kids[static_cast<std::size_t>(i)];
}
}  // namespace

Variant GraphicsObject::item(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    const engine::Index g = pickItem(d, container(d, m), a, m);
    // The object is given the record's id, since the index may name another graphic after the next
    // change.
    return Variant(makeGraphic(s_, drawing_, d.record(g).id));
}

Variant GraphicsObject::add(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    const engine::Container c = container(d, m);
    std::string type = a.given(0) && !a[0].isEmpty() ? argText(a, 0) : std::string();
    const std::string method = a.given(1) && !a[1].isEmpty() ? argText(a, 1) : std::string();
    // A regen method's name takes the place of the type, so when both are given the first argument
    // has no effect. With neither, the type is "GRAPHIC".
    if (!method.empty()) type = method;
    if (type.empty()) type = "GRAPHIC";
    engine::GraphicId id = {};
    try {
        // The new index is exchanged for the id at once, and all later steps find the graphic by
        // that id.
        id = d.record(d.addGraphic(c, type)).id;
        onCurrentLayer(d, id);
    } catch (...) {
        rethrowFor(m);
    }
    // Runs last, when the graphic exists and has its layer, and outside the try block: it is given
    // the member's name to do its own reporting.
    if (!method.empty()) initialiseParametric(s_, drawing_, id, method, m);
    return Variant(makeGraphic(s_, drawing_, id));
}

Variant GraphicsObject::addCircle(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    const engine::Container c = container(d, m);
    // The centre is not part of the curve's values: it is passed to addCurve separately, as the
    // curve's single point.
    const engine::Point3 centre{argNumber(a, 0), argNumber(a, 1), argNumber(a, 2)};
    engine::Curve curve;
    // AddCircle admits exactly 4 arguments and AddArc exactly 6, so a fifth argument marks an arc.
    // Changing those counts in the member table changes what is made here.
    curve.kind = a.size() > 4 ? engine::CurveKind::Arc : engine::CurveKind::Circle;
    curve.radius = argNumber(a, 3);
    if (a.size() > 4) {
        curve.start = argNumber(a, 4);
        curve.end = argNumber(a, 5);
    }
    // Written as a negation so that a value that is no number would be refused too. A radius of 0
    // passes.
    if (!(curve.radius >= 0)) fail(m, "the radius must not be negative");
    engine::GraphicId id = {};
    try {
        id = d.record(d.addCurve(c, curve, std::span(&centre, 1))).id;
        onCurrentLayer(d, id);
    } catch (...) {
        rethrowFor(m);
    }
    return Variant(makeGraphic(s_, drawing_, id));
}

Variant GraphicsObject::addArc(Args& a) {
    // The two further arguments make addCircle build an arc.
    return addCircle(a);
}

Variant GraphicsObject::addLineSingle(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    const engine::Container c = container(d, m);
    // All six numbers are converted before addLine is called, so a bad argument leaves no
    // half-made line in the drawing.
    const engine::Point3 p1{argNumber(a, 0), argNumber(a, 1), argNumber(a, 2)};
    const engine::Point3 p2{argNumber(a, 3), argNumber(a, 4), argNumber(a, 5)};
    engine::GraphicId id = {};
    try {
        id = d.record(d.addLine(c, p1, p2)).id;
        onCurrentLayer(d, id);
    } catch (...) {
        rethrowFor(m);
    }
    return Variant(makeGraphic(s_, drawing_, id));
}

Variant GraphicsObject::addText(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    const engine::Container c = container(d, m);
    std::string text = argText(a, 0);
    const engine::Point3 at{argNumber(a, 1), argNumber(a, 2), argNumber(a, 3)};
    const double height = argNumber(a, 4);
    // The rotation is the first optional argument; without it the text gets 0.
    const double rotation = a.given(5) ? argNumber(a, 5) : 0.0;
    engine::GraphicId id = {};
    try {
        id = d.record(d.addText(c, std::move(text), at, height, rotation)).id;
        onCurrentLayer(d, id);
    } catch (...) {
        rethrowFor(m);
    }
    return Variant(makeGraphic(s_, drawing_, id));
}

Variant GraphicsObject::clear(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    // The flags select nothing in this host: every child goes.
    d.clearChildren(container(d, m));
    return {};
}

Variant GraphicsObject::unselectAll(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    // The result is not needed. The call is there for its check, so that a collection whose owner
    // is gone gives an error before the selection changes. The unselecting itself takes no
    // container.
    container(d, m);
    d.unselectAll();
    return {};
}

// Every graphic of the collection one could click: none that is not shown (invisible, or on a
// layer that is off or frozen) and none on a locked layer. Returns how many are selected.
Variant GraphicsObject::selectAll(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    std::int32_t selected = 0;
    for (const engine::Index g : d.children(container(d, m))) {
        if (!d.record(g).drawn() || !d.selectable(g)) continue;
        d.setSelected(g, true);
        // Graphics that were selected already are counted as well. Nothing is unselected here, so
        // an earlier selection elsewhere stays.
        ++selected;
    }
    return Variant(selected);
}

Variant GraphicsObject::remove(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    const engine::Container c = container(d, m);
    engine::Index g = engine::kNone;
    if (a[0].isObject()) {
        auto& obj = objectArg<GraphicObject>(a, 0, "graphic");
        // The drawing is compared before the id is looked up. Otherwise graphic 7 of another
        // drawing could stand for graphic 7 of this one and the wrong graphic would be removed.
        g = obj.drawingId() == drawing_ ? d.find(obj.graphicId()) : engine::kNone;
        if (g == engine::kNone || !(d.containerOf(g) == c))
            fail(m, "the graphic is not in this collection");
    } else {
        g = pickItem(d, c, a, m);
    }
    // Both ways of naming the graphic arrive here with an index that was found and checked to be
    // in this collection.
    d.removeGraphic(g);
    return {};
}

// --- Graphic ---------------------------------------------------------------------------------

std::span<const Member<GraphicObject>> GraphicObject::members() {
    using G = GraphicObject;
    static const Member<G> table[] = {
        {.name = "ID", .get = &G::id, .property = "i"},
        {.name = "Type", .get = &G::type, .property = "s"},
        {.name = "Graphics", .get = &G::graphics, .property = "o"},
        {.name = "Vertices", .get = &G::vertices, .property = "o"},
        {.name = "Properties", .get = &G::properties, .property = "o"},
        {.name = "Selected", .get = &G::selected, .put = &G::setSelected, .property = "b"},
        {.name = "Cosmetic", .get = &G::cosmetic, .put = &G::setCosmetic, .property = "b"},
        {.name = "Draw", .get = &G::draw, .minArgs = 1, .maxArgs = 1},
        {.name = "Regenerate", .get = &G::regenerate},
        {.name = "Update", .get = &G::update},
        {.name = "LockRegen", .get = &G::lockRegen},
        {.name = "UnlockRegen", .get = &G::unlockRegen, .maxArgs = 1},
        {.name = "RegenMethod", .get = &G::regenMethod},
        {.name = "Text", .get = &G::text, .property = "s"},
        {.name = "TextHeight", .get = &G::textHeight, .property = "d"},
        {.name = "Delete", .get = &G::remove},
        {.name = "CurveKind", .get = &G::curveKind, .property = "s"},
        {.name = "CurveParameters", .get = &G::curveParameters},
        {.name = "CurveKnots", .get = &G::curveKnots},
        {.name = "CurveWeights", .get = &G::curveWeights},
        {.name = "CurveFitPoints", .get = &G::curveFitPoints},
        {.name = "CurveBulges", .get = &G::curveBulges},
        {.name = "CurveWidths", .get = &G::curveWidths},
        // A block reference's values ("" and the plain values for any other graphic); its
        // insertion point is its vertex, its attributes its graphics with a "Tag".
        {.name = "BlockName", .get = &G::blockName, .property = "s"},
        {.name = "XScale", .get = &G::xScale, .property = "d"},
        {.name = "YScale", .get = &G::yScale, .property = "d"},
        {.name = "ZScale", .get = &G::zScale, .property = "d"},
        {.name = "ReferenceRotation", .get = &G::referenceRotation, .property = "d"},
        {.name = "Columns", .get = &G::columns, .property = "i"},
        {.name = "Rows", .get = &G::rows, .property = "i"},
        {.name = "ColumnSpacing", .get = &G::columnSpacing, .property = "d"},
        {.name = "RowSpacing", .get = &G::rowSpacing, .property = "d"},
        {.name = "SetRadius", .get = &G::setRadius, .minArgs = 1, .maxArgs = 1, .argTypes = "d"},
        // Vertex index, bulge: the segment from that vertex to the next becomes an arc.
        {.name = "SetBulge", .get = &G::setBulge, .minArgs = 2, .maxArgs = 2, .argTypes = "id"},
        {.name = "Layer", .get = &G::layer, .put = &G::setLayer, .property = "s"},
        {.name = "Color", .get = &G::color, .put = &G::setColor, .property = "i"},
        {.name = "TrueColor", .get = &G::trueColor, .put = &G::setTrueColor, .property = "i"},
        {.name = "Linetype", .get = &G::linetype, .put = &G::setLinetype, .property = "s"},
        {.name = "LinetypeScale",
         .get = &G::linetypeScale,
         .put = &G::setLinetypeScale,
         .property = "d"},
        {.name = "Lineweight", .get = &G::lineweight, .put = &G::setLineweight, .property = "i"},
        {.name = "Visible", .get = &G::visible, .put = &G::setVisible, .property = "b"},
        {.name = "TextAlignment",
         .get = &G::textAlignment,
         .put = &G::setTextAlignment,
         .property = "i"},
        {.name = "TextBaseline",
         .get = &G::textBaseline,
         .put = &G::setTextBaseline,
         .property = "i"},
        {.name = "TextAlignmentPoint", .get = &G::textAlignmentPoint},
        {.name = "TextWidthFactor",
         .get = &G::textWidthFactor,
         .put = &G::setTextWidthFactor,
         .property = "d"},
        {.name = "TextOblique", .get = &G::textOblique, .put = &G::setTextOblique, .property = "d"},
        {.name = "TextStyle", .get = &G::textStyleName, .property = "s"},
        {.name = "TextParagraphs", .get = &G::textParagraphs, .property = "b"},
        {.name = "TextAttachment",
         .get = &G::textAttachment,
         .put = &G::setTextAttachment,
         .property = "i"},
        {.name = "TextReferenceWidth",
         .get = &G::textReferenceWidth,
         .put = &G::setTextReferenceWidth,
         .property = "d"},
        {.name = "TextLineSpacing",
         .get = &G::textLineSpacing,
         .put = &G::setTextLineSpacing,
         .property = "d"},
        {.name = "TextContent", .get = &G::textContent, .property = "s"},
    };
    return table;
}

// The entry to nearly every method below: finds the drawing, then the graphic in it, and passes
// the member's name on for the error. The index should be used within the call and not stored.
std::pair<engine::Drawing*, engine::Index> GraphicObject::g(std::string_view member) {
    engine::Drawing& d = s_->drawing(drawing_, member);
    return {&d, s_->graphic(d, graphic_, member)};
}

Variant GraphicObject::id(Args& a) {
    // Called for its check alone, so that the id is not handed out without looking the graphic up
    // first.
    g(a.where());
    return Variant(graphic_.value());
}

Variant GraphicObject::type(Args& a) {
    auto [d, i] = g(a.where());
    return Variant(utf16(d->typeName(i)));
}

Variant GraphicObject::graphics(Args& a) {
    g(a.where());
    // The new collection is owned by this graphic's id; its container() looks the graphic up again
    // in each call.
    return Variant(std::make_shared<GraphicsObject>(
        s_, drawing_, GraphicsOwner{GraphicsOwner::Kind::Graphic, graphic_, {}}));
}

Variant GraphicObject::vertices(Args& a) {
    g(a.where());
    return Variant(std::make_shared<VerticesObject>(s_, drawing_, graphic_));
}

Variant GraphicObject::properties(Args& a) {
    g(a.where());
    return Variant(std::make_shared<PropertiesObject>(
        s_, PropertiesOwner{PropertiesOwner::Kind::Graphic, drawing_, graphic_}));
}

Variant GraphicObject::selected(Args& a) {
    auto [d, i] = g(a.where());
    return Variant(d->record(i).selected());
}

void GraphicObject::setSelected(Args& a) {
    auto [d, i] = g(a.where());
    // In a property put the new value is the last argument, hence size() - 1. The setters here
    // share this form.
    d->setSelected(i, argBool(a, a.size() - 1, false));
}

Variant GraphicObject::cosmetic(Args& a) {
    auto [d, i] = g(a.where());
    return Variant(d->record(i).cosmetic());
}

void GraphicObject::setCosmetic(Args& a) {
    auto [d, i] = g(a.where());
    d->setCosmetic(i, argBool(a, a.size() - 1, false));
}

Variant GraphicObject::draw(Args& a) {
    const std::string_view m = a.where();
    auto [d, i] = g(m);
    auto& view = objectArg<ViewObject>(a, 0, "view");
    // View ids are looked up in this graphic's drawing, so a view of another session or drawing
    // must be refused first; its id could match an unrelated view here.
    if (view.session() != s_ || view.drawingId() != drawing_)
        fail(m, "the view does not show this graphic's drawing");
    engine::View& v = s_->view(*d, view.viewId(), m);
    drawGraphicInView(*s_, *d, v, graphic_);
    return {};
}

Variant GraphicObject::regenerate(Args& a) {
    const std::string_view m = a.where();
    auto [d, i] = g(m);
    try {
        // The guard covers just the regeneration. It is destroyed when the try block is left, by
        // an exception too, and so before the error is rethrown.
        engine::Application::Busy busy(s_->app);
        d->regenerate(i);
    } catch (...) {
        rethrowFor(m);
    }
    return {};
}

Variant GraphicObject::update(Args& a) {
    auto [d, i] = g(a.where());
    d->update(i);
    return {};
}

Variant GraphicObject::lockRegen(Args& a) {
    auto [d, i] = g(a.where());
    return Variant(d->lockRegen(i));
}

Variant GraphicObject::unlockRegen(Args& a) {
    const std::string_view m = a.where();
    auto [d, i] = g(m);
    // An omitted count takes off one lock. Zero is accepted, a negative count is not.
    const std::int32_t n = a.given(0) ? argInteger(a, 0) : 1;
    if (n < 0) fail(m, "the count must not be negative");
    d->unlockRegen(i, n);
    return {};
}

Variant GraphicObject::regenMethod(Args& a) {
    auto [d, i] = g(a.where());
    const engine::GraphicExtra* e = d->extra(i);
    // A graphic without extra data or without a method name answers with an empty object
    // reference, not an error, so scripts can test for it.
    if (!e || e->regenMethod.empty()) return Variant(automation::ObjectRef());
    return Variant(std::make_shared<RegenMethodObject>(s_, e->regenMethod));
}

Variant GraphicObject::text(Args& a) {
    auto [d, i] = g(a.where());
    const engine::GraphicExtra* e = d->extra(i);
    // Not every graphic has extra data; one without it reads as an empty text, and as height 0 in
    // textHeight.
    return Variant(utf16(e ? e->text : std::string()));
}

Variant GraphicObject::textHeight(Args& a) {
    auto [d, i] = g(a.where());
    const engine::GraphicExtra* e = d->extra(i);
    return Variant(e ? e->textHeight : 0.0);
}

namespace {

// Builds an automation array with one element per value. An empty list still gives an array, of
// length 0, so the curve members return the same kind of value for graphics that are no curve.
Variant doubles(const std::vector<double>& values) {
    automation::Array out = automation::Array::vector(static_cast<std::int32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) out.elements()[i] = Variant(values[i]);
    return Variant(std::move(out));
}

}  // namespace

// Null when the graphic has no curve, which callers must test. The curve belongs to the drawing,
// so the pointer is for use at once.
const engine::Curve* GraphicObject::curveOf(std::string_view member) {
    auto [d, i] = g(member);
    return d->curve(i);
}

Variant GraphicObject::curveKind(Args& a) {
    // Indexed by the value of CurveKind, so the order here must follow that enumeration; kFills
    // depends on the fill's kind in the same way.
    static constexpr std::u16string_view kKinds[] = {u"Circle", u"Arc", u"Ellipse", u"Spline",
                                                     u"Polyline"};
    static constexpr std::u16string_view kFills[] = {u"Hatch", u"Wipeout", u"Image"};
    const engine::Curve* c = curveOf(a.where());
    // Fills are handled first because the list of curve names has no entry for them. A fill curve
    // that carries no fill data gets an empty name.
    if (c && c->kind == engine::CurveKind::Fill)
        return Variant(std::u16string(
            c->fill.fill ? kFills[static_cast<std::size_t>(c->fill.fill->kind)] : u""));
    return Variant(std::u16string(c ? kKinds[static_cast<std::size_t>(c->kind)] : u""));
}

// The curve's values besides its vertices and lists, by kind (angles in radians):
//   Circle: radius, normal x, y, z
//   Arc: radius, start angle, end angle, normal x, y, z
//   Ellipse: major axis x, y, z, ratio, start parameter, end parameter, normal x, y, z
//   Spline: degree, closed (1 or 0), flags, start tangent x, y, z, end tangent x, y, z,
//           normal x, y, z
//   Polyline: closed (1 or 0), normal x, y, z
//   Hatch, Wipeout, Image: solid (1 or 0), pattern angle, pattern scale, island style (0
//           nested, 1 outermost, 2 ignored), boundary paths, normal x, y, z
Variant GraphicObject::curveParameters(Args& a) {
    const engine::Curve* c = curveOf(a.where());
    if (!c) return doubles({});
    using K = engine::CurveKind;
    const engine::Point3 n = c->normal;
    const double closed = c->closed ? 1 : 0;
    // Scripts read these lists by position, so the order in each case must stay. The length does
    // not tell the kind: a circle and a polyline both give 4 numbers, an arc 6, a fill 8, an
    // ellipse 9 and a spline 12. A circle of radius 2.5 with normal 0, 0, 1 gives 2.5, 0, 0, 1.
    switch (c->kind) {
        case K::Circle:
            return doubles({c->radius, n.x, n.y, n.z});
        case K::Arc:
            return doubles({c->radius, c->start, c->end, n.x, n.y, n.z});
        case K::Ellipse:
            return doubles(
                {c->major.x, c->major.y, c->major.z, c->ratio, c->start, c->end, n.x, n.y, n.z});
        case K::Spline:
            return doubles({double(c->degree), closed, double(c->splineFlags), c->startTangent.x,
                            c->startTangent.y, c->startTangent.z, c->endTangent.x, c->endTangent.y,
                            c->endTangent.z, n.x, n.y, n.z});
        case K::Polyline:
            return doubles({closed, n.x, n.y, n.z});
        case K::Fill: {
            if (!c->fill.fill) return doubles({});
            const engine::Fill& f = *c->fill.fill;
            return doubles({f.solid ? 1.0 : 0.0, f.patternAngle, f.patternScale,
                            double(f.islandStyle), double(f.paths.size()), n.x, n.y, n.z});
        }
    }
    return doubles({});
}

Variant GraphicObject::curveKnots(Args& a) {
    const engine::Curve* c = curveOf(a.where());
    // An empty array can mean no curve or a curve without knots; CurveKind tells the two apart.
    // The weights, bulges and widths below behave alike.
    return doubles(c ? c->knots : std::vector<double>{});
}

Variant GraphicObject::curveWeights(Args& a) {
    const engine::Curve* c = curveOf(a.where());
    return doubles(c ? c->weights : std::vector<double>{});
}

Variant GraphicObject::curveFitPoints(Args& a) {
    const engine::Curve* c = curveOf(a.where());
    std::vector<double> xyz;
    // The points are laid end to end: two points give six numbers, and point k starts at element
    // 3k.
    if (c)
        for (const engine::Point3& p : c->fit) xyz.insert(xyz.end(), {p.x, p.y, p.z});
    return doubles(xyz);
}

Variant GraphicObject::curveBulges(Args& a) {
    const engine::Curve* c = curveOf(a.where());
    return doubles(c ? c->bulges : std::vector<double>{});
}

Variant GraphicObject::curveWidths(Args& a) {
    const engine::Curve* c = curveOf(a.where());
    return doubles(c ? c->widths : std::vector<double>{});
}

// A circle's or arc's radius (its centre and angles stay).
Variant GraphicObject::setRadius(Args& a) {
    const std::string_view m = a.where();
    auto [d, i] = g(m);
    const double radius = argNumber(a, 0);
    const engine::Curve* now = d->curve(i);
    // The null test must come first, as a graphic without a curve has no kind to look at.
    if (!now || (now->kind != engine::CurveKind::Circle && now->kind != engine::CurveKind::Arc))
        fail(m, "the graphic is no circle or arc");
    if (!(radius > 0) || !std::isfinite(radius)) fail(m, "the radius must be above 0 and finite");
    // A copy is changed and set as a whole, so the angles and the normal are carried over, and the
    // drawing learns of the change through setCurve.
    engine::Curve curve = *now;
    curve.radius = radius;
    d->setCurve(i, std::move(curve));
    return {};
}

// Makes the graphic a polyline curve through its vertices, when it is no curve yet, and gives
// the segment from vertex `index` to the next its bulge (the tangent of a quarter of its
// included angle, positive anticlockwise); segments given none stay straight.
Variant GraphicObject::setBulge(Args& a) {
    const std::string_view m = a.where();
    auto [d, i] = g(m);
    const std::int32_t at = argInteger(a, 0);
    const double bulge = argNumber(a, 1);
    const std::uint32_t n = d->vertexCount(i);
    // A segment needs a following vertex: with 4 vertices, 0 to 2 are accepted and 3 is refused.
    // Adding 1 on the left, not subtracting it from n, keeps the unsigned sum right when there are
    // no vertices.
    if (at < 0 || static_cast<std::uint32_t>(at) + 1 >= n)
        fail(m, "no segment starts at vertex " + std::to_string(at),
             automation::Error::kSubscriptOutOfRange);
    if (!std::isfinite(bulge)) fail(m, "the bulge must be finite");
    engine::Curve curve;
    curve.kind = engine::CurveKind::Polyline;
    // An existing polyline is copied, so its other bulges, its widths and its closed state
    // survive. A graphic without a curve starts from a fresh one, provided it is of the plain
    // type.
    if (const engine::Curve* now = d->curve(i)) {
        if (now->kind != engine::CurveKind::Polyline) fail(m, "the graphic is another curve");
        curve = *now;
    } else if (d->record(i).type != engine::kTypeGraphic) {
        fail(m, "only a plain graphic can take bulges");
    }
    // Gives the list one entry per vertex before it is written to. Missing entries become 0, which
    // is a straight segment, and entries beyond the vertices are dropped.
    curve.bulges.resize(n, 0);
    // A half circle has an included angle of 180 degrees; a quarter of that is 45 degrees, whose
    // tangent is 1, so a bulge of 1 bends the segment into a half circle. A quarter circle needs
    // about 0.414, and a negative value bends it the other way.
    curve.bulges[static_cast<std::size_t>(at)] = bulge;
    d->setCurve(i, std::move(curve));
    return {};
}

Variant GraphicObject::remove(Args& a) {
    auto [d, i] = g(a.where());
    // This object keeps its id after the removal, and any later call on it goes through the lookup
    // in g() again.
    d->removeGraphic(i);
    return {};
}

}  // namespace quillex::objects
