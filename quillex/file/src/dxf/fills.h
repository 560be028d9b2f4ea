#pragma once

// HATCH, WIPEOUT and IMAGE: their groups depend on the groups before them (counts, edge
// types), so their entities keep every pair and are read here, in order.

#include <string>
#include <vector>

#include "curves.h"
#include "entity.h"
#include "quillex/engine/fill.h"

namespace quillex::file::dxf {

struct ReadFill {
    engine::Fill fill;
    std::vector<Point3> vertices;
    std::string imageHandle;  // an IMAGE's IMAGEDEF, found in the objects later
};

// The fill of a HATCH, WIPEOUT or IMAGE entity placed through `T` (its block's map; object
// coordinates are the reader's). False for one with no usable boundary or values that are
// not finite numbers.
bool readFill(const Entity& e, const Xform& T, ReadFill& out);

}  // namespace quillex::file::dxf
