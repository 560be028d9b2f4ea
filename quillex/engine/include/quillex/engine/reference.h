#pragma once

// Block references: a graphic that draws a block's graphics through a placement, instead of
// holding copies of them. The reference's one vertex is its insertion point in world
// coordinates, so that whatever moves vertices moves the reference.

#include <cstdint>

#include "quillex/engine/geometry.h"
#include "quillex/engine/graphic.h"

namespace quillex::engine {

// p -> m p + t: where a block's graphics go.
struct Placement {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Point3 t;

    Point3 apply(Point3 p) const { return vector(p) + t; }
    Point3 vector(Point3 v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    // This placement after `inner` (p -> this(inner(p))).
    Placement operator*(const Placement& inner) const;
    double determinant() const;
    // A bound on the factor by which it stretches a length.
    double stretch() const;
};

struct BlockReference {
    Index block = kNone;  // into the drawing's blocks; kNone: a block the drawing lacks
    Point3 scale{1, 1, 1};
    double rotation = 0;       // radians, about the normal
    Point3 normal{0, 0, 1};    // of the plane the block is placed in (DXF's extrusion)
    std::int32_t columns = 1;  // an array of copies, spaced along the rotated x and y
    std::int32_t rows = 1;
    double columnSpacing = 0, rowSpacing = 0;

    friend bool operator==(const BlockReference&, const BlockReference&) = default;

    // Where the block's graphics of one cell of the array go, the insertion point at `at`.
    Placement placement(Point3 at, std::int32_t column, std::int32_t row) const;
};

// Nested references deeper than this draw nothing more (a file's budget refuses them first).
inline constexpr int kMaxReferenceDepth = 64;

}  // namespace quillex::engine
