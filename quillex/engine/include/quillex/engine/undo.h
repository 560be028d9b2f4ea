#pragma once

// Undo records: a caption and the graphics added under it. Undoing a closed record takes its
// graphics out of the drawing (kept, flagged removed); redoing puts them back where they were.

#include <cstdint>
#include <string>
#include <vector>

#include "quillex/engine/graphic.h"

namespace quillex::engine {

using UndoId = std::int32_t;

struct UndoRecord {
    // Where a recorded graphic sat, so redo can put it back.
    struct Entry {
        GraphicId graphic = 0;
        GraphicId parent = 0;  // 0: the drawing's top level
        std::uint32_t position = 0;
    };

    UndoId id = 0;
    std::string caption;
    std::vector<Entry> entries;
    bool closed = false;
    bool undone = false;
};

}  // namespace quillex::engine
