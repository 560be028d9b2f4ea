#pragma once

// Undo records: a caption and the graphics added or removed under it, and the properties or
// the geometry some graphics had before a change. Undoing a closed record takes the added graphics
// out of the drawing (kept, flagged removed), puts the removed ones back where they were and gives
// the changed graphics their properties back; redoing does the reverse.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "quillex/engine/curve.h"

#include "quillex/engine/graphic.h"
#include "quillex/engine/id.h"
#include "quillex/engine/properties.h"
#include "quillex/engine/reference.h"
#include "quillex/engine/tables.h"

namespace quillex::engine {

struct UndoRecord {
    // Where a recorded graphic sat, so redo can put it back.
    struct Entry {
        GraphicId graphic = {};
        GraphicId parent = {};  // 0: the drawing's top level
        std::uint32_t position = 0;
        bool removal = false;  // taken out under the record (else added under it)
        // The graphic's properties before the change (else it was added or removed); undo and
        // redo swap them with the ones it has.
        std::optional<PropertyList> properties;
        // With the properties: its style (layer, colour, linetype ...) and, for a text, its
        // text style and format before the change.
        std::uint32_t style = 0;
        Index textStyle = 0;
        TextFormat textFormat;
        // Where the graphic's own vertices were, its curve and its text's turn and height,
        // before a change that moved them (else none); undo and redo swap them likewise.
        struct Geometry {
            std::vector<Point3> vertices;
            std::optional<Curve> curve;
            std::optional<BlockReference> reference;
            double rotation = 0, textHeight = 0;
            TextFormat textFormat;  // its alignment point moves with it
        };
        std::optional<Geometry> geometry;
    };

    // A layer as it was before a change (its place in the table and the entry); undo and redo
    // swap it with the table's.
    struct LayerEntry {
        Index layer = 0;
        Layer before;
    };

    UndoId id = {};
    std::string caption;
    std::vector<Entry> entries;
    bool closed = false;
    bool undone = false;
    std::unordered_set<GraphicId> recorded;  // the graphics of the entries
    std::vector<LayerEntry> layers;
    // The current layer before a change under the record (else it did not change).
    std::optional<Index> currentLayer;
};

}  // namespace quillex::engine
