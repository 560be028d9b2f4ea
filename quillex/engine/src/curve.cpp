#include "quillex/engine/curve.h"

#include "quillex/engine/fill.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillex::engine {

namespace {

constexpr double kTurn = 2 * std::numbers::pi;

// c + u cos t + v sin t for t from t0 to t1 (either way round): circles, arcs, ellipses and
// bulged segments alike.
struct Conic {
    Point3 c, u, v;
    double t0 = 0, t1 = kTurn;

    Point3 at(double t) const { return c + u * std::cos(t) + v * std::sin(t); }
};

// Chords of a conic whose larger half axis is `a`: a chord over dt of the unit circle lies
// within 1 - cos(dt / 2) of it, and the map to the conic stretches nothing by more than a.
int segmentsFor(double sweep, double a, double tolerance, std::size_t most) {
    const double mostSegments = static_cast<double>(std::max<std::size_t>(most, 2) - 1);
    if (!(a > tolerance)) return std::abs(sweep) > std::numbers::pi ? 4 : 1;
    const double step = 2 * std::acos(1 - tolerance / a);
    const double n = std::ceil(std::abs(sweep) / step);
    if (!(n >= 1)) return 1;
    return static_cast<int>(std::min(n, mostSegments));
}

double sweepOf(double start, double end) {
    double sweep = std::fmod(end - start, kTurn);
    if (!(sweep > 0)) sweep += kTurn;
    // A turn and a hair is a whole turn, not the hair: files give a whole ellipse from 0 to
    // 2 pi rounded up (LibreCAD writes 6.28318530718).
    if (std::abs(end - start) >= kTurn && sweep <= kTurn * 1e-9) sweep = kTurn;
    return std::isfinite(sweep) ? sweep : kTurn;
}

// Circle, arc and ellipse as conics (the centre is their first vertex).
bool conicOf(const Curve& k, std::span<const Point3> vertices, Conic& out) {
    if (vertices.empty()) return false;
    out.c = vertices[0];
    if (k.kind == CurveKind::Ellipse) {
        out.u = k.major;
        out.v = cross(unit(k.normal), k.major) * k.ratio;
        out.t0 = k.start;
        out.t1 = k.start + sweepOf(k.start, k.end);
        return true;
    }
    Point3 x, y;
    planeAxes(k.normal, x, y);
    out.u = x * k.radius;
    out.v = y * k.radius;
    if (k.kind == CurveKind::Arc) {
        out.t0 = k.start;
        out.t1 = k.start + sweepOf(k.start, k.end);
    }
    return true;
}

// The arc of a bulged segment from a to b in the plane of `normal`; false for a straight one.
bool bulgeConic(Point3 a, Point3 b, double bulge, Point3 normal, Conic& out) {
    if (bulge == 0 || !std::isfinite(bulge)) return false;
    Point3 x, y;
    planeAxes(normal, x, y);
    const Point3 n = unit(normal);
    const double ax = dot(a, x), ay = dot(a, y), bx = dot(b, x), by = dot(b, y);
    const double dx = bx - ax, dy = by - ay;
    if (!(dx * dx + dy * dy > 0)) return false;
    // The centre lies off the chord's middle, to its left for an anticlockwise arc.
    const double off = (1 - bulge * bulge) / (4 * bulge);
    const double cx = (ax + bx) / 2 - dy * off, cy = (ay + by) / 2 + dx * off;
    const double r = std::hypot(ax - cx, ay - cy);
    out.c = x * cx + y * cy + n * dot(a, n);
    out.u = x * r;
    out.v = y * r;
    out.t0 = std::atan2(ay - cy, ax - cx);
    out.t1 = out.t0 + 4 * std::atan(bulge);
    return true;
}

double largerHalfAxis(const Conic& c) {
    return std::max(length(c.u), length(c.v));
}

// Points of the conic after its start, up to its end; `last` replaces the end (a bulged
// segment ends exactly at its next vertex) and the elevation runs there.
void appendConic(const Conic& c, double tolerance, std::size_t most, std::vector<Point3>& out,
                 const Point3* last = nullptr) {
    const int n = segmentsFor(c.t1 - c.t0, largerHalfAxis(c), tolerance, most);
    // The angle steps by turning (cos, sin) through the step, one sine and cosine per curve
    // instead of per point (after 65536 steps it is off by about 1e-12 of the size).
    const double step = (c.t1 - c.t0) / n;
    const double cd = std::cos(step), sd = std::sin(step);
    double co = std::cos(c.t0), si = std::sin(c.t0);
    const Point3 end = c.at(c.t1);
    const Point3 rise = last ? *last - end : Point3{};
    for (int i = 1; i <= n; ++i) {
        const double turned = co * cd - si * sd;
        si = si * cd + co * sd;
        co = turned;
        Point3 p = i == n ? end : c.c + c.u * co + c.v * si;
        if (last) p = p + rise * (static_cast<double>(i) / n);
        out.push_back(p);
    }
    if (last) out.back() = *last;
}

void addConicBox(const Conic& c, Box3& box) {
    box.add(c.at(c.t0));
    box.add(c.at(c.t1));
    const double lo = std::min(c.t0, c.t1), hi = std::max(c.t0, c.t1);
    const double u[3] = {c.u.x, c.u.y, c.u.z}, v[3] = {c.v.x, c.v.y, c.v.z};
    for (int a = 0; a < 3; ++a) {
        // Along axis a the conic is farthest out at atan2(v, u) and half a turn on.
        const double t = std::atan2(v[a], u[a]);
        for (double e : {t, t + std::numbers::pi}) {
            // The same angle within [lo, lo + a turn).
            e = lo + std::fmod(std::fmod(e - lo, kTurn) + kTurn, kTurn);
            if (e <= hi) box.add(c.at(e));
        }
    }
}

// The control points of the cubic (or lower) B-spline through the points, with its knots:
// chord-length parameters, knots by averaging them, the banded system solved without pivoting
// (its matrix is totally positive).
bool interpolate(std::span<const Point3> q, Curve& out, std::vector<Point3>& control) {
    const std::size_t n = q.size();
    if (n < 2) return false;
    const int p = static_cast<int>(std::min<std::size_t>(3, n - 1));
    std::vector<double> u(n, 0.0);
    double total = 0;
    for (std::size_t k = 1; k < n; ++k) total += length(q[k] - q[k - 1]);
    if (!(total > 0) || !std::isfinite(total)) return false;
    for (std::size_t k = 1; k < n; ++k) u[k] = u[k - 1] + length(q[k] - q[k - 1]) / total;
    u[n - 1] = 1;
    std::vector<double>& knots = out.knots;
    knots.assign(n + static_cast<std::size_t>(p) + 1, 0.0);
    for (std::size_t j = 1; j + p < n; ++j) {
        double s = 0;
        for (std::size_t i = j; i < j + static_cast<std::size_t>(p); ++i) s += u[i];
        knots[j + static_cast<std::size_t>(p)] = s / p;
    }
    for (std::size_t j = n; j < knots.size(); ++j) knots[j] = 1;
    out.degree = static_cast<std::uint8_t>(p);
    out.weights.clear();
    // Row k holds the basis functions at u[k], columns k - p .. k + p.
    const int w = 2 * p + 1;
    std::vector<double> band(n * static_cast<std::size_t>(w), 0.0);
    auto at = [&](std::size_t row, std::size_t col) -> double& {
        return band[row * static_cast<std::size_t>(w) +
                    static_cast<std::size_t>(static_cast<int>(col) - static_cast<int>(row) + p)];
    };
    for (std::size_t k = 0; k < n; ++k) {
        int span =
            static_cast<int>(std::upper_bound(knots.begin(), knots.end(), u[k]) - knots.begin()) -
            1;
        span = std::clamp(span, p, static_cast<int>(n) - 1);
        // The p + 1 basis functions that are not zero there (Cox-de Boor).
        double basis[4] = {1, 0, 0, 0}, left[4], right[4];
        for (int j = 1; j <= p; ++j) {
            left[j] = u[k] - knots[static_cast<std::size_t>(span + 1 - j)];
            right[j] = knots[static_cast<std::size_t>(span + j)] - u[k];
            double saved = 0;
            for (int r = 0; r < j; ++r) {
                const double d = right[r + 1] + left[j - r];
                const double t = d != 0 ? basis[r] / d : 0;
                basis[r] = saved + right[r + 1] * t;
                saved = left[j - r] * t;
            }
            basis[j] = saved;
        }
        for (int j = 0; j <= p; ++j) {
            const auto col = static_cast<std::size_t>(span - p + j);
            if (std::abs(static_cast<long>(col) - static_cast<long>(k)) <= p) at(k, col) = basis[j];
        }
    }
    control.assign(q.begin(), q.end());
    for (std::size_t k = 0; k < n; ++k) {
        const double pivot = at(k, k);
        if (!(std::abs(pivot) > 1e-300)) return false;
        for (std::size_t r = k + 1; r < std::min(n, k + static_cast<std::size_t>(p) + 1); ++r) {
            const double f = at(r, k) / pivot;
            if (f == 0) continue;
            for (std::size_t c = k; c < std::min(n, k + static_cast<std::size_t>(p) + 1); ++c)
                at(r, c) -= f * at(k, c);
            control[r] = control[r] - control[k] * f;
        }
    }
    for (std::size_t k = n; k-- > 0;) {
        Point3 s = control[k];
        for (std::size_t c = k + 1; c < std::min(n, k + static_cast<std::size_t>(p) + 1); ++c)
            s = s - control[c] * at(k, c);
        control[k] = s * (1 / at(k, k));
    }
    return true;
}

// Halves [u0, u1] until each chord's middle lies within `tolerance` of the curve.
void flattenSpline(const Curve& s, std::span<const Point3> control, double u0, Point3 a, double u1,
                   Point3 b, double tolerance, int depth, std::vector<Point3>& out,
                   std::size_t most) {
    const double um = (u0 + u1) / 2;
    const Point3 m = splineAt(s, control, um);
    const Point3 e = m - (a + b) * 0.5;
    if (depth >= 16 || out.size() >= most || dot(e, e) <= tolerance * tolerance) {
        out.push_back(b);
        return;
    }
    flattenSpline(s, control, u0, a, um, m, tolerance, depth + 1, out, most);
    flattenSpline(s, control, um, m, u1, b, tolerance, depth + 1, out, most);
}

void appendSpline(const Curve& s, std::span<const Point3> control, double tolerance,
                  std::vector<Point3>& out, std::size_t most) {
    const std::size_t n = control.size();
    const auto p = static_cast<std::size_t>(s.degree);
    const double u0 = s.knots[p], u1 = s.knots[n];
    Point3 a = splineAt(s, control, u0);
    out.push_back(a);
    // Every knot span at least four times, so no bend between two samples goes unseen.
    for (std::size_t i = p; i < n; ++i) {
        const double k0 = s.knots[i], k1 = s.knots[i + 1];
        if (!(k1 > k0)) continue;
        for (int q = 1; q <= 4; ++q) {
            const double from = k0 + (k1 - k0) * (q - 1) / 4,
                         to = q == 4 ? k1 : k0 + (k1 - k0) * q / 4;
            const Point3 b = splineAt(s, control, std::min(to, u1));
            flattenSpline(s, control, from, a, to, b, tolerance, 0, out, most);
            a = b;
        }
    }
}

}  // namespace

Point3 unit(Point3 v) {
    const double n = length(v);
    if (!(n > 0) || !std::isfinite(n)) return {0, 0, 1};
    return {v.x / n, v.y / n, v.z / n};
}

void planeAxes(Point3 normal, Point3& x, Point3& y) {
    if (normal == Point3{0, 0, 1}) {  // the common case, as the rule gives it
        x = {1, 0, 0};
        y = {0, 1, 0};
        return;
    }
    const Point3 n = unit(normal);
    x = std::abs(n.x) < 1.0 / 64 && std::abs(n.y) < 1.0 / 64 ? unit(cross({0, 1, 0}, n))
                                                             : unit(cross({0, 0, 1}, n));
    y = unit(cross(n, x));
}

bool splineUsable(const Curve& s, std::size_t n) {
    if (s.degree < 1 || s.degree > 15 || n < static_cast<std::size_t>(s.degree) + 1 ||
        s.knots.size() != n + static_cast<std::size_t>(s.degree) + 1 ||
        (!s.weights.empty() && s.weights.size() != n))
        return false;
    for (std::size_t i = 1; i < s.knots.size(); ++i)
        if (!(s.knots[i] >= s.knots[i - 1])) return false;
    return s.knots[n] > s.knots[s.degree];
}

Point3 splineAt(const Curve& s, std::span<const Point3> control, double u) {
    struct Homogeneous {
        double x, y, z, w;
    };
    const int p = s.degree;
    const auto& k = s.knots;
    const int last = static_cast<int>(control.size()) - 1;
    // The span k[span] <= u < k[span + 1], within [p, last].
    int span = static_cast<int>(std::upper_bound(k.begin(), k.end(), u) - k.begin()) - 1;
    span = std::clamp(span, p, last);
    Homogeneous d[16];
    for (int j = 0; j <= p; ++j) {
        const auto i = static_cast<std::size_t>(span - p + j);
        const Point3& c = control[i];
        const double w = s.weights.empty() ? 1.0 : s.weights[i];
        d[j] = {c.x * w, c.y * w, c.z * w, w};
    }
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const double lo = k[static_cast<std::size_t>(span - p + j)];
            const double hi = k[static_cast<std::size_t>(span + 1 + j - r)];
            const double a = hi > lo ? (u - lo) / (hi - lo) : 0.0;
            d[j] = {(1 - a) * d[j - 1].x + a * d[j].x, (1 - a) * d[j - 1].y + a * d[j].y,
                    (1 - a) * d[j - 1].z + a * d[j].z, (1 - a) * d[j - 1].w + a * d[j].w};
        }
    const double w = d[p].w != 0 ? d[p].w : 1.0;
    return {d[p].x / w, d[p].y / w, d[p].z / w};
}

void tessellate(const Curve& k, std::span<const Point3> vertices, double tolerance,
                std::vector<Point3>& out, std::size_t most) {
    if (!(tolerance > 0)) tolerance = 1e-9;
    switch (k.kind) {
        case CurveKind::Circle:
        case CurveKind::Arc:
        case CurveKind::Ellipse: {
            Conic c;
            if (!conicOf(k, vertices, c)) return;
            out.push_back(c.at(c.t0));
            appendConic(c, tolerance, most, out);
            if (k.kind != CurveKind::Circle && k.kind != CurveKind::Ellipse) return;
            if (std::abs(c.t1 - c.t0 - kTurn) < 1e-12) out.back() = out.front();
            return;
        }
        case CurveKind::Spline: {
            if (splineUsable(k, vertices.size())) {
                appendSpline(k, vertices, tolerance, out, most);
                return;
            }
            if (k.knots.empty()) {
                // Fit points only: the cubic through them.
                Curve through;
                std::vector<Point3> control;
                if (interpolate(vertices, through, control)) {
                    appendSpline(through, control, tolerance, out, most);
                    return;
                }
            }
            out.insert(out.end(), vertices.begin(), vertices.end());
            return;
        }
        case CurveKind::Polyline: {
            const std::size_t n = vertices.size();
            if (n == 0) return;
            out.push_back(vertices[0]);
            const std::size_t segments = k.closed && n > 1 ? n : n - 1;
            for (std::size_t i = 0; i < segments; ++i) {
                const Point3 a = vertices[i], b = vertices[(i + 1) % n];
                Conic c;
                if (i < k.bulges.size() && bulgeConic(a, b, k.bulges[i], k.normal, c))
                    appendConic(c, tolerance, most / std::max<std::size_t>(1, segments) + 2, out,
                                &b);
                else
                    out.push_back(b);
            }
            return;
        }
        case CurveKind::Fill: {
            if (!k.fill.fill) return;
            // Each boundary closed, one after another (picking and cutting take the rings).
            for (auto& ring : fillRings(*k.fill.fill, vertices, tolerance, most)) {
                out.insert(out.end(), ring.begin(), ring.end());
                out.push_back(ring.front());
            }
            return;
        }
    }
}

Box3 curveBox(const Curve& k, std::span<const Point3> vertices) {
    Box3 box;
    switch (k.kind) {
        case CurveKind::Circle:
        case CurveKind::Arc:
        case CurveKind::Ellipse: {
            Conic c;
            if (conicOf(k, vertices, c)) addConicBox(c, box);
            break;
        }
        case CurveKind::Spline:
            for (const Point3& p : vertices) box.add(p);
            if (!splineUsable(k, vertices.size()) && k.knots.empty() && vertices.size() > 2) {
                // Fit points only: the curve through them may swing out past them.
                std::vector<Point3> points;
                tessellate(k, vertices, 1e-3 * length(box.max - box.min), points, 4096);
                for (const Point3& p : points) box.add(p);
            }
            break;
        case CurveKind::Polyline: {
            const std::size_t n = vertices.size();
            for (const Point3& p : vertices) box.add(p);
            const std::size_t segments = k.closed && n > 1 ? n : (n > 0 ? n - 1 : 0);
            for (std::size_t i = 0; i < segments && i < k.bulges.size(); ++i) {
                Conic c;
                if (bulgeConic(vertices[i], vertices[(i + 1) % n], k.bulges[i], k.normal, c))
                    addConicBox(c, box);
            }
            break;
        }
        case CurveKind::Fill:
            if (k.fill.fill) box = fillBox(*k.fill.fill, vertices);
            break;
    }
    return box;
}

Box3 curveReach(const Curve& k, std::span<const Point3> vertices) {
    if (k.kind == CurveKind::Polyline || k.kind == CurveKind::Fill ||
        (k.kind == CurveKind::Spline && k.knots.empty()))
        return curveBox(k, vertices);
    Box3 box;
    if (k.kind == CurveKind::Spline) {
        for (const Point3& p : vertices) box.add(p);
        return box;
    }
    Conic c;
    if (!conicOf(k, vertices, c)) return box;
    const Point3 r{std::abs(c.u.x) + std::abs(c.v.x), std::abs(c.u.y) + std::abs(c.v.y),
                   std::abs(c.u.z) + std::abs(c.v.z)};
    box.add(c.c - r);
    box.add(c.c + r);
    return box;
}

double curveSize(const Curve& k, std::span<const Point3> vertices) {
    const Box3 b = curveBox(k, vertices);
    return b.empty() ? 0.0 : length(b.max - b.min);
}

}  // namespace quillex::engine
