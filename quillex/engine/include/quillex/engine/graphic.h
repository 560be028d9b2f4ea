#pragma once

// The compact per-graphic record and the flags of graphics and vertices. A drawing keeps its
// graphics in one array of these records (24 bytes each) and all vertices in two parallel
// arrays (positions, flags); what few graphics have (text, custom properties, a regen method,
// children) lives in side tables the record points into.

#include <cstdint>
#include <string>
#include <vector>

#include "quillex/engine/geometry.h"
#include "quillex/engine/id.h"
#include "quillex/engine/properties.h"
#include "quillex/engine/textformat.h"

namespace quillex::engine {

// Unique in its drawing, positive.
// Position in a drawing's arrays.
using Index = std::uint32_t;
inline constexpr Index kNone = 0xFFFFFFFFu;

// Flags of one vertex.
namespace vertexflag {
inline constexpr std::uint8_t kPenDown = 1;  // the segment from the previous vertex is drawn
inline constexpr std::uint8_t kSelectable = 2;
inline constexpr std::uint8_t kSnappable = 4;  // a snap and pick target
inline constexpr std::uint8_t kEditable = 8;
inline constexpr std::uint8_t kLinked = 16;
inline constexpr std::uint8_t kDefault = kPenDown | kSelectable | kSnappable | kEditable;
}  // namespace vertexflag

// Flags of one graphic record.
namespace graphicflag {
inline constexpr std::uint8_t kSelected = 1;
inline constexpr std::uint8_t kCosmetic = 2;  // drawn, but its vertices are no pick targets
inline constexpr std::uint8_t kRemoved = 4;   // taken out by undo; redo puts it back
inline constexpr std::uint8_t kInBlock = 8;   // part of a block definition, not drawn
inline constexpr std::uint8_t kFree = 16;     // an unused record slot
// More vertex room than `vertexRoom` says: the drawing keeps the graphic's vertex capacity.
inline constexpr std::uint8_t kMoreVertexRoom = 32;
inline constexpr std::uint8_t kExtra = 64;   // has side data (Drawing::extra)
inline constexpr std::uint8_t kCurve = 128;  // draws a curve (Drawing::curve), not its vertices
inline constexpr std::uint8_t kNotDrawn = kRemoved | kInBlock | kFree;
}  // namespace graphicflag

// Type name indexes every drawing has.
inline constexpr std::uint16_t kTypeGraphic = 0;  // "GRAPHIC": lines, polylines, groups
inline constexpr std::uint16_t kTypeText = 1;     // "TEXT"

struct GraphicRecord {
    GraphicId id = {};
    Index parent = kNone;   // kNone: a root (of the drawing or of a block)
    Index firstVertex = 0;  // into the drawing's vertex arrays
    std::uint32_t vertexCount = 0;
    Index children = kNone;             // into the drawing's child lists
    std::uint16_t type = kTypeGraphic;  // into the drawing's type names
    std::uint8_t flags = 0;
    // Free vertex slots after the graphic's vertices (Drawing::vertexCapacity has them all).
    std::uint8_t vertexRoom = 0;

    bool drawn() const { return (flags & graphicflag::kNotDrawn) == 0; }
    bool selected() const { return (flags & graphicflag::kSelected) != 0; }
    bool cosmetic() const { return (flags & graphicflag::kCosmetic) != 0; }
    bool curved() const { return (flags & graphicflag::kCurve) != 0; }
};
static_assert(sizeof(GraphicRecord) == 24);

// What only some graphics have.
struct GraphicExtra {
    PropertyList properties;
    std::string text;  // TEXT graphics: UTF-8, drawn from the first vertex
    double textHeight = 0;
    double rotation = 0;      // radians, anticlockwise in the x-y plane
    Index textStyle = 0;      // TEXT graphics: into the drawing's text styles
    TextFormat textFormat;    // TEXT graphics: alignment, width, slant, paragraphs
    std::string regenMethod;  // registered name of the regen method; empty: not parametric
    std::int32_t regenLock = 0;
    bool regenerating = false;
};

// Where a graphic sits: the drawing's top level, the children of a graphic, or a block.
struct Container {
    enum class Kind : std::uint8_t { TopLevel, Graphic, Block };
    Kind kind = Kind::TopLevel;
    Index index = kNone;  // the graphic or block index

    static Container topLevel() { return {}; }
    static Container graphic(Index g) { return {Kind::Graphic, g}; }
    static Container block(Index b) { return {Kind::Block, b}; }
    friend bool operator==(const Container&, const Container&) = default;
};

}  // namespace quillex::engine
