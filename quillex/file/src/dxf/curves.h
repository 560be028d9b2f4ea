#pragma once

// Placing and flattening DXF geometry: the affine maps of object coordinate systems and block
// inserts, and curves as polylines within kCurveTolerance.

#include <vector>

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

// Appends the arc about `centre` (in the x-y plane at centre.z) from `start` through `sweep`
// radians (anticlockwise when positive), without its first point.
void appendArc(std::vector<Point3>& out, Point3 centre, double radius, double start, double sweep);
// Appends the bulged segment from a to b (bulge = tan of a quarter of the included angle),
// without a, with b.
void appendBulge(std::vector<Point3>& out, Point3 a, Point3 b, double bulge);
// The ellipse of the centre, major axis end (relative), minor/major ratio and normal, from
// parameter t0 to t1, with both ends.
void appendEllipse(std::vector<Point3>& out, Point3 centre, Point3 major, double ratio,
                   Point3 normal, double t0, double t1);

// A (rational) B-spline; false when its knots do not fit its control points and degree.
struct Spline {
    int degree = 3;
    std::vector<Point3> control;
    std::vector<double> knots;
    std::vector<double> weights;  // empty or one per control point
};
bool appendSpline(std::vector<Point3>& out, const Spline& spline);

}  // namespace quillex::file::dxf
