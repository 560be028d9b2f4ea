// A text graphic's format: alignment, width, slant and paragraphs.

#include "classes.h"
#include "convert.h"

namespace quillex::objects {

// The reference points into the drawing's own data, so getters read from it at once and
// editTextFormat takes a copy.
const engine::TextFormat& GraphicObject::textFormatOf(std::string_view member) {
    auto [d, i] = g(member);
    if (d->typeName(i) != "TEXT") fail(member, "the graphic is not a text");
    return d->textFormat(i);
}

template <class Edit>
void GraphicObject::editTextFormat(Args& a, Edit&& edit) {
    const std::string_view m = a.where();
    // The edit works on a copy, so if it throws, for instance on a bad argument, the graphic keeps
    // its old format.
    engine::TextFormat format = textFormatOf(m);
    edit(format);
    auto [d, i] = g(m);
    try {
        // The whole format goes back in one call; an engine refusal is raised again under the
        // member's name.
        d->setTextFormat(i, std::move(format));
    } catch (...) {
        rethrowFor(m);
    }
}

Variant GraphicObject::textAlignment(Args& a) {
    // The enum goes out as its number, on the same 0 to 5 scale the setter accepts.
    return Variant(static_cast<std::int32_t>(textFormatOf(a.where()).align));
}
void GraphicObject::setTextAlignment(Args& a) {
    // The new value is the last argument of a put.
    const std::int32_t v = argInteger(a, a.size() - 1);
    // Checked before the cast, which would accept any number: 5 passes, 6 and -1 are refused.
    if (v < 0 || v > 5) fail(a.where(), "the alignment must be 0 (left) to 5 (fit)");
    editTextFormat(a, [&](engine::TextFormat& f) { f.align = static_cast<engine::TextAlign>(v); });
}
Variant GraphicObject::textBaseline(Args& a) {
    return Variant(static_cast<std::int32_t>(textFormatOf(a.where()).baseline));
}
void GraphicObject::setTextBaseline(Args& a) {
    const std::int32_t v = argInteger(a, a.size() - 1);
    // The baseline has four values, so 3 is the highest accepted.
    if (v < 0 || v > 3) fail(a.where(), "the baseline must be 0 (baseline) to 3 (top)");
    editTextFormat(
        a, [&](engine::TextFormat& f) { f.baseline = static_cast<engine::TextBaseline>(v); });
}
Variant GraphicObject::textAlignmentPoint(Args& a) {
    const engine::Point3 p = textFormatOf(a.where()).alignPoint;
    // Returned as a new array of x, y and z; changing it does not move the text.
    automation::Array out = automation::Array::vector(3);
    out.elements()[0] = Variant(p.x);
    out.elements()[1] = Variant(p.y);
    out.elements()[2] = Variant(p.z);
    return Variant(std::move(out));
}
Variant GraphicObject::textWidthFactor(Args& a) {
    return Variant(textFormatOf(a.where()).widthFactor);
}
void GraphicObject::setTextWidthFactor(Args& a) {
    // No range is tested here; a value the engine refuses comes back as an error from
    // editTextFormat.
    editTextFormat(a, [&](engine::TextFormat& f) { f.widthFactor = putNumber(a); });
}
Variant GraphicObject::textOblique(Args& a) {
    return Variant(textFormatOf(a.where()).oblique);
}
void GraphicObject::setTextOblique(Args& a) {
    editTextFormat(a, [&](engine::TextFormat& f) { f.oblique = putNumber(a); });
}
Variant GraphicObject::textStyleName(Args& a) {
    auto [d, i] = g(a.where());
    // The graphic holds only an index into the drawing's style table, so the name is read from
    // there.
    return Variant(utf16(d->textStyles()[d->textStyle(i)].name));
}
Variant GraphicObject::textParagraphs(Args& a) {
    return Variant(textFormatOf(a.where()).paragraphs);
}
Variant GraphicObject::textAttachment(Args& a) {
    return Variant(static_cast<std::int32_t>(textFormatOf(a.where()).attachment));
}
void GraphicObject::setTextAttachment(Args& a) {
    const std::int32_t v = argInteger(a, a.size() - 1);
    // The range check also protects the narrowing to 8 bits below, where 257 would otherwise turn
    // into 1.
    if (v < 1 || v > 9) fail(a.where(), "the attachment must be 1 (top left) to 9 (bottom right)");
    editTextFormat(a, [&](engine::TextFormat& f) { f.attachment = static_cast<std::uint8_t>(v); });
}
Variant GraphicObject::textReferenceWidth(Args& a) {
    return Variant(textFormatOf(a.where()).referenceWidth);
}
void GraphicObject::setTextReferenceWidth(Args& a) {
    editTextFormat(a, [&](engine::TextFormat& f) { f.referenceWidth = putNumber(a); });
}
Variant GraphicObject::textLineSpacing(Args& a) {
    return Variant(textFormatOf(a.where()).lineSpacing);
}
void GraphicObject::setTextLineSpacing(Args& a) {
    // putNumber runs inside the edit, after the graphic has been found and confirmed to be a text,
    // so that error is raised before one about the number.
    editTextFormat(a, [&](engine::TextFormat& f) { f.lineSpacing = putNumber(a); });
}
Variant GraphicObject::textContent(Args& a) {
    return Variant(utf16(textFormatOf(a.where()).content));
}

}  // namespace quillex::objects
