/*
 * Builds affine maps and turns arcs, bulges, ellipses and splines into points added to the end of
 * a caller's vector. Arcs and ellipses are cut into equal steps counted by segmentsFor, and a
 * bulge is worked out as an arc. Splines are instead evaluated by SplineCurve and halved where a
 * chord strays too far. appendSpline checks the spline first, because SplineCurve indexes its
 * arrays without checks.
 */
#include "curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "quillex/file/dxf.h"

namespace quillex::file::dxf {

namespace {

constexpr int kMostSegments = 4096;

// Segments for `sweep` radians of a circle: a chord of angle a lies within r * (1 - cos(a/2))
// of the arc.
int segmentsFor(double sweep) {
    static const double step = 2 * std::acos(1 - kCurveTolerance);
    // One step is about 0.0895 radians, so a full turn gives 70.2 and is rounded up to 71
    // segments, a quarter turn to 18.
    const double n = std::ceil(std::abs(sweep) / step);
    // The negated test also catches NaN, so callers can divide by the result. The cap is applied
    // while n is still a double, as converting a huge one to int is undefined.
    if (!(n >= 1)) return 1;
    return n > kMostSegments ? kMostSegments : static_cast<int>(n);
}

using engine::cross;

Point3 unit(Point3 v) {
    const double n = engine::length(v);
    if (!(n > 0)) return {0, 0, 1};
    return {v.x / n, v.y / n, v.z / n};
}

}  // namespace

Xform Xform::operator*(const Xform& inner) const {
    if (plain) return inner;
    if (inner.plain) return *this;
    Xform out;
    out.plain = false;
    out.pre = inner.pre;
    // Between the two matrices lie the inner translation and this map's `pre`, folded into t here.
    // With inner.t[0] = 5, pre.x = -2, a scale of 2 and t[0] = 10, the new t[0] is 2 * 3 + 10 =
    // 16.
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
    x.m[0][0] = c * sx;
    x.m[0][1] = -s * sy;
    x.m[1][0] = s * sx;
    x.m[1][1] = c * sy;
    x.m[2][2] = sz;
    return x;
}

Xform Xform::ocs(Point3 extrusion) {
    Xform x;
    if (extrusion.x == 0 && extrusion.y == 0 && extrusion.z > 0) return x;
    x.plain = false;
    const Point3 n = unit(extrusion);
    // A normal close to the z axis is crossed with y instead, since its product with z would
    // nearly vanish. For (0, 0, -1) the axes become (-1, 0, 0) and (0, 1, 0), so (3, 4, 0) maps to
    // (-3, 4, 0).
    const Point3 ax = std::abs(n.x) < 1.0 / 64 && std::abs(n.y) < 1.0 / 64
                          ? unit(cross({0, 1, 0}, n))
                          : unit(cross({0, 0, 1}, n));
    const Point3 ay = unit(cross(n, ax));
    // Columns are the object axes in world coordinates.
    x.m[0][0] = ax.x, x.m[1][0] = ax.y, x.m[2][0] = ax.z;
    x.m[0][1] = ay.x, x.m[1][1] = ay.y, x.m[2][1] = ay.z;
    x.m[0][2] = n.x, x.m[1][2] = n.y, x.m[2][2] = n.z;
    return x;
}

void appendArc(std::vector<Point3>& out, Point3 centre, double radius, double start, double sweep) {
    const int n = segmentsFor(sweep);
    for (int i = 1; i <= n; ++i) {
        const double a = start + sweep * i / n;
        out.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), centre.z});
    }
}

void appendBulge(std::vector<Point3>& out, Point3 a, Point3 b, double bulge) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double chord = std::sqrt(dx * dx + dy * dy);
    if (bulge == 0 || !(chord > 0) || !std::isfinite(bulge)) {
        out.push_back(b);
        return;
    }
    const double sweep = 4 * std::atan(bulge);
    // The centre lies off the chord's middle, to its left for an anticlockwise arc.
    const double off = (1 - bulge * bulge) / (4 * bulge);
    // From (0, 0) to (2, 0) with bulge 0.5, off is 0.375, the centre (1, 0.75) and the radius
    // 1.25. A negative bulge flips the sign of both off and sweep.
    const Point3 centre{(a.x + b.x) / 2 - dy * off, (a.y + b.y) / 2 + dx * off, a.z};
    const double radius = std::hypot(a.x - centre.x, a.y - centre.y);
    const double start = std::atan2(a.y - centre.y, a.x - centre.x);
    const std::size_t first = out.size();
    appendArc(out, centre, radius, start, sweep);
    // The arc ends exactly at b, and the elevation runs from a to b.
    const std::size_t n = out.size() - first;
    for (std::size_t i = 0; i < n; ++i)
        out[first + i].z = a.z + (b.z - a.z) * static_cast<double>(i + 1) / static_cast<double>(n);
    out.back() = b;
}

void appendEllipse(std::vector<Point3>& out, Point3 centre, Point3 major, double ratio,
                   Point3 normal, double t0, double t1) {
    constexpr double kTurn = 2 * std::numbers::pi;
    // An end at or before the start is taken one turn further on: 270 to 90 degrees becomes 270 to
    // 450. Equal parameters give the full ellipse.
    if (t1 <= t0) t1 += kTurn;
    if (t1 - t0 > kTurn) t1 = t0 + kTurn;
    const Point3 minorDir = cross(unit(normal), major);
    const int n = segmentsFor(t1 - t0);
    for (int i = 0; i <= n; ++i) {
        const double t = t0 + (t1 - t0) * i / n;
        const double c = std::cos(t), s = std::sin(t) * ratio;
        out.push_back({centre.x + c * major.x + s * minorDir.x,
                       centre.y + c * major.y + s * minorDir.y,
                       centre.z + c * major.z + s * minorDir.z});
    }
}

namespace {

// A control point with its coordinates multiplied by its weight, so that rational curves can be
// blended linearly and divided once at the end.
struct Homogeneous {
    double x, y, z, w;
};

class SplineCurve {
  public:
    explicit SplineCurve(const Spline& s) : s_(s) {}

    Point3 at(double u) const {
        const int p = s_.degree;
        const auto& k = s_.knots;
        const int last = static_cast<int>(s_.control.size()) - 1;
        // The span k[span] <= u < k[span + 1], within [p, last].
        int span = static_cast<int>(std::upper_bound(k.begin(), k.end(), u) - k.begin()) - 1;
        // At the curve's end the search runs past the last span. With degree 3, four points and
        // knots 0 0 0 0 1 1 1 1, u = 1 gives 7, which is brought back to 3.
        span = std::clamp(span, p, last);
        Homogeneous d[16];
        for (int j = 0; j <= p; ++j) {
            const Point3& c = s_.control[static_cast<std::size_t>(span - p + j)];
            const double w = s_.weights.empty() ? 1.0 : s_.weights[span - p + j];
            d[j] = {c.x * w, c.y * w, c.z * w, w};
        }
        // De Boor's scheme in place: j runs downwards so that d[j - 1] still holds the previous
        // round's value. After p rounds d[p] is the point.
        for (int r = 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                const double lo = k[span - p + j], hi = k[span + 1 + j - r];
                const double a = hi > lo ? (u - lo) / (hi - lo) : 0.0;
                d[j] = {(1 - a) * d[j - 1].x + a * d[j].x, (1 - a) * d[j - 1].y + a * d[j].y,
                        (1 - a) * d[j - 1].z + a * d[j].z, (1 - a) * d[j - 1].w + a * d[j].w};
            }
        const double w = d[p].w != 0 ? d[p].w : 1.0;
        return {d[p].x / w, d[p].y / w, d[p].z / w};
    }

    // Halves [u0, u1] until each chord's middle lies within `tolerance` of the curve.
    void flatten(std::vector<Point3>& out, double u0, Point3 a, double u1, Point3 b,
                 double tolerance, int depth) const {
        const double um = (u0 + u1) / 2;
        const Point3 m = at(um);
        const double ex = m.x - (a.x + b.x) / 2, ey = m.y - (a.y + b.y) / 2,
                     ez = m.z - (a.z + b.z) / 2;
        // The depth limit caps a call that starts at depth 0 at 4096 chords, and also ends the
        // recursion when NaN makes the comparison fail. Only b is added, as the caller already has
        // a.
        if (depth >= 12 || ex * ex + ey * ey + ez * ez <= tolerance * tolerance) {
            out.push_back(b);
            return;
        }
        flatten(out, u0, a, um, m, tolerance, depth + 1);
        flatten(out, um, m, u1, b, tolerance, depth + 1);
    }

  private:
    const Spline& s_;
};

}  // namespace

bool appendSpline(std::vector<Point3>& out, const Spline& s) {
    const std::size_t n = s.control.size();
    // Degree 15 is the most that the 16 entries in at() can hold. Each refusal in this function
    // comes before the first push_back, leaving `out` untouched.
    if (s.degree < 1 || s.degree > 15 || n < static_cast<std::size_t>(s.degree) + 1 ||
        s.knots.size() != n + static_cast<std::size_t>(s.degree) + 1 ||
        (!s.weights.empty() && s.weights.size() != n))
        return false;
    for (std::size_t i = 1; i < s.knots.size(); ++i)
        if (!(s.knots[i] >= s.knots[i - 1])) return false;
    double lo[3] = {s.control[0].x, s.control[0].y, s.control[0].z};
    double hi[3] = {lo[0], lo[1], lo[2]};
    for (const Point3& c : s.control) {
        const double v[3] = {c.x, c.y, c.z};
        for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], v[i]), hi[i] = std::max(hi[i], v[i]);
    }
    const double tolerance =
        kCurveTolerance * std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
    const SplineCurve curve(s);
    const double u0 = s.knots[static_cast<std::size_t>(s.degree)];
    const double u1 = s.knots[n];
    if (!(u1 > u0)) return false;
    Point3 a = curve.at(u0);
    out.push_back(a);
    // Every knot span at least twice, so no bend between two samples goes unseen.
    for (std::size_t i = static_cast<std::size_t>(s.degree); i < n; ++i) {
        const double k0 = s.knots[i], k1 = s.knots[i + 1];
        if (!(k1 > k0)) continue;
        // A symmetric S-shaped span has its middle on the chord and would pass for straight if
        // tested whole.
        for (int half = 1; half <= 2; ++half) {
            const double from = k0 + (k1 - k0) * (half - 1) / 2, to = k0 + (k1 - k0) * half / 2;
            // The curve's end is the limit from the left, which at() reaches at u1 itself.
            const Point3 b = curve.at(to);
            curve.flatten(out, from, a, to, b, tolerance, 0);
            a = b;
        }
    }
    return true;
}

}  // namespace quillex::file::dxf
