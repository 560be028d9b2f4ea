#pragma once

// The drafting aids that bend a point towards its base: ortho, polar tracking and the grid,
// in view coordinates (x right, y up), apart from the window so the arithmetic reads plainly.

#include <optional>

#include "viewnavigation.h"

namespace quillex::app {

// The point on the horizontal or the vertical through `from` nearest `to`.
ViewXY orthoPoint(ViewXY from, ViewXY to);

struct PolarPoint {
    ViewXY at;
    double degrees = 0;  // the tracked angle, anticlockwise from the x axis, in [0, 360)
};

// When `to` lies within `tolerance` (view units, across the ray) of a ray from `from` at a
// multiple of `incrementDegrees`, the point of that ray at the pointer's distance along it.
std::optional<PolarPoint> polarPoint(ViewXY from, ViewXY to, double incrementDegrees,
                                     double tolerance);

// The grid point nearest `p`, the grid's lines `spacing` apart through the origin.
ViewXY gridPoint(ViewXY p, double spacing);

// The direction from `from` to `to` in degrees, anticlockwise from the x axis, in [0, 360).
double degreesOf(ViewXY from, ViewXY to);

}  // namespace quillex::app
