#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QImage>
#include <QRgb>

#include "quillex/engine/graphic.h"
#include "quillex/engine/id.h"

namespace quillex::engine {
class Drawing;
struct View;
}  // namespace quillex::engine

namespace quillex::render {

// Colours and marks of one redraw.
struct RenderOptions {
    QRgb background = qRgb(255, 255, 255);
    // Colour 7's, and what graphics with colour ByBlock outside any block are drawn in.
    QRgb foreground = qRgb(0, 0, 0);
    QRgb selection = qRgb(0, 120, 215);
    // Side of the square drawn on each vertex of a selected graphic, in pixels.
    int vertexMark = 5;
    // Clear the surface to the background first (a full redraw); off for drawing one graphic.
    bool clear = true;
    // Draw lines as wide as their lineweights; none: as the drawing says.
    std::optional<bool> lineweights;
    // The top-level graphics drawn: those it says yes to (walked in order); none: all.
    std::function<bool(engine::Index)> shows;
};

// Draws the drawing as the view sees it into the surface: the background, then every top-level
// graphic with its children. Block definitions are not drawn. A view whose redrawing is
// disabled leaves the surface as it is.
void renderView(const engine::Drawing& drawing, const engine::View& view, QImage& surface,
                const RenderOptions& options = {});

// Draws the picture renderView draws on a surface as wide as `band` and `height` rows tall,
// band after band into `band`, handing each to `done` with its first row and how many of its
// rows belong to the picture (fewer in the last) before drawing the next; so a picture too large
// to hold whole comes out pixel for pixel as drawn whole. Keeps nothing for later redraws. False
// when `done` said stop (false) or the band is no surface to draw on.
bool renderInBands(const engine::Drawing& drawing, const engine::View& view, int height,
                   QImage& band, const std::function<bool(int top, int rows)>& done,
                   const RenderOptions& options = {});

// Draws one graphic (with its children) over what the surface holds; nothing when the view's
// redrawing is disabled.
void renderGraphic(const engine::Drawing& drawing, const engine::View& view,
                   engine::GraphicId graphicId, QImage& surface, const RenderOptions& options = {});

// Drops what redraws keep for a drawing (its culling grid, its lines sorted by tiles); for a
// drawing being closed.
// Optional: what is kept is also dropped when newer drawings need the room.
void releaseCaches(const engine::Drawing& drawing);

}  // namespace quillex::render
