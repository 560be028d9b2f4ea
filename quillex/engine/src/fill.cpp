/*
 * Turns a fill's boundary paths into point rings and cuts pattern lines to the area inside them.
 * The edges share one flat vertex list with no index of their own: each takes its `vertices`
 * points from a running position, path by path, so the order of paths and edges must match the
 * order of that list. Rings leave here without a repeated closing point, and the pattern clipping
 * relies on that by joining the last point to the first itself. Clipping works in flat coordinates
 * on the axes of the fill's normal and lifts its results back to 3D.
 */
#include "quillex/engine/fill.h"

#include <algorithm>
#include <cmath>

namespace quillex::engine {

namespace {

double distance2(Point3 a, Point3 b) {
    const Point3 d = a - b;
    return dot(d, d);
}

// Whether a path is drawn under the fill's island style: every path when islands are nested;
// only the outer ones (and, for "outermost", the outermost islands) otherwise. A fill whose
// paths say nothing of that keeps them all.
std::vector<bool> pathsShown(const Fill& fill) {
    std::vector<bool> shown(fill.paths.size(), true);
    if (fill.islandStyle == 0) return shown;
    const std::uint32_t kept = fill.islandStyle == 1 ? (1u | 16u) : 1u;
    bool any = false;
    for (std::size_t i = 0; i < fill.paths.size(); ++i) {
        shown[i] = (fill.paths[i].flags & kept) != 0;
        any = any || shown[i];
    }
    // With no path flagged, the filter would hide the whole fill.
    if (!any) shown.assign(fill.paths.size(), true);
    return shown;
}

struct Plane {
    Point3 x, y, n;
    double elevation = 0;
    Point3 world(double px, double py) const { return x * px + y * py + n * elevation; }
};

}  // namespace

// Two references to the same fill, or two null ones, are equal without a look at the contents; a
// null and a non-null one differ.
bool operator==(const FillRef& a, const FillRef& b) {
    return a.fill == b.fill || (a.fill && b.fill && *a.fill == *b.fill);
}

std::size_t fillVertexCount(const Fill& fill) {
    std::size_t n = 0;
    for (const FillPath& p : fill.paths)
        for (const FillEdge& e : p.edges) n += e.vertices;
    return n;
}

std::vector<std::vector<Point3>> fillRings(const Fill& fill, std::span<const Point3> vertices,
                                           double tolerance, std::size_t most) {
    std::vector<std::vector<Point3>> rings;
    const std::vector<bool> shown = pathsShown(fill);
    std::size_t at = 0;
    std::vector<Point3> points;
    for (std::size_t p = 0; p < fill.paths.size(); ++p) {
        std::vector<Point3> ring;
        for (const FillEdge& e : fill.paths[p].edges) {
            if (at + e.vertices > vertices.size()) return rings;  // values that do not fit
            const std::span<const Point3> own = vertices.subspan(at, e.vertices);
            // The position moves on before the hidden test, because a hidden path's points still
            // take up room in the list.
            at += e.vertices;
            if (!shown[p]) continue;
            points.clear();
            tessellate(e.curve, own, tolerance, points, most);
            if (points.empty()) continue;
            if (e.clockwise) std::reverse(points.begin(), points.end());
            // After the stored direction is applied, the edge is turned if its far end lies nearer
            // the ring's last point. A tie keeps the stored direction, and the first edge has
            // nothing to be compared with.
            if (!ring.empty() &&
                distance2(ring.back(), points.back()) < distance2(ring.back(), points.front()))
                std::reverse(points.begin(), points.end());
            // Only an exactly equal point is dropped; ends that nearly meet both stay, with a
            // short side between them.
            const bool joined = !ring.empty() && ring.back() == points.front();
            ring.insert(ring.end(), points.begin() + (joined ? 1 : 0), points.end());
            if (ring.size() > most) break;
        }
        if (ring.size() > 1 && ring.back() == ring.front()) ring.pop_back();
        if (ring.size() >= 2) rings.push_back(std::move(ring));
    }
    return rings;
}

// Covers every path, hidden ones included. If the vertices run out, the box of the edges so far is
// returned.
Box3 fillBox(const Fill& fill, std::span<const Point3> vertices) {
    Box3 box;
    std::size_t at = 0;
    for (const FillPath& p : fill.paths)
        for (const FillEdge& e : p.edges) {
            if (at + e.vertices > vertices.size()) return box;
            const Box3 b = curveBox(e.curve, vertices.subspan(at, e.vertices));
            at += e.vertices;
            if (!b.empty()) {
                box.add(b.min);
                box.add(b.max);
            }
        }
    return box;
}

// Appends two points per piece to `out`, after what it already holds. On false, the pieces added
// before the limit was met are still there.
bool patternPieces(const Fill& fill, const std::vector<std::vector<Point3>>& rings,
                   std::vector<Point3>& out, std::size_t most) {
    if (rings.empty() || fill.lines.empty()) return true;
    Plane plane;
    planeAxes(fill.normal, plane.x, plane.y);
    plane.n = unit(fill.normal);
    // The first point of the first ring sets the height for all pieces, so that ring must not be
    // empty.
    plane.elevation = dot(rings.front().front(), plane.n);
    struct Flat {
        double x, y;
    };
    std::vector<std::vector<Flat>> flat;
    for (const auto& ring : rings) {
        auto& f = flat.emplace_back();
        for (const Point3& p : ring) f.push_back({dot(p, plane.x), dot(p, plane.y)});
    }
    const std::size_t start = out.size();
    std::size_t edges = 0;
    for (const auto& f : flat) edges += f.size();
    std::vector<double> crossings;
    for (const PatternLine& line : fill.lines) {
        const double dx = std::cos(line.angle), dy = std::sin(line.angle);
        const double nx = -dy, ny = dx;
        // The offset's part across the line is the gap between neighbours; its part along the line
        // only shifts where each one's dashes start. Without a gap the family would never cross
        // the area, so it is skipped.
        const double spacing = line.offset.x * nx + line.offset.y * ny;
        if (!(std::abs(spacing) > 0) || !std::isfinite(spacing)) continue;
        double lo = INFINITY, hi = -INFINITY;
        for (const auto& f : flat)
            for (const Flat& p : f) {
                lo = std::min(lo, p.x * nx + p.y * ny);
                hi = std::max(hi, p.x * nx + p.y * ny);
            }
        const double base = line.base.x * nx + line.base.y * ny;
        const double k0 = std::ceil(std::min((lo - base) / spacing, (hi - base) / spacing));
        const double k1 = std::floor(std::max((lo - base) / spacing, (hi - base) / spacing));
        // Each line meets every edge: a pattern that fine over a boundary that long would take
        // too long to clip (a damaged file), and is drawn solid.
        if (!(k1 - k0 < static_cast<double>(most)) ||
            !((k1 - k0 + 1) * static_cast<double>(edges) < 1e8))
            return false;
        double period = 0;
        for (double d : line.dashes) period += std::abs(d);
        for (double k = k0; k <= k1; ++k) {
            // The line through q along (dx, dy); t measures along it from q.
            const double qx = line.base.x + line.offset.x * k;
            const double qy = line.base.y + line.offset.y * k;
            const double c = qx * nx + qy * ny;
            crossings.clear();
            for (const auto& f : flat)
                for (std::size_t i = 0; i < f.size(); ++i) {
                    const Flat a = f[i], b = f[(i + 1) % f.size()];
                    const double na = a.x * nx + a.y * ny - c, nb = b.x * nx + b.y * ny - c;
                    // A point exactly on the line counts as below it, so a corner shared by two
                    // edges is not counted twice and each closed ring gives an even number of
                    // crossings. It also keeps na - nb from being zero below.
                    if ((na > 0) == (nb > 0)) continue;
                    const double s = na / (na - nb);
                    const double px = a.x + (b.x - a.x) * s, py = a.y + (b.y - a.y) * s;
                    crossings.push_back((px - qx) * dx + (py - qy) * dy);
                }
            std::sort(crossings.begin(), crossings.end());
            auto piece = [&](double t0, double t1) {
                out.push_back(plane.world(qx + dx * t0, qy + dy * t0));
                out.push_back(plane.world(qx + dx * t1, qy + dy * t1));
                return out.size() - start <= 2 * most;
            };
            // Crossings of all rings are paired together, so islands become gaps: 0, 3, 5, 9 gives
            // pieces 0 to 3 and 5 to 9.
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                const double t0 = crossings[i], t1 = crossings[i + 1];
                if (!(period > 0)) {
                    if (!piece(t0, t1)) return false;
                    continue;
                }
                // Dashes run from q, each line's own start.
                double t = std::floor(t0 / period) * period;
                if (!((t1 - t) / period * static_cast<double>(line.dashes.size()) <
                      static_cast<double>(most)))
                    return false;
                while (t < t1) {
                    for (double dash : line.dashes) {
                        const double end = t + std::abs(dash);
                        // A negative length is a gap and only moves t on; a zero length gives a
                        // piece whose two ends coincide.
                        if (dash >= 0 && end >= t0 && t <= t1) {
                            if (!piece(std::max(t, t0), std::min(end, t1))) return false;
                        }
                        t = end;
                        if (t >= t1) break;
                    }
                }
            }
        }
    }
    return true;
}

}  // namespace quillex::engine
