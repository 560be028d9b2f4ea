#pragma once

// The circle of a given radius tangent to two graphics (CIRCLE's TTR option), in the x-y
// plane: each graphic is a line taken as running on without end, or a circle (an arc as its
// whole circle). Of the circles that touch both, the one whose points of contact lie nearest
// the points the user picked the graphics at.

#include <optional>

#include "quillex/engine/geometry.h"

namespace quillex::app {

struct TangentTo {
    bool round = false;
    engine::Point3 a, b;  // a line through a and b
    engine::Point3 centre;
    double radius = 0;      // a circle
    engine::Point3 picked;  // where the user picked it
};

struct CircleFit {
    engine::Point3 centre;
    double radius = 0;
};

// Nothing when no circle of that radius touches both.
std::optional<CircleFit> tangentCircle(const TangentTo& first, const TangentTo& second,
                                       double radius);

}  // namespace quillex::app
