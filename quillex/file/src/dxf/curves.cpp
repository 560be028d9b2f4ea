/*
 * Composes the affine maps that carry DXF geometry to world coordinates and sends circles, arcs
 * and ellipses through them. Maps built by translate, scaleRotate and ocs are chained with
 * operator*, the right-hand one acting first. placeConic maps the centre as a point but the two
 * axis vectors without translation, then tests whether the result is still round. keepsShapes puts
 * the same test to the map itself.
 */
#include "curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "quillex/file/dxf.h"

namespace quillex::file::dxf {

namespace {

using engine::cross;
using engine::unit;

}  // namespace

Xform Xform::operator*(const Xform& inner) const {
    // Handing back the other map untouched keeps its values bit for bit.
    if (plain) return inner;
    if (inner.plain) return *this;
    Xform out;
    out.plain = false;
    // The product is m * (inner.m * (x + inner.pre) + inner.t + pre) + t, so only inner's pre
    // stays ahead of the matrix; this map's own is folded into the translation.
    out.pre = inner.pre;
    const double shifted[3] = {inner.t[0] + pre.x, inner.t[1] + pre.y, inner.t[2] + pre.z};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out.m[r][c] =
                m[r][0] * inner.m[0][c] + m[r][1] * inner.m[1][c] + m[r][2] * inner.m[2][c];
        out.t[r] = m[r][0] * shifted[0] + m[r][1] * shifted[1] + m[r][2] * shifted[2] + t[r];
    }
    return out;
}

Xform Xform::translate(Point3 by) {
    Xform x;
    if (by.x == 0 && by.y == 0 && by.z == 0) return x;
    x.plain = false;
    x.t[0] = by.x;
    x.t[1] = by.y;
    x.t[2] = by.z;
    return x;
}

Xform Xform::scaleRotate(double sx, double sy, double sz, double radians) {
    Xform x;
    if (sx == 1 && sy == 1 && sz == 1 && radians == 0) return x;
    x.plain = false;
    const double c = std::cos(radians), s = std::sin(radians);
    // Scaling acts before the rotation: with sx = 2 and a quarter turn, (1, 0) goes to about (0,
    // 2).
    x.m[0][0] = c * sx;
    x.m[0][1] = -s * sy;
    x.m[1][0] = s * sx;
    x.m[1][1] = c * sy;
    x.m[2][2] = sz;
    return x;
}

Xform Xform::ocs(Point3 extrusion) {
    Xform x;
    // Only the direction counts, so (0, 0, 5) gives the identity too.
    if (extrusion.x == 0 && extrusion.y == 0 && extrusion.z > 0) return x;
    x.plain = false;
    const Point3 n = unit(extrusion);
    Point3 ax, ay;
    engine::planeAxes(n, ax, ay);
    // Columns are the object axes in world coordinates.
    x.m[0][0] = ax.x, x.m[1][0] = ax.y, x.m[2][0] = ax.z;
    x.m[0][1] = ay.x, x.m[1][1] = ay.y, x.m[2][1] = ay.z;
    x.m[0][2] = n.x, x.m[1][2] = n.y, x.m[2][2] = n.z;
    return x;
}

PlacedConic placeConic(const Xform& map, Point3 c, Point3 u, Point3 v, double t0, double t1,
                       bool full, bool mayBeRound) {
    PlacedConic out;
    out.centre = map.apply(c);
    const Point3 U = map.vector(u), V = map.vector(v);
    engine::Curve& k = out.curve;
    const Point3 n = cross(U, V);
    // Taken from the mapped vectors, the normal flips under a mirror and the sweep stays
    // anticlockwise about it.
    k.normal = engine::length(n) > 0 ? unit(n) : unit(map.vector({0, 0, 1}));
    const double lu = engine::length(U), lv = engine::length(V);
    constexpr double kRound = 1e-12;
    if (mayBeRound && std::abs(lu - lv) <= kRound * std::max(lu, lv) &&
        std::abs(engine::dot(U, V)) <= kRound * lu * lv) {
        Point3 x, y;
        engine::planeAxes(k.normal, x, y);
        // Where the curve's t = 0 lies in its plane's axes.
        const double turn = lu > 0 ? std::atan2(engine::dot(U, y), engine::dot(U, x)) : 0.0;
        k.kind = full ? engine::CurveKind::Circle : engine::CurveKind::Arc;
        k.radius = lu;
        if (!full) {
            k.start = t0 + turn;
            k.end = t1 + turn;
        }
        return out;
    }
    // The principal axes: t = s + theta turns u, v into the major and minor axis.
    const double theta =
        0.5 * std::atan2(2 * engine::dot(U, V), engine::dot(U, U) - engine::dot(V, V));
    // For U = (1, 0) and V = (0, 2) theta is pi/2: major becomes (0, 2), the ratio 0.5, and both
    // ends of an arc move back by pi/2.
    const Point3 major = U * std::cos(theta) + V * std::sin(theta);
    const Point3 minor = V * std::cos(theta) - U * std::sin(theta);
    const double lmajor = engine::length(major);
    k.kind = engine::CurveKind::Ellipse;
    k.major = major;
    k.ratio = lmajor > 0 ? engine::length(minor) / lmajor : 1.0;
    k.start = full ? 0.0 : t0 - theta;
    k.end = full ? 2 * std::numbers::pi : t1 - theta;
    return out;
}

bool keepsShapes(const Xform& map, double& scale) {
    const Point3 U = map.vector({1, 0, 0}), V = map.vector({0, 1, 0});
    const double lu = engine::length(U), lv = engine::length(V);
    // Set even when the answer is false; it is then just the stretch along x.
    scale = lu;
    constexpr double kRound = 1e-12;
    return lu > 0 && std::abs(lu - lv) <= kRound * lu &&
           std::abs(engine::dot(U, V)) <= kRound * lu * lv;
}

}  // namespace quillex::file::dxf
