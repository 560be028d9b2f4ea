/*
 * Reads and writes one named property of a graphic, looking it up afresh on each call so that no
 * property object is kept between calls.
 */
#include "graphicprops.h"

#include <cstdint>

namespace dayglyph {

namespace {
constexpr std::int32_t kValueIndex = 0;

host::Property propertyOf(const host::Graphic& g, std::u16string_view key) {
    return g.Properties().Item(automation::Variant(key));
}
}  // namespace

automation::Variant propertyValue(const host::Graphic& g, std::u16string_view key) {
    return propertyOf(g, key).get("Value", kValueIndex);
}

void setPropertyValue(const host::Graphic& g, std::u16string_view key,
                      const automation::Variant& value) {
    // Here the value comes before the index.
    propertyOf(g, key).put("Value", value, kValueIndex);
}

}  // namespace dayglyph
