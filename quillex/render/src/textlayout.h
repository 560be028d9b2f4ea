#pragma once

// A text graphic laid out in runs of one font each, measured with the font its style names:
// in the text's own frame (x along its direction, y up, in world units from its point), each
// run's height the height of its capitals, as DXF gives a text's height.

#include <QFont>
#include <QRgb>
#include <QString>
#include <optional>
#include <vector>

#include "quillex/engine/graphic.h"
#include "quillex/engine/tables.h"

namespace quillex::engine {
class Drawing;
}

namespace quillex::render {

struct FontMeasure;

struct TextRun {
    QString text;
    const FontMeasure* measure = nullptr;  // of `font`
    QFont font;                            // family, weight and slant; drawers give the size
    double x = 0, y = 0;                   // where its baseline starts
    double height = 0;                     // of its capitals
    double width = 0;                      // its advance, widths and all
    double widthFactor = 1;
    double slant = 0;                     // tan of the oblique angle, the top to the right
    std::optional<engine::Color> colour;  // an inline colour: an ACI number or a true colour
    bool underline = false, overline = false;
};

struct TextLayout {
    std::vector<TextRun> runs;
    double rotation = 0;  // of the frame, anticlockwise from the x axis
    // The box of the runs in the frame, descenders and all; the tallest run's capitals.
    double left = 0, right = 0, bottom = 0, top = 0;
    double tallest = 0;
};

// The measures of a font, in ems (the font's pixel size).
struct FontMeasure {
    double capHeight = 0.7;
    double ascent = 0.9;
    double descent = 0.2;
    // The advance of a text.
    double advance(const QString& text) const;
    QFont font;  // at the reference size
};
// The measures of the font (family, weight, slant), kept for later texts on this thread.
const FontMeasure& measureOf(const QFont& font);

// The font a text style names: its TrueType family, or a sans-serif face for SHX fonts and
// names this system lacks.
QFont fontOfStyle(const engine::TextStyle& style);

// Lays out text graphic g (nothing for one without text).
void layOut(const engine::Drawing& d, engine::Index g, TextLayout& out);

// The colour a run is drawn in: its inline colour, unless the text is drawn selected (in
// `textColour`, the selection's), or the text's.
QRgb runColour(const TextRun& run, QRgb textColour, QRgb colour7, bool selected);

// The run's font at the pixel size that gives its capitals `capPixels`, rounded to whole
// pixels, and the scale that makes up for the rounding.
struct SizedFont {
    QFont font;
    double scale = 1;
    double ascent = 0;  // pixels, at the font's size
};
SizedFont sizedFont(const TextRun& run, double capPixels);

}  // namespace quillex::render
