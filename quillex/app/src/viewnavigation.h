#pragma once

// The window's zooms and pans as changes of a view's visible rectangle (view coordinates,
// `top` the upper edge, y up), kept apart from the window so the arithmetic reads plainly.

#include <optional>

#include "quillex/engine/geometry.h"

namespace quillex::app {

struct ViewXY {
    double x = 0, y = 0;
};

// The rectangle scaled by `factor` (0.5 enlarges the picture) about `fixed`, which stays where
// it shows in the window. Nothing when the result would not be a usable rectangle.
std::optional<engine::ViewRect> zoomedAbout(const engine::ViewRect& rect, ViewXY fixed,
                                            double factor);

// The rectangle moved by (dx, dy).
std::optional<engine::ViewRect> moved(const engine::ViewRect& rect, double dx, double dy);

// The rectangle with these two opposite corners; nothing when it has no width or height.
std::optional<engine::ViewRect> spanning(ViewXY a, ViewXY b);

// Where Zoom In and Zoom Out hold still: the middle of the part of the drawing that shows, or
// of the whole drawing when none of it shows, so that zooming in never leaves an empty view;
// the view's own centre for an empty drawing.
ViewXY zoomCentre(const engine::ViewRect& shown, const std::optional<engine::ViewBox>& drawing);

}  // namespace quillex::app
