#pragma once

// Undo records: a caption and the graphics added or removed under it. Undoing a closed record
// takes the added graphics out of the drawing (kept, flagged removed) and puts the removed ones
// back where they were; redoing does the reverse.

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
        bool removal = false;  // taken out under the record (else added under it)
    };

    UndoId id = 0;
    std::string caption;
    std::vector<Entry> entries;
    bool closed = false;
    bool undone = false;
};

}  // namespace quillex::engine
