/*
 * Answers read-only questions about a graphic's block reference: block name, scale, rotation, and
 * the counts and spacings of its rows and columns. The numeric getters fetch the reference through
 * referenceOf and pass it to orPlain, so a graphic without one yields default values instead of an
 * error.
 */
#include "classes.h"
#include "convert.h"

namespace quillex::objects {

// --- a Graphic's block reference -------------------------------------------------------------

const engine::BlockReference* GraphicObject::referenceOf(std::string_view member) {
    auto [d, i] = g(member);
    // Null when the graphic is no block reference; callers go through orPlain before reading a
    // field.
    return d->reference(i);
}

namespace {
// Any other graphic answers with a plain reference's values.
const engine::BlockReference& orPlain(const engine::BlockReference* r) {
    // Static, so the reference handed out stays valid after the return.
    static const engine::BlockReference plain;
    return r ? *r : plain;
}
}  // namespace

Variant GraphicObject::blockName(Args& a) {
    auto [d, i] = g(a.where());
    const engine::BlockReference* r = d->reference(i);
    // The null test must come first. With 4 blocks, index 3 gives a name and index 4 an empty
    // string.
    return Variant(r && r->block < d->blocks().size() ? utf16(d->blocks()[r->block].name)
                                                      : std::u16string());
}

Variant GraphicObject::xScale(Args& a) {
    return Variant(orPlain(referenceOf(a.where())).scale.x);
}
Variant GraphicObject::yScale(Args& a) {
    return Variant(orPlain(referenceOf(a.where())).scale.y);
}
Variant GraphicObject::zScale(Args& a) {
    return Variant(orPlain(referenceOf(a.where())).scale.z);
}
Variant GraphicObject::referenceRotation(Args& a) {
    return Variant(orPlain(referenceOf(a.where())).rotation);
}
Variant GraphicObject::columns(Args& a) {
    return Variant(orPlain(referenceOf(a.where())).columns);
}
Variant GraphicObject::rows(Args& a) {
    return Variant(orPlain(referenceOf(a.where())).rows);
}
Variant GraphicObject::columnSpacing(Args& a) {
    return Variant(orPlain(referenceOf(a.where())).columnSpacing);
}
Variant GraphicObject::rowSpacing(Args& a) {
    return Variant(orPlain(referenceOf(a.where())).rowSpacing);
}

}  // namespace quillex::objects
