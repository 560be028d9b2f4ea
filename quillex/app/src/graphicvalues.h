#pragma once

// What the window reads of a graphic through the object model: its vertices and its curve's
// values, as plain numbers.

#include <vector>

#include "automation/ref.h"
#include "quillex/engine/geometry.h"

namespace quillex::app {

std::vector<engine::Point3> verticesOf(const automation::Ref& graphic);
// CurveParameters (a circle's radius first), CurveBulges; empty when it has none.
std::vector<double> curveParameters(const automation::Ref& graphic);
std::vector<double> curveBulges(const automation::Ref& graphic);

}  // namespace quillex::app
