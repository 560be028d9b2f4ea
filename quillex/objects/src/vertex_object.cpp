/*
 * Gives scripts the vertices of one graphic, as a list that counts, fetches and appends, and as
 * single points with X, Y and Z. The objects hold ids and an index instead of engine pointers, so
 * a call looks the drawing and the graphic up again through the session before it touches them. A
 * vertex is either bound to a graphic, where reads and writes go to the drawing, or free, where it
 * carries its own point and no graphic id.
 */
#include "classes.h"
#include "convert.h"

namespace quillex::objects {

// --- Vertices --------------------------------------------------------------------------------

std::span<const Member<VerticesObject>> VerticesObject::members() {
    using V = VerticesObject;
    static const Member<V> table[] = {
        {.name = "Count", .get = &V::count, .property = "i"},
        {.name = "Item", .get = &V::item, .minArgs = 1, .maxArgs = 1},
        {.name = "Add", .get = &V::add, .minArgs = 3, .maxArgs = 11, .argTypes = "dddbbbbb"},
    };
    return table;
}

Variant VerticesObject::count(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    return Variant(static_cast<std::int32_t>(d.vertexCount(s_->graphic(d, graphic_, m))));
}

Variant VerticesObject::item(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    const engine::Index g = s_->graphic(d, graphic_, m);
    const std::int32_t i = argInteger(a, 0);
    const std::uint32_t n = d.vertexCount(g);
    // The index counts from 0: with 2 vertices, 0 and 1 pass and 2 fails.
    if (i < 0 || static_cast<std::uint32_t>(i) >= n)
        fail(m,
             "index " + std::to_string(i) + " is out of range (the graphic has " +
                 std::to_string(n) + " vertices)",
             automation::Error::kSubscriptOutOfRange);
    return Variant(
        std::make_shared<VertexObject>(s_, drawing_, graphic_, static_cast<std::uint32_t>(i)));
}

Variant VerticesObject::add(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    const engine::Index g = s_->graphic(d, graphic_, m);
    const engine::Point3 p{argNumber(a, 0), argNumber(a, 1), argNumber(a, 2)};
    namespace vf = engine::vertexflag;
    std::uint8_t flags = 0;
    if (argBool(a, 3, true)) flags |= vf::kPenDown;
    if (argBool(a, 4, true)) flags |= vf::kSelectable;
    if (argBool(a, 5, true)) flags |= vf::kSnappable;
    if (argBool(a, 6, true)) flags |= vf::kEditable;
    if (argBool(a, 7, false)) flags |= vf::kLinked;
    try {
        d.addVertex(g, p, flags);
    } catch (...) {
        rethrowFor(m);
    }
    // This relies on the engine appending: with 2 vertices before the call the count is now 3, so
    // the new vertex has index 2.
    return Variant(std::make_shared<VertexObject>(s_, drawing_, graphic_, d.vertexCount(g) - 1));
}

// --- Vertex ----------------------------------------------------------------------------------

std::span<const Member<VertexObject>> VertexObject::members() {
    using V = VertexObject;
    static const Member<V> table[] = {
        {.name = "X", .get = &V::x, .put = &V::setX, .property = "d"},
        {.name = "Y", .get = &V::y, .put = &V::setY, .property = "d"},
        {.name = "Z", .get = &V::z, .put = &V::setZ, .property = "d"},
        {.name = "Clone", .get = &V::clone},
    };
    return table;
}

engine::Point3 VertexObject::point(std::string_view member) {
    if (graphic_.isNone()) {
        s_->checkAlive(member);
        return point_;
    }
    engine::Drawing& d = s_->drawing(drawing_, member);
    const engine::Index g = s_->graphic(d, graphic_, member);
    // A bound vertex is known by its position, and the graphic may have lost vertices since this
    // object was made, so the index is checked on each read.
    if (index_ >= d.vertexCount(g)) gone(member, "The vertex has been deleted");
    return d.vertex(g, index_);
}

void VertexObject::set(Args& a, int axis) {
    const std::string_view m = a.where();
    // Reading the point first checks that the vertex still exists and keeps the other two
    // coordinates, since the engine takes a whole point.
    engine::Point3 p = point(m);
    const double value = putNumber(a);
    (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = value;
    if (graphic_.isNone()) {
        point_ = p;
        return;
    }
    engine::Drawing& d = s_->drawing(drawing_, m);
    d.setVertex(s_->graphic(d, graphic_, m), index_, p);
}

Variant VertexObject::x(Args& a) {
    return Variant(point(a.where()).x);
}
Variant VertexObject::y(Args& a) {
    return Variant(point(a.where()).y);
}
Variant VertexObject::z(Args& a) {
    return Variant(point(a.where()).z);
}

// Works for bound and free vertices alike, as point() serves both; the copy has no graphic, so
// later changes to it leave the drawing alone.
Variant VertexObject::clone(Args& a) {
    return Variant(std::make_shared<VertexObject>(s_, point(a.where())));
}

}  // namespace quillex::objects
