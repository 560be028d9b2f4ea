#pragma once

// Filled areas: hatches (solid or a pattern of lines), wipeouts (masks in the background
// colour) and images (a picture in a frame). A fill is a curve graphic of kind Fill: its
// vertices are its boundary edges' defining points one edge after another, the Fill says how
// many each edge takes and what else it is. Boundaries are evaluated like every curve, to
// chords within the tolerance the caller chooses; nothing flattened is kept.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quillex/engine/curve.h"

namespace quillex::engine {

enum class FillKind : std::uint8_t { Hatch, Wipeout, Image };

// One edge of a boundary path: a line (a Polyline of two vertices), an arc or ellipse (centre
// vertex; its angles anticlockwise about the normal), a spline, or a whole polyline path
// (Polyline with bulges, closed).
struct FillEdge {
    Curve curve;
    std::uint32_t vertices = 0;  // how many of the fill's vertices the edge takes
    bool clockwise = false;      // an arc or ellipse run from its end to its start
    friend bool operator==(const FillEdge&, const FillEdge&) = default;
};

// A closed boundary: its edges run end to start round it.
struct FillPath {
    std::uint32_t flags = 1;  // as DXF's: 1 outer, 2 polyline, 4 derived, 16 outermost
    std::vector<FillEdge> edges;
    friend bool operator==(const FillPath&, const FillPath&) = default;
};

// One family of parallel pattern lines, in the fill plane's coordinates, scaled and turned
// already: through `base` at `angle` (radians), each next line `offset` on; dashes as a
// linetype's (positive drawn, negative a gap, 0 a dot), none: continuous.
struct PatternLine {
    double angle = 0;
    Point3 base, offset;
    std::vector<double> dashes;
    friend bool operator==(const PatternLine&, const PatternLine&) = default;
};

struct Fill {
    FillKind kind = FillKind::Hatch;
    bool solid = true;
    std::string pattern = "SOLID";  // the pattern's name
    double patternAngle = 0;        // radians
    double patternScale = 1;
    std::uint8_t patternType = 1;  // 0 user defined, 1 predefined, 2 custom
    bool patternDouble = false;
    std::uint8_t islandStyle = 0;  // 0 nested (even-odd), 1 outermost, 2 ignore islands
    Point3 normal{0, 0, 1};
    std::vector<FillPath> paths;
    std::vector<PatternLine> lines;
    // Images: the corner of the first pixel, the vectors of one pixel's width and height, the
    // size in pixels, and the picture's file as the drawing names it.
    Point3 origin, u, v;
    double pixelsWide = 0, pixelsHigh = 0;
    std::string file;
    friend bool operator==(const Fill&, const Fill&) = default;
};

// The vertices a fill's edges take together.
std::size_t fillVertexCount(const Fill& fill);

// Each boundary path as a closed ring of points (the first not repeated), chords within
// `tolerance`; paths the island style leaves out are not given. Edges given the wrong way
// round are turned so that each starts where the one before ended.
std::vector<std::vector<Point3>> fillRings(const Fill& fill, std::span<const Point3> vertices,
                                           double tolerance, std::size_t most = 1 << 18);

// A box holding the fill's boundaries.
Box3 fillBox(const Fill& fill, std::span<const Point3> vertices);

// The pieces of the pattern lines that lie inside the rings (even-odd), dashes applied, in
// world coordinates; two points per piece, a dot as two equal points. At most `most` pieces:
// a pattern too fine for that gives none (false), which a caller draws as a solid fill.
bool patternPieces(const Fill& fill, const std::vector<std::vector<Point3>>& rings,
                   std::vector<Point3>& out, std::size_t most);

}  // namespace quillex::engine
