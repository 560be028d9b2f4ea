#pragma once

// What each graphic is drawn with: its style resolved through its layer (and, for ByBlock,
// through the graphic that holds it), in the colours of one background.

#include <cstdint>
#include <span>
#include <vector>

#include <QRgb>

#include "quillex/engine/tables.h"

namespace quillex::engine {
class Drawing;
}

namespace quillex::render {

// The standard palette: the colour of ACI number 1-255, colour 7 as white; black outside.
QRgb aciColour(int aci) noexcept;

struct Pen {
    QRgb colour = 0xff000000;
    bool drawn = true;  // false: invisible, or on a layer off or frozen
    // Where ByLayer values came from; graphics on layer "0" inside this one take it instead.
    engine::Index layer = 0;
    engine::Index linetype = engine::kLinetypeContinuous;
    double linetypeScale = 1;  // the drawing's times the graphic's
    // Dash lengths in world units, before linetypeScale: positive drawn, negative a gap, 0 a
    // dot. Empty: continuous.
    std::span<const double> dashes;
    std::int16_t lineweight = 25;  // hundredths of a millimetre, resolved
    int width = 1;                 // pixels, 1 unless lineweights are shown

    // Drawn by the fast path for lines: continuous and one pixel wide.
    bool plain() const noexcept { return dashes.empty() && width <= 1; }
};

struct PenOptions {
    QRgb colour7 = 0xff000000;  // colour 7, and ByBlock with nothing to take it from
    bool lineweights = false;   // draw lines as wide as their lineweight
    double pixelsPerMm = 96 / 25.4;
};

// The pens of a drawing's styles, worked out once per redraw (a drawing has few styles).
class Pens {
  public:
    Pens(const engine::Drawing& drawing, const PenOptions& options);

    // The pen of a graphic drawn on its own (not through a graphic that holds it).
    const Pen& of(engine::Index g) const noexcept;
    // The pen of a graphic drawn as part of `holder` (an insert or group): ByBlock takes the
    // holder's colour, linetype and lineweight, and layer "0" the holder's layer.
    Pen of(engine::Index g, const Pen& holder) const;
    Pen resolve(const engine::GraphicStyle& style, const Pen* holder) const;

    std::span<const Pen> byStyle() const noexcept { return pens_; }
    const PenOptions& options() const noexcept { return options_; }

  private:
    const engine::Drawing& d_;
    PenOptions options_;
    double drawingScale_;
    std::vector<Pen> pens_;  // per position in the drawing's styles
};

// The drawing's linetype scale ($LTSCALE), 1 unless it says otherwise.
double drawingLinetypeScale(const engine::Drawing& d);
// Whether the drawing asks for lineweights to be shown ($LWDISPLAY).
bool drawingShowsLineweights(const engine::Drawing& d);

}  // namespace quillex::render
