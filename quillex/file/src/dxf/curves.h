#pragma once

// Placing DXF geometry: the affine maps of object coordinate systems and block inserts, and
// curves through them.

#include "quillex/engine/curve.h"
#include "quillex/engine/geometry.h"

namespace quillex::file::dxf {

using engine::Point3;

// x' = m * (x + pre) + t, row-major 3x3 plus translations. The translation before the matrix
// lets an insert place a block's graphics by the same arithmetic as the block's own definition
// (relative to its base point), so the two agree to the last bit.
struct Xform {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double t[3] = {0, 0, 0};
    Point3 pre;
    // The identity: points pass unchanged (also the sign of a zero).
    bool plain = true;

    Point3 apply(Point3 p) const {
        if (plain) return p;
        p = {p.x + pre.x, p.y + pre.y, p.z + pre.z};
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + t[0],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + t[1],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + t[2]};
    }
    Point3 vector(Point3 v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    // This map after `inner` (x -> this(inner(x))).
    Xform operator*(const Xform& inner) const;

    static Xform translate(Point3 by);
    static Xform scaleRotate(double sx, double sy, double sz, double radians);
    // Object coordinates of an entity with this extrusion direction to world coordinates
    // (the arbitrary axis rule); identity for (0, 0, 1).
    static Xform ocs(Point3 extrusion);
};

// A circle, arc or ellipse c + u cos t + v sin t, t from t0 to t1 (anticlockwise), given in
// some coordinates, placed through `map`: a circle or arc while the map keeps it round (and
// `mayBeRound`), else an ellipse. `full`: the whole curve, whatever t0 and t1 say.
struct PlacedConic {
    engine::Curve curve;
    Point3 centre;
};
PlacedConic placeConic(const Xform& map, Point3 c, Point3 u, Point3 v, double t0, double t1,
                       bool full, bool mayBeRound);

// Whether the map keeps shapes in the x-y plane of its input as they are, up to size
// (rotations, mirrors, uniform scales): bulged segments stay circular arcs. `scale` gets the
// factor.
bool keepsShapes(const Xform& map, double& scale);

}  // namespace quillex::file::dxf
