#pragma once

// Exploding a block reference: the graphics it draws become graphics of their own, where it
// draws them.

#include <vector>

#include "quillex/engine/drawing.h"

namespace quillex::engine {

// Copies of what the reference draws (one level: references in its block stay references,
// placed), and of its visible attributes as plain texts, at the end of `where`, each array
// cell in turn. A copy keeps its style, with ByBlock values and layer "0" taken from the
// reference, so that nothing looks otherwise. A curve the placement squeezes becomes the
// polyline of its chords. Returns the copies; the reference itself stays.
std::vector<Index> explodeReference(Drawing& d, Index reference, Container where);

}  // namespace quillex::engine
