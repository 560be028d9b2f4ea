/*
 * Selects graphics with a rectangle in view coordinates. graphicsInWindow goes through the
 * top-level graphics that are drawn and selectable and asks taken about each; taken runs walk,
 * which feeds the projected points and segments of the graphic, its children and its placed block
 * contents to two callbacks. The callbacks decide by WindowKind and stop the walk as soon as the
 * answer is known. The overload taking an application first resolves the drawing and view, and
 * onPickableLayer answers for a single graphic by id.
 */
#include "windowpick.h"

#include <algorithm>

#include "quillex/engine/application.h"
#include "quillex/engine/curve.h"
#include "quillex/objects/host.h"

namespace quillex::app {

namespace {

using engine::Index;
using engine::ViewBox;
using engine::ViewPoint;

// The edges belong to the box, so a point exactly on the border counts as inside.
bool inside(const ViewBox& box, ViewPoint p) {
    return p.x >= box.minX && p.x <= box.maxX && p.y >= box.minY && p.y <= box.maxY;
}

// Whether the segment meets the box (Liang-Barsky clipping: some part of it survives).
bool segmentTouches(const ViewBox& box, ViewPoint a, ViewPoint b) {
    // t0 to t1 is the part of the segment still within the edges tested so far. For a box from 0
    // to 10 both ways and a segment from (-5, 5) to (5, 5), the left edge raises t0 to 0.5 and the
    // right edge leaves t1 at 1, so the segment meets the box.
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.minX, box.maxX - a.x, a.y - box.minY, box.maxY - a.y};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: the segment is either wholly beyond it or not limited by it, and
        // dividing by p would fail. A segment of no length comes here four times and is thus
        // tested as a point.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

// Walks one top-level graphic and its children, and what a block reference draws where it
// draws it: `point` for each point it shows, `segment` for each drawn segment; either returns
// true to stop the walk early.
template <typename Point, typename Segment>
void walk(const engine::Drawing& d, const engine::Projection& pr, Index top, Point&& point,
          Segment&& segment) {
    bool stopped = false;
    auto one = [&](Index g, const engine::Placement* placed) {
        // Contents of a block are first put where the reference places them and only then
        // projected; the order matters because the projection expects world points.
        auto view = [&](engine::Point3 p) { return pr.toView(placed ? placed->apply(p) : p); };
        const engine::GraphicRecord& r = d.record(g);
        ViewPoint previous{};
        // A curve's vertices define it (a circle's centre) rather than show; its chords do.
        for (std::uint32_t i = 0; i < (r.curved() ? 0 : r.vertexCount); ++i) {
            const ViewPoint v = view(d.vertex(g, i));
            if (point(v)) return true;
            // A vertex without the pen-down flag starts a new stroke, so the gap before it is not
            // reported as a segment.
            if (i > 0 && (d.vertexFlags(g, i) & engine::vertexflag::kPenDown) &&
                segment(previous, v))
                return true;
            previous = v;
        }
        if (r.curved()) {
            // Chords within a thousandth of the curve's size: what the window sees of it.
            const engine::Curve& curve = *d.curve(g);
            const auto vertices = d.vertexPositions().subspan(r.firstVertex, r.vertexCount);
            std::vector<engine::Point3> points;
            engine::tessellate(curve, vertices, 1e-3 * engine::curveSize(curve, vertices), points,
                               4096);
            for (std::size_t k = 0; k < points.size(); ++k) {
                const ViewPoint v = view(points[k]);
                if (point(v) || (k > 0 && segment(view(points[k - 1]), v))) return true;
            }
        }
        if (r.type == engine::kTypeText) {
            engine::Point3 c[4];
            d.textCorners(g, c);
            for (int k = 0; k < 4; ++k) {
                const ViewPoint a = view(c[k]);
                // The modulo joins the last corner back to the first, so the outline of the text
                // is closed.
                if (point(a) || segment(a, view(c[(k + 1) % 4]))) return true;
            }
        }
        return false;
    };
    std::vector<Index> stack{top};
    while (!stack.empty()) {
        const Index g = stack.back();
        stack.pop_back();
        if (one(g, nullptr)) return;
        if (d.reference(g) != nullptr) {
            d.forEachPlaced(g, [&](Index h, const engine::Placement& placed, Index) {
                // This callback returns nothing to forEachPlaced, so once stopped is set the
                // remaining placements are passed over without being looked at.
                stopped = stopped || one(h, &placed);
            });
            if (stopped) return;
        }
        const auto kids = d.children(engine::Container::graphic(g));
        stack.insert(stack.end(), kids.begin(), kids.end());
    }
}

bool taken(const engine::Drawing& d, const engine::Projection& pr, Index g, const ViewBox& box,
           WindowKind kind) {
    if (kind == WindowKind::Window) {
        bool all = true, any = false;
        walk(
            d, pr, g,
            [&](ViewPoint p) {
                any = true;
                // The first point outside ends the walk, so all cannot become true again. The box
                // is convex: with both ends of a segment inside, the segment is too, and the
                // segment callback has nothing to test.
                all = inside(box, p);
                return !all;
            },
            [](ViewPoint, ViewPoint) { return false; });
        // A graphic that showed no point at all would pass the test of all; any keeps it out.
        return any && all;
    }
    bool touched = false;
    // One point inside or one segment meeting the box is enough. The segments matter for a long
    // line that crosses the box with both ends outside.
    walk(
        d, pr, g, [&](ViewPoint p) { return touched = inside(box, p); },
        [&](ViewPoint a, ViewPoint b) { return touched = segmentTouches(box, a, b); });
    return touched;
}

}  // namespace

bool onPickableLayer(const automation::Ref& application, engine::DrawingId drawing,
                     engine::GraphicId graphic) {
    engine::Application* engine = objects::engineOf(application.object());
    const engine::Drawing* d =
        engine && !engine->hasQuit() && !drawing.isNone() ? engine->drawing(drawing) : nullptr;
    const Index g = d ? d->find(graphic) : engine::kNone;
    // Without a drawing g stays kNone, so the first test also keeps d from being used when null.
    return g != engine::kNone && d->selectable(g);
}

std::vector<engine::GraphicId> graphicsInWindow(const engine::Drawing& drawing,
                                                const engine::Projection& projection,
                                                const ViewBox& box, WindowKind kind) {
    std::vector<engine::GraphicId> ids;
    if (box.empty()) return ids;
    // Children are not listed on their own: they count through their top-level graphic, whose id
    // is the one returned, in the order of the drawing.
    for (const Index g : drawing.children(engine::Container::topLevel()))
        if (drawing.record(g).drawn() && drawing.selectable(g) &&
            taken(drawing, projection, g, box, kind))
            ids.push_back(drawing.record(g).id);
    return ids;
}

std::vector<engine::GraphicId> graphicsInWindow(const automation::Ref& application,
                                                engine::DrawingId drawing, engine::ViewId view,
                                                const ViewBox& box, WindowKind kind) {
    engine::Application* engine = objects::engineOf(application.object());
    if (!engine || engine->hasQuit() || drawing.isNone()) return {};
    const engine::Drawing* d = engine->drawing(drawing);
    const engine::View* v = d ? d->view(view) : nullptr;
    // A drawing or view that cannot be found gives an empty selection, not an error.
    if (!v) return {};
    return graphicsInWindow(*d, v->projection(), box, kind);
}

}  // namespace quillex::app
