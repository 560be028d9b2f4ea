/*
 * Offers an image to automation callers through a table of getters that read image_ on each call.
 */
#include "picture.h"

namespace magnifystep {

using automation::Args;
using automation::Variant;

// The table is static because the returned span only points at it.
std::span<const automation::Member<Picture>> Picture::members() {
    static const automation::Member<Picture> table[] = {
        {.name = "Type", .get = &Picture::Type},
        {.name = "Width", .get = &Picture::Width},
        {.name = "Height", .get = &Picture::Height},
        {.name = "Pixels", .get = &Picture::Pixels},
    };
    return table;
}

Variant Picture::Type(Args&) {
    return std::int16_t{1};
}

Variant Picture::Width(Args&) {
    return std::int32_t{image_.width()};
}

Variant Picture::Height(Args&) {
    return std::int32_t{image_.height()};
}

Variant Picture::Pixels(Args&) {
    // Each pair is a lower bound and a length: a 16 by 15 image gives x 0 to 15 and y 0 to 14.
    automation::Array pixels({{0, image_.width()}, {0, image_.height()}});
    // The mask removes the alpha byte, so opaque magenta FFFF00FF is stored as 00FF00FF.
    for (int y = 0; y < image_.height(); ++y)
        for (int x = 0; x < image_.width(); ++x)
            pixels.at(x, y) = static_cast<std::int32_t>(image_.pixel(x, y) & 0xFFFFFFu);
    return pixels;
}

}  // namespace magnifystep
