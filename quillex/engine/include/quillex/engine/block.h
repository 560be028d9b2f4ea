#pragma once

// A block definition: a name and the graphics copied into it. Its graphics live in the
// drawing's arrays, flagged as block graphics, so they are never drawn or picked.

#include <string>
#include <vector>

#include "quillex/engine/graphic.h"
#include "quillex/engine/id.h"

namespace quillex::engine {

struct Block {
    BlockId id = {};
    std::string name;  // UTF-8, unique in the drawing (exact comparison), never empty
    std::vector<Index> roots;
};

}  // namespace quillex::engine
