#pragma once

// Areas the renderer fills besides hatches: a SOLID's four corners, and the bands a polyline
// with widths covers. Every picture (window, PNG, SVG, PDF) fills the same rings.

#include <span>
#include <vector>

#include "quillex/engine/curve.h"
#include "quillex/engine/drawing.h"

namespace quillex::render {

// A SOLID or TRACE as the reader makes it (its corners round it, the first again): drawn
// filled.
bool filledCorners(const engine::Drawing& d, engine::Index g);

// Whether the polyline has a width other than 0 anywhere.
bool hasWidths(const engine::Curve& curve);
// The widest of its widths.
double widestWidth(const engine::Curve& curve);

// The pieces a polyline's widths cover: a band along each segment that has width, tapering from
// its start width to its end width (along the arc of a bulged one), and the notch outside each
// corner where two such bands meet, mitred; chords within `tolerance`. Each ring is turned the same
// way, so that filled together by the non-zero rule they make one area.
std::vector<std::vector<engine::Point3>> widthPieces(const engine::Curve& curve,
                                                     std::span<const engine::Point3> vertices,
                                                     double tolerance);

}  // namespace quillex::render
