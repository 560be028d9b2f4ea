#pragma once

// What a pick finds: one graphic near a point of the view plane. The index that finds them is
// in pickindex.h, which only the drawing's own sources and the tests include.

#include <cstdint>

#include "quillex/engine/graphic.h"

namespace quillex::engine {

// One graphic near the pick point.
struct PickCandidate {
    Index graphic = kNone;        // a top-level graphic of the drawing
    double distance2 = 0;         // squared view distance to its nearest edge or vertex
    Index vertexGraphic = kNone;  // the graphic holding the vertex nearest the point, if any
    std::uint32_t vertex = 0;     // that vertex's index within vertexGraphic
};

// Squared distance from (px, py) to the segment a-b on the view plane.
double segmentDistance2(double px, double py, double ax, double ay, double bx, double by);

}  // namespace quillex::engine
