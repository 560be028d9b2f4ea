/*
 * Finds where a straight segment is crossed by the rest of a drawing. The main cutsAlong walks the
 * graphics and what they hold, sends straight pieces to lineCut and upright circles and arcs to
 * roundCut, and sorts the list both append to. firstCutBeyond turns a ray into a segment long
 * enough to pass everything drawn and takes the first cut on it. The versions that take an
 * application first check that the engine still runs and the drawing is open, and otherwise give
 * an empty answer.
 */
#include "cutting.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "quillex/engine/application.h"
#include "quillex/engine/curve.h"
#include "quillex/objects/host.h"

namespace quillex::app {

namespace {

using engine::Point3;

constexpr double kEnds = 1e-12;  // crossings at the line's own ends cut nothing

// The crossing of a-b with c-d, if any.
void lineCut(Point3 a, Point3 b, Point3 c, Point3 d, std::vector<Cut>& out) {
    // Solves a + t(b-a) = c + u(d-c) with cross products. For (0,0)-(10,0) and (4,-2)-(4,2), det
    // is 40, t is 16/40 = 0.4 and u is 20/40 = 0.5, so the cut is at (4,0). A det of 0 means
    // parallel lines or a piece without length.
    const double ex = b.x - a.x, ey = b.y - a.y, fx = d.x - c.x, fy = d.y - c.y;
    const double det = ex * fy - ey * fx;
    if (det == 0) return;
    const double gx = c.x - a.x, gy = c.y - a.y;
    const double t = (gx * fy - gy * fx) / det, u = (gx * ey - gy * ex) / det;
    // The cutting piece gets a little slack at both ends, so a line through the joint of two
    // pieces is not lost between them; it may then be listed once for each.
    if (t <= kEnds || t >= 1 - kEnds || u < -1e-9 || u > 1 + 1e-9) return;
    Point3 p{a.x + ex * t, a.y + ey * t, a.z + (b.z - a.z) * t};
    // The drawing's own numbers where either runs along an axis.
    if (ex == 0) p.x = a.x;
    if (ey == 0) p.y = a.y;
    if (fx == 0) p.x = c.x;
    if (fy == 0) p.y = c.y;
    out.push_back({t, p});
}

// The crossings of a-b with a circle (or the arc from `start` sweeping `sweep`).
void roundCut(Point3 a, Point3 b, Point3 centre, double r, bool arc, double start, double sweep,
              std::vector<Cut>& out) {
    // Puts the line into the circle's equation, a quadratic in t. From (0,0) to (10,0) with centre
    // (5,0) and radius 3, qa is 100, qb is -100 and disc is 3600, so t is 0.2 and 0.8. A line that
    // just touches gives the same t for both signs and is listed twice.
    const double dx = b.x - a.x, dy = b.y - a.y, fx = a.x - centre.x, fy = a.y - centre.y;
    const double qa = dx * dx + dy * dy, qb = 2 * (fx * dx + fy * dy);
    const double disc = qb * qb - 4 * qa * (fx * fx + fy * fy - r * r);
    if (!(qa > 0) || disc < 0) return;
    for (const double sign : {-1.0, 1.0}) {
        const double t = (-qb + sign * std::sqrt(disc)) / (2 * qa);
        if (t <= kEnds || t >= 1 - kEnds) continue;
        Point3 p{a.x + dx * t, a.y + dy * t, a.z + (b.z - a.z) * t};
        if (dx == 0) p.x = a.x;
        if (dy == 0) p.y = a.y;
        if (arc) {
            // The angle past the arc's start, brought into one turn. In degrees, with start 350
            // and sweep 20, a point at 5 gives -345, then 15, and is kept.
            double d =
                std::fmod(std::atan2(p.y - centre.y, p.x - centre.x) - start, 2 * std::numbers::pi);
            if (d < 0) d += 2 * std::numbers::pi;
            if (d > sweep + 1e-12) continue;
        }
        out.push_back({t, p});
    }
}

}  // namespace

std::vector<Cut> cutsAlong(const engine::Drawing& d, engine::GraphicId skip, Point3 a, Point3 b) {
    std::vector<Cut> cuts;
    engine::Box3 reach;
    reach.add(a);
    reach.add(b);
    for (const engine::Index top : d.children(engine::Container::topLevel())) {
        if (!d.record(top).drawn() || d.record(top).id == skip) continue;
        const engine::Box3 box = d.extents(top);
        const bool round = d.record(top).curved();
        // Only x and y are compared, and boxes that merely touch go on to the exact test. Curved
        // graphics skip this shortcut.
        if (!round && (box.empty() || box.min.x > reach.max.x || box.max.x < reach.min.x ||
                       box.min.y > reach.max.y || box.max.y < reach.min.y))
            continue;
        std::vector<engine::Index> stack{top};
        while (!stack.empty()) {
            const engine::Index g = stack.back();
            stack.pop_back();
            if (!d.shown(g)) continue;  // nor what it holds
            const auto kids = d.children(engine::Container::graphic(g));
            stack.insert(stack.end(), kids.begin(), kids.end());
            const engine::GraphicRecord& r = d.record(g);
            const auto vertices = d.vertexPositions().subspan(r.firstVertex, r.vertexCount);
            if (const engine::Curve* c = d.curve(g)) {
                using K = engine::CurveKind;
                // The circle formula works in the x-y plane, so a circle or arc with another
                // normal is cut as short chords below.
                if ((c->kind == K::Circle || c->kind == K::Arc) && !vertices.empty() &&
                    c->normal == Point3{0, 0, 1}) {
                    // Brings the sweep above 0 and up to one full turn: 350 to 10 degrees gives
                    // -340, then 20, and equal angles give the whole circle.
                    double sweep = std::fmod(c->end - c->start, 2 * std::numbers::pi);
                    if (sweep <= 0) sweep += 2 * std::numbers::pi;
                    roundCut(a, b, vertices[0], c->radius, c->kind == K::Arc, c->start, sweep,
                             cuts);
                    continue;
                }
                std::vector<Point3> points;
                engine::tessellate(*c, vertices, 1e-6 * engine::curveSize(*c, vertices), points,
                                   1 << 14);
                for (std::size_t i = 1; i < points.size(); ++i)
                    lineCut(a, b, points[i - 1], points[i], cuts);
                continue;
            }
            // The flag on vertex i covers the stroke from vertex i - 1 to it, so a gap with the
            // pen up cuts nothing.
            for (std::uint32_t i = 1; i < r.vertexCount; ++i)
                if (d.vertexFlags(g, i) & engine::vertexflag::kPenDown)
                    lineCut(a, b, vertices[i - 1], vertices[i], cuts);
        }
    }
    std::sort(cuts.begin(), cuts.end(), [](const Cut& x, const Cut& y) { return x.t < y.t; });
    return cuts;
}

std::vector<Cut> cutsAlong(const automation::Ref& application, engine::DrawingId drawing,
                           engine::GraphicId skip, Point3 a, Point3 b) {
    engine::Application* engine = objects::engineOf(application.object());
    if (!engine || engine->hasQuit() || drawing.isNone()) return {};
    const engine::Drawing* d = engine->drawing(drawing);
    return d ? cutsAlong(*d, skip, a, b) : std::vector<Cut>{};
}

std::optional<Point3> firstCutBeyond(const automation::Ref& application, engine::DrawingId drawing,
                                     engine::GraphicId skip, Point3 from, Point3 end) {
    engine::Application* engine = objects::engineOf(application.object());
    if (!engine || engine->hasQuit() || drawing.isNone()) return std::nullopt;
    const engine::Drawing* d = engine->drawing(drawing);
    const double ex = end.x - from.x, ey = end.y - from.y, length = std::hypot(ex, ey);
    if (!d || !(length > 0)) return std::nullopt;
    // The ray as a segment reaching past everything drawn; where the line runs along an axis
    // the far end keeps its other coordinate exactly.
    engine::Box3 all;
    for (const engine::Index top : d->children(engine::Container::topLevel()))
        if (d->record(top).drawn() && d->record(top).id != skip) all.add(d->extents(top));
    if (all.empty()) return std::nullopt;
    // No point of a box lies farther from the end than its farthest corner. The extra 1 keeps a
    // crossing at that very corner clear of the segment's far end, where lineCut would drop it.
    double reach = 0;
    for (const double x : {all.min.x, all.max.x})
        for (const double y : {all.min.y, all.max.y})
            reach = std::max(reach, std::hypot(x - end.x, y - end.y));
    reach += 1;
    const Point3 far{end.x + ex / length * reach, end.y + ey / length * reach, end.z};
    // The segment starts at the line's own end, and a crossing right there is dropped, so a line
    // already touching an edge goes on to the next one.
    const std::vector<Cut> cuts = cutsAlong(*d, skip, end, far);
    if (cuts.empty()) return std::nullopt;
    return cuts.front().at;
}

}  // namespace quillex::app
