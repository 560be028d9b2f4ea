#pragma once

// Where the other graphics of a drawing cross a line, for TRIM and EXTEND: points along the line as
// parameters (0 at its start, 1 at its end) with the crossing points themselves, exact where
// the crossing graphic runs along an axis. Read straight from the engine.

#include <optional>
#include <vector>

#include "automation/ref.h"
#include "quillex/engine/drawing.h"

namespace quillex::app {

struct Cut {
    double t = 0;  // along the line, strictly between its ends
    engine::Point3 at;
};

// The crossings of the segment a-b with every shown top-level graphic but `skip` (what does
// not show cuts nothing), in order along it; the x-y plane is where they are looked for.
std::vector<Cut> cutsAlong(const engine::Drawing& drawing, engine::GraphicId skip, engine::Point3 a,
                           engine::Point3 b);
std::vector<Cut> cutsAlong(const automation::Ref& application, engine::DrawingId drawing,
                           engine::GraphicId skip, engine::Point3 a, engine::Point3 b);

// For EXTEND: the nearest crossing of the ray from `end` on away from `from` with every drawn
// top-level graphic but `skip`; none when nothing lies ahead.
std::optional<engine::Point3> firstCutBeyond(const automation::Ref& application,
                                             engine::DrawingId drawing, engine::GraphicId skip,
                                             engine::Point3 from, engine::Point3 end);

}  // namespace quillex::app
