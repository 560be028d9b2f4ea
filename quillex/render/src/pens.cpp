/*
 * Turns the styles of a drawing's graphics into pens: colour, dashes, width and whether to draw at
 * all. A Pens resolves each style once when made, then looks the result up by style index. Parts
 * of a holder can inherit from the holder's pen, so those that do are resolved afresh for it. Both
 * ways go through resolve, which replaces inherited settings with actual values.
 */
#include "quillex/render/pens.h"

#include <array>
#include <cmath>

#include "quillex/engine/drawing.h"

namespace quillex::render {

namespace {

// 0xRRGGBB by ACI number; 0 (ByBlock) is never drawn as itself.
constexpr std::array<std::uint32_t, 256> kAci{
    0x000000, 0xff0000, 0xffff00, 0x00ff00, 0x00ffff, 0x0000ff, 0xff00ff, 0xffffff, 0x808080,
    0xc0c0c0, 0xff0000, 0xff7f7f, 0xa50000, 0xa55252, 0x7f0000, 0x7f3f3f, 0x4c0000, 0x4c2626,
    0x260000, 0x261313, 0xff3f00, 0xff9f7f, 0xa52900, 0xa56752, 0x7f1f00, 0x7f4f3f, 0x4c1300,
    0x4c2f26, 0x260900, 0x261713, 0xff7f00, 0xffbf7f, 0xa55200, 0xa57c52, 0x7f3f00, 0x7f5f3f,
    0x4c2600, 0x4c3926, 0x261300, 0x261c13, 0xffbf00, 0xffdf7f, 0xa57c00, 0xa59152, 0x7f5f00,
    0x7f6f3f, 0x4c3900, 0x4c4226, 0x261c00, 0x262113, 0xffff00, 0xffff7f, 0xa5a500, 0xa5a552,
    0x7f7f00, 0x7f7f3f, 0x4c4c00, 0x4c4c26, 0x262600, 0x262613, 0xbfff00, 0xdfff7f, 0x7ca500,
    0x91a552, 0x5f7f00, 0x6f7f3f, 0x394c00, 0x424c26, 0x1c2600, 0x212613, 0x7fff00, 0xbfff7f,
    0x52a500, 0x7ca552, 0x3f7f00, 0x5f7f3f, 0x264c00, 0x394c26, 0x132600, 0x1c2613, 0x3fff00,
    0x9fff7f, 0x29a500, 0x67a552, 0x1f7f00, 0x4f7f3f, 0x134c00, 0x2f4c26, 0x092600, 0x172613,
    0x00ff00, 0x7fff7f, 0x00a500, 0x52a552, 0x007f00, 0x3f7f3f, 0x004c00, 0x264c26, 0x002600,
    0x132613, 0x00ff3f, 0x7fff9f, 0x00a529, 0x52a567, 0x007f1f, 0x3f7f4f, 0x004c13, 0x264c2f,
    0x002609, 0x135817, 0x00ff7f, 0x7fffbf, 0x00a552, 0x52a57c, 0x007f3f, 0x3f7f5f, 0x004c26,
    0x264c39, 0x002613, 0x13581c, 0x00ffbf, 0x7fffdf, 0x00a57c, 0x52a591, 0x007f5f, 0x3f7f6f,
    0x004c39, 0x264c42, 0x00261c, 0x135858, 0x00ffff, 0x7fffff, 0x00a5a5, 0x52a5a5, 0x007f7f,
    0x3f7f7f, 0x004c4c, 0x264c4c, 0x002626, 0x135858, 0x00bfff, 0x7fdfff, 0x007ca5, 0x5291a5,
    0x005f7f, 0x3f6f7f, 0x00394c, 0x26427e, 0x001c26, 0x135858, 0x007fff, 0x7fbfff, 0x0052a5,
    0x527ca5, 0x003f7f, 0x3f5f7f, 0x00264c, 0x26397e, 0x001326, 0x131c58, 0x003fff, 0x7f9fff,
    0x0029a5, 0x5267a5, 0x001f7f, 0x3f4f7f, 0x00134c, 0x262f7e, 0x000926, 0x131758, 0x0000ff,
    0x7f7fff, 0x0000a5, 0x5252a5, 0x00007f, 0x3f3f7f, 0x00004c, 0x26267e, 0x000026, 0x131358,
    0x3f00ff, 0x9f7fff, 0x2900a5, 0x6752a5, 0x1f007f, 0x4f3f7f, 0x13004c, 0x2f267e, 0x090026,
    0x171358, 0x7f00ff, 0xbf7fff, 0x5200a5, 0x7c52a5, 0x3f007f, 0x5f3f7f, 0x26004c, 0x39267e,
    0x130026, 0x1c1358, 0xbf00ff, 0xdf7fff, 0x7c00a5, 0x9152a5, 0x5f007f, 0x6f3f7f, 0x39004c,
    0x42264c, 0x1c0026, 0x581358, 0xff00ff, 0xff7fff, 0xa500a5, 0xa552a5, 0x7f007f, 0x7f3f7f,
    0x4c004c, 0x4c264c, 0x260026, 0x581358, 0xff00bf, 0xff7fdf, 0xa5007c, 0xa55291, 0x7f005f,
    0x7f3f6f, 0x4c0039, 0x4c2642, 0x26001c, 0x581358, 0xff007f, 0xff7fbf, 0xa50052, 0xa5527c,
    0x7f003f, 0x7f3f5f, 0x4c0026, 0x4c2639, 0x260013, 0x58131c, 0xff003f, 0xff7f9f, 0xa50029,
    0xa55267, 0x7f001f, 0x7f3f4f, 0x4c0013, 0x4c262f, 0x260009, 0x581317, 0x333333, 0x5b5b5b,
    0x848484, 0xadadad, 0xd6d6d6, 0xffffff,
};

// What DXF calls the default lineweight.
constexpr std::int16_t kDefaultWeight = 25;

// resolve rules out ByLayer and ByBlock before calling this. Number 7 comes from the options and
// not the table, so that the caller can suit it to the background.
QRgb colourOf(engine::Color c, const PenOptions& o) {
    if (c.kind() == engine::Color::Kind::True) return 0xff000000u | c.trueColor();
    const int aci = c.aci();
    return aci == 7 ? o.colour7 : aciColour(aci);
}

}  // namespace

// A number outside 1 to 255 gives opaque black. Number 7 gives the table's white here; colourOf is
// what replaces it.
QRgb aciColour(int aci) noexcept {
    if (aci < 1 || aci > 255) return 0xff000000u;
    return 0xff000000u | kAci[static_cast<std::size_t>(aci)];
}

double drawingLinetypeScale(const engine::Drawing& d) {
    const engine::Property* p = d.properties().get("LinetypeScale");
    const double s = p ? p->value.number(1) : 1;
    // A zero, negative, infinite or NaN scale would leave dashes without a usable length, so it
    // counts as 1.
    return std::isfinite(s) && s > 0 ? s : 1;
}

bool drawingShowsLineweights(const engine::Drawing& d) {
    const engine::Property* p = d.properties().get("LineweightDisplay");
    return p && p->value.number(0) != 0;
}

Pens::Pens(const engine::Drawing& drawing, const PenOptions& options)
    : d_(drawing), options_(options), drawingScale_(drawingLinetypeScale(drawing)) {
    pens_.reserve(drawing.styles().size());
    // Kept in style order, so that a style's index is also its pen's. A style added to the drawing
    // later has no pen here.
    for (const engine::GraphicStyle& s : drawing.styles()) pens_.push_back(resolve(s, nullptr));
}

const Pen& Pens::of(engine::Index g) const noexcept {
    return pens_[d_.styleIndex(g)];
}

Pen Pens::of(engine::Index g, const Pen& holder) const {
    const engine::GraphicStyle& s = d_.style(g);
    // Most parts of a holder need nothing of it.
    if (s.layer != 0 && s.color.kind() != engine::Color::Kind::ByBlock &&
        s.linetype != engine::kLinetypeByBlock && s.lineweight != engine::lineweight::kByBlock)
        return of(g);
    // The test above must cover each setting for which resolve looks at the holder; one left out
    // would get the table's pen, resolved without a holder.
    return resolve(s, &holder);
}

Pen Pens::resolve(const engine::GraphicStyle& s, const Pen* holder) const {
    Pen pen;
    // Settled first, because the ByLayer values below are read from this layer: a part on layer 0
    // takes those of its holder's layer.
    pen.layer = s.layer == 0 && holder ? holder->layer : s.layer;
    const auto& layers = d_.layers();
    // A layer number out of range reads layer 0 instead, so the drawing needs at least one layer.
    const engine::Layer& layer = layers[pen.layer < layers.size() ? pen.layer : 0];
    // Takes no account of the holder, so whoever walks the parts must stop at a holder that is not
    // drawn.
    pen.drawn = s.visible && layer.on && !layer.frozen;

    switch (s.color.kind()) {
        case engine::Color::Kind::ByLayer:
            // A layer's colour is an ACI number or a true colour.
            pen.colour = layer.color.kind() == engine::Color::Kind::ByLayer ||
                                 layer.color.kind() == engine::Color::Kind::ByBlock
                             ? options_.colour7
                             : colourOf(layer.color, options_);
            break;
        case engine::Color::Kind::ByBlock:
            pen.colour = holder ? holder->colour : options_.colour7;
            break;
        default:
            pen.colour = colourOf(s.color, options_);
    }

    pen.linetype = s.linetype == engine::kLinetypeByLayer ? layer.linetype
                   : s.linetype == engine::kLinetypeByBlock
                       ? (holder ? holder->linetype : engine::kLinetypeContinuous)
                       : s.linetype;
    // A layer's own linetype can itself be an inherited kind, with nothing further to ask. The
    // range check must come before the pattern is looked up below.
    if (pen.linetype == engine::kLinetypeByLayer || pen.linetype == engine::kLinetypeByBlock ||
        pen.linetype >= d_.linetypes().size())
        pen.linetype = engine::kLinetypeContinuous;
    // A holder's scale already includes the drawing's, so only one of them is used. With a drawing
    // scale of 2 and a holder's pen at 6, a part scaled by 0.5 gets 3 if its linetype is ByBlock,
    // and 1 otherwise.
    pen.linetypeScale =
        (holder && s.linetype == engine::kLinetypeByBlock ? holder->linetypeScale : drawingScale_) *
        s.linetypeScale;
    pen.dashes = d_.linetypes()[pen.linetype].pattern;
    // A pattern that draws nothing, or has nothing but dashes, is a continuous line.
    bool gaps = false, ink = false;
    // A dot, of length 0, counts as ink: {0, -1} stays a pattern, while {-1} and {2, 1} become
    // continuous.
    for (const double dash : pen.dashes) {
        gaps = gaps || dash < 0;
        ink = ink || dash >= 0;
    }
    if (!gaps || !ink) pen.dashes = {};

    const std::int16_t weight = s.lineweight == engine::lineweight::kByLayer ? layer.lineweight
                                : s.lineweight == engine::lineweight::kByBlock
                                    ? (holder ? holder->lineweight : kDefaultWeight)
                                    : s.lineweight;
    pen.lineweight = weight < 0 ? kDefaultWeight : weight;
    // Weights are in hundredths of a millimetre: 50 at 4 pixels per mm gives 2 pixels. At 1 pixel
    // per mm a weight of 25 rounds to 0, and the minimum of 1 keeps the line visible.
    if (options_.lineweights)
        pen.width = std::max(
            1, static_cast<int>(std::lround(pen.lineweight / 100.0 * options_.pixelsPerMm)));
    return pen;
}

}  // namespace quillex::render
