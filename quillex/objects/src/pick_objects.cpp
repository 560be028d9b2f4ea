#include "classes.h"
#include "convert.h"

namespace quillex::objects {

// --- PickResult, PickEntry -------------------------------------------------------------------

std::span<const Member<PickResultObject>> PickResultObject::members() {
    using P = PickResultObject;
    static const Member<P> table[] = {
        {.name = "Count", .get = &P::count, .property = "i"},
        {.name = "Item", .get = &P::item, .minArgs = 1, .maxArgs = 1},
    };
    return table;
}

Variant PickResultObject::count(Args& a) {
    s_->drawing(drawing_, a.where());
    return Variant(static_cast<std::int32_t>(entries_.size()));
}

Variant PickResultObject::item(Args& a) {
    const std::string_view m = a.where();
    s_->drawing(drawing_, m);
    const std::int32_t i = argInteger(a, 0);
    // Zero-based: with two entries 0 and 1 pass, 2 and -1 fail.
    if (i < 0 || static_cast<std::size_t>(i) >= entries_.size())
        fail(m, "index " + std::to_string(i) + " is out of range",
             automation::Error::kSubscriptOutOfRange);
    return Variant(std::make_shared<PickEntryObject>(s_, drawing_, entries_[i]));
}

std::span<const Member<PickEntryObject>> PickEntryObject::members() {
    using P = PickEntryObject;
    static const Member<P> table[] = {
        {.name = "Graphic", .get = &P::graphic, .property = "o"},
        {.name = "Vertex", .get = &P::vertex, .property = "o"},
        {.name = "Distance", .get = &P::distance, .property = "d"},
    };
    return table;
}

Variant PickEntryObject::graphic(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    s_->graphic(d, e_.graphic, m);
    return Variant(makeGraphic(s_, drawing_, e_.graphic));
}

Variant PickEntryObject::vertex(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    // An entry without a vertex is a normal case, answered with an empty object reference before
    // any graphic is looked up.
    if (e_.vertexGraphic.isNone()) return Variant(automation::ObjectRef());
    s_->graphic(d, e_.vertexGraphic, m);
    return Variant(std::make_shared<VertexObject>(s_, drawing_, e_.vertexGraphic, e_.vertex));
}

Variant PickEntryObject::distance(Args& a) {
    s_->drawing(drawing_, a.where());
    return Variant(e_.distance2);
}

}  // namespace quillex::objects
