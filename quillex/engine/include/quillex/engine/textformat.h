#pragma once

// How a text is placed and laid out beyond its point, height and turn. The default is a
// plain text: one line standing on its baseline from its point, upright, of normal width.

#include <cstdint>
#include <string>

#include "quillex/engine/geometry.h"

namespace quillex::engine {

// Where a one-line text's point is along its baseline (DXF's horizontal justification).
enum class TextAlign : std::uint8_t {
    Left = 0,
    Center = 1,
    Right = 2,
    Aligned = 3,  // from the point to `alignPoint`, its height following its width
    Middle = 4,   // centred both ways
    Fit = 5,      // from the point to `alignPoint`, its width squeezed, its height kept
};

// Where the point is across the text (DXF's vertical justification).
enum class TextBaseline : std::uint8_t { Baseline = 0, Bottom = 1, Middle = 2, Top = 3 };

struct TextFormat {
    TextAlign align = TextAlign::Left;
    TextBaseline baseline = TextBaseline::Baseline;
    // The other end of the baseline of an Aligned or Fit text.
    Point3 alignPoint;
    double widthFactor = 1;
    double oblique = 0;  // degrees from upright, clockwise, as DXF gives it

    // A paragraph text (DXF's MTEXT): its point is the attachment point of its box, its
    // lines wrap at `referenceWidth` (0: never), and `content` holds its text with the
    // formatting codes; the graphic's text is the same without them.
    bool paragraphs = false;
    std::uint8_t attachment = 1;  // 1..9: top left, top centre, ... bottom right
    double referenceWidth = 0;
    double lineSpacing = 1;             // a factor of the usual 5/3 of the height
    std::uint8_t lineSpacingStyle = 1;  // 1: at least, 2: exactly
    std::string content;

    bool plain() const { return *this == TextFormat{}; }
    friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

}  // namespace quillex::engine
