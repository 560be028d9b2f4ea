#pragma once

namespace platform {

// The two units of the window boundary. A picture box measures in logical pixels; windows and
// their other controls measure in twips (1/1440 inch). Each unit has its own point type, built
// only by naming both coordinates, so a pixel position never passes where twips are meant: the
// one road between them is platform::toTwips, which knows the screen's twips per pixel.

// A position in a picture box, in logical pixels, as its mouse events deliver it: single
// precision, fractions kept.
struct PixelPoint {
    float x = 0;
    float y = 0;
    constexpr PixelPoint() = default;
    constexpr explicit PixelPoint(float x, float y) : x(x), y(y) {}
    constexpr bool operator==(const PixelPoint&) const = default;
};

// A position over a control measured in twips, as its mouse events deliver it: single
// precision.
struct TwipsPoint {
    float x = 0;
    float y = 0;
    constexpr TwipsPoint() = default;
    constexpr explicit TwipsPoint(float x, float y) : x(x), y(y) {}
    constexpr bool operator==(const TwipsPoint&) const = default;
};

// A control's placement in twips: left, top, width, height. Doubles, as the host view's
// window rectangle takes them. (The toolkit's own QRect is the pixel rectangle.)
struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    constexpr bool operator==(const TwipsRect&) const = default;
};

}  // namespace platform
