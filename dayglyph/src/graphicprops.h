#pragma once

// A graphic's named properties, reached by key and read or written through `Property.Value`
// with its leading index 0 as a 32-bit integer, as the regen contract passes it.

#include <string_view>

#include "automation/variant.h"
#include "hostrefs/objects.h"

namespace dayglyph {

// `g.Properties.Item(key).Value(0)`.
automation::Variant propertyValue(const host::Graphic& g, std::u16string_view key);
// `g.Properties.Item(key).Value(0) = value`.
void setPropertyValue(const host::Graphic& g, std::u16string_view key,
                      const automation::Variant& value);

}  // namespace dayglyph
