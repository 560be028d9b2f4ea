#include "classes.h"
#include "convert.h"

#include <cmath>
#include <optional>
#include <vector>

#include "quillex/engine/curve.h"
#include "quillex/engine/explode.h"
#include "quillex/engine/fill.h"

namespace quillex::objects {

// --- UndoRecord ------------------------------------------------------------------------------

std::span<const Member<UndoRecordObject>> UndoRecordObject::members() {
    using U = UndoRecordObject;
    static const Member<U> table[] = {
        {.name = "AddGraphic", .get = &U::addGraphic, .minArgs = 1, .maxArgs = 1},
        {.name = "RemoveGraphic", .get = &U::removeGraphic, .minArgs = 1, .maxArgs = 1},
        {.name = "KeepProperties", .get = &U::keepProperties, .minArgs = 1, .maxArgs = 1},
        {.name = "KeepGeometry", .get = &U::keepGeometry, .minArgs = 1, .maxArgs = 1},
        {.name = "TransformSelected",
         .get = &U::transformSelected,
         .minArgs = 7,
         .maxArgs = 7,
         .argTypes = "bdddddd"},
        {.name = "Explode", .get = &U::explode, .minArgs = 1, .maxArgs = 1},
        {.name = "RemoveSelected", .get = &U::removeSelected},
        // A layer by name or position.
        {.name = "KeepLayer", .get = &U::keepLayer, .minArgs = 1, .maxArgs = 1},
        {.name = "Close", .get = &U::close},
        {.name = "Caption", .get = &U::caption, .property = "s"},
    };
    return table;
}

Variant UndoRecordObject::addGraphic(Args& a) {
    record(a, &engine::Drawing::addToUndoRecord);
    return {};
}

// Takes the graphic out of the drawing; undoing the record puts it back.
Variant UndoRecordObject::removeGraphic(Args& a) {
    record(a, &engine::Drawing::removeUnderUndoRecord);
    return {};
}

// Keeps the graphic's properties and style; undoing the record gives them back.
Variant UndoRecordObject::keepProperties(Args& a) {
    record(a, &engine::Drawing::keepPropertiesUnderUndoRecord);
    return {};
}

// Keeps where the graphic's vertices are (its curve, its text's turn and height) before they
// move; undoing the record puts them back.
Variant UndoRecordObject::keepGeometry(Args& a) {
    record(a, &engine::Drawing::keepGeometryUnderUndoRecord);
    return {};
}

// `how` is the Drawing operation to run, so the checks before it are written once.
void UndoRecordObject::record(Args& a,
                              void (engine::Drawing::*how)(engine::UndoId, engine::Index)) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    auto& g = objectArg<GraphicObject>(a, 0, "graphic");
    // Must come before the id lookup: an id from another drawing or session could match an
    // unrelated graphic in this one.
    if (g.session() != s_ || g.drawingId() != drawing_)
        fail(m, "the graphic belongs to another drawing");
    const engine::Index i = s_->graphic(d, g.graphicId(), m);
    try {
        (d.*how)(record_, i);
    } catch (...) {
        rethrowFor(m);
    }
}

namespace {

// x' = xx x + xy y + dx, y' = yx x + yy y + dy in the x-y plane; z stays.
struct Affine {
    double xx, xy, yx, yy, dx, dy;

    engine::Point3 operator()(engine::Point3 p) const {
        return {xx * p.x + xy * p.y + dx, yx * p.x + yy * p.y + dy, p.z};
    }
    engine::Point3 linear(engine::Point3 v) const {
        return {xx * v.x + xy * v.y, yx * v.x + yy * v.y, v.z};
    }
    double determinant() const { return xx * yy - xy * yx; }
    // The angle a direction at `angle` turns to.
    double angle(double a) const {
        const engine::Point3 d = linear({std::cos(a), std::sin(a), 0});
        return std::atan2(d.y, d.x);
    }
};

// A curve of a plane graphic, moved with its vertices by a similarity (a move, rotation,
// uniform scale or mirror): lengths scale, angles turn, and a mirror runs it the other way.
engine::Curve transformed(engine::Curve c, const Affine& m) {
    using K = engine::CurveKind;
    const double scale = std::sqrt(std::abs(m.determinant()));
    const bool mirrored = m.determinant() < 0;
    switch (c.kind) {
        case K::Circle:
            c.radius *= scale;
            break;
        case K::Arc: {
            c.radius *= scale;
            const double start = m.angle(c.start), end = m.angle(c.end);
            c.start = mirrored ? end : start;
            c.end = mirrored ? start : end;
            break;
        }
        case K::Ellipse:
            c.major = m.linear(c.major);
            if (mirrored) {
                // Parameters count the other way round from the mirrored major axis.
                const double start = -c.end;
                c.end = -c.start;
                c.start = start;
            }
            break;
        case K::Spline:
            c.startTangent = m.linear(c.startTangent);
            c.endTangent = m.linear(c.endTangent);
            for (engine::Point3& p : c.fit) p = m(p);
            break;
        case K::Polyline:
            if (mirrored)
                for (double& b : c.bulges) b = -b;
            for (double& w : c.widths) w *= scale;
            break;
        case K::Fill: {
            if (!c.fill.fill) break;
            // Its edges as curves of their own, its pattern and picture with them.
            auto f = std::make_shared<engine::Fill>(*c.fill.fill);
            for (engine::FillPath& path : f->paths)
                for (engine::FillEdge& e : path.edges) e.curve = transformed(e.curve, m);
            f->patternAngle = m.angle(f->patternAngle);
            f->patternScale *= scale;
            for (engine::PatternLine& l : f->lines) {
                l.angle = m.angle(l.angle);
                l.base = m(l.base);
                l.offset = m.linear(l.offset);
                for (double& dash : l.dashes) dash *= scale;
            }
            f->origin = m(f->origin);
            f->u = m.linear(f->u);
            f->v = m.linear(f->v);
            c.fill.fill = std::move(f);
            break;
        }
    }
    return c;
}

// Moves the graphic and its children; with a record, each keeps what it was under it first.
void transformSubtree(engine::Drawing& d, engine::Index top, const Affine& m,
                      std::optional<engine::UndoId> record) {
    std::vector<engine::Index> stack{top};
    while (!stack.empty()) {
        const engine::Index g = stack.back();
        stack.pop_back();
        if (record) d.keepGeometryUnderUndoRecord(*record, g);
        if (const engine::Curve* c = d.curve(g)) d.setCurve(g, transformed(*c, m));
        if (d.typeName(g) == "TEXT") {
            engine::GraphicExtra& e = d.ensureExtra(g);
            e.rotation = m.angle(e.rotation);
            e.textHeight *= std::sqrt(std::abs(m.determinant()));
            e.textFormat.alignPoint = m(e.textFormat.alignPoint);
            e.textFormat.referenceWidth *= std::sqrt(std::abs(m.determinant()));
        }
        if (const engine::BlockReference* ref = d.reference(g);
            ref && ref->normal == engine::Point3{0, 0, 1}) {
            // The block turns and scales with it; a mirror turns the block's y axis over.
            engine::BlockReference r = *ref;
            const double scale = std::sqrt(std::abs(m.determinant()));
            const bool mirrored = m.determinant() < 0;
            r.rotation = m.angle(r.rotation);
            r.scale = {r.scale.x * scale, r.scale.y * (mirrored ? -scale : scale),
                       r.scale.z * scale};
            r.columnSpacing *= scale;
            r.rowSpacing *= mirrored ? -scale : scale;
            d.setReference(g, r);
        }
        for (std::uint32_t i = 0; i < d.vertexCount(g); ++i) d.setVertex(g, i, m(d.vertex(g, i)));
        const auto kids = d.children(engine::Container::graphic(g));
        stack.insert(stack.end(), kids.begin(), kids.end());
    }
}

}  // namespace

// The selected top-level graphics moved by the transform under the record, in place (a move:
// they keep their ids and places), or copies of them moved, beside them (keepOriginals: a copy;
// the selection stays on the originals). Returns how many.
Variant UndoRecordObject::transformSelected(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    const bool keep = argBool(a, 0, false);
    const Affine t{argNumber(a, 1), argNumber(a, 2), argNumber(a, 3),
                   argNumber(a, 4), argNumber(a, 5), argNumber(a, 6)};
    for (const double v : {t.xx, t.xy, t.yx, t.yy, t.dx, t.dy})
        if (!std::isfinite(v)) fail(m, "the transform must be finite");
    if (t.determinant() == 0) fail(m, "the transform must not flatten the graphics");
    std::vector<engine::Index> chosen;
    for (const engine::Index g : d.children(engine::Container::topLevel()))
        if (d.record(g).selected() && d.record(g).drawn()) chosen.push_back(g);
    try {
        for (const engine::Index g : chosen) {
            if (!keep) {
                transformSubtree(d, g, t, record_);
                continue;
            }
            const engine::Index copy = d.copyGraphic(g, engine::Container::topLevel());
            transformSubtree(d, copy, t, std::nullopt);
            d.addToUndoRecord(record_, copy);
        }
    } catch (...) {
        rethrowFor(m);
    }
    return Variant(static_cast<std::int32_t>(chosen.size()));
}

// Takes the selected top-level graphics out; undoing the record puts them back. Returns how
// many.
Variant UndoRecordObject::removeSelected(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    std::size_t removed = 0;
    try {
        removed = d.removeSelectedUnderUndoRecord(record_);
    } catch (...) {
        rethrowFor(m);
    }
    return Variant(static_cast<std::int32_t>(removed));
}

// Keeps a layer (and which layer is current) as it is; undoing the record gives it back.
Variant UndoRecordObject::keepLayer(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    const engine::Index layer = layerArg(d, a, 0);
    try {
        d.keepLayerUnderUndoRecord(record_, layer);
    } catch (...) {
        rethrowFor(m);
    }
    return {};
}

// A block reference replaced by the graphics it draws, where it draws them, under the record;
// returns how many there are.
Variant UndoRecordObject::explode(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    auto& g = objectArg<GraphicObject>(a, 0, "graphic");
    if (g.session() != s_ || g.drawingId() != drawing_)
        fail(m, "the graphic belongs to another drawing");
    const engine::Index i = s_->graphic(d, g.graphicId(), m);
    if (d.reference(i) == nullptr) fail(m, "the graphic is no block reference");
    std::size_t made = 0;
    try {
        const std::vector<engine::Index> pieces = engine::explodeReference(d, i, d.containerOf(i));
        for (const engine::Index piece : pieces) d.addToUndoRecord(record_, piece);
        d.removeUnderUndoRecord(record_, i);
        made = pieces.size();
    } catch (...) {
        rethrowFor(m);
    }
    return Variant(static_cast<std::int32_t>(made));
}

Variant UndoRecordObject::close(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    try {
        d.closeUndoRecord(record_);
    } catch (...) {
        rethrowFor(m);
    }
    return {};
}

Variant UndoRecordObject::caption(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    const engine::UndoRecord* r = d.undoRecord(record_);
    // A drawing can be open while the record is no longer in it, so this case has its own message.
    if (!r) gone(m, "The undo record has been discarded");
    return Variant(utf16(r->caption));
}

}  // namespace quillex::objects
