#include "snaps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "quillex/engine/application.h"
#include "quillex/objects/host.h"

namespace quillex::app {

namespace {

using engine::Index;
using engine::Point3;
using engine::ViewPoint;

// The graphics the index gives at most, nearest first, and the edges looked at in pairs for
// crossings: enough for any spot a user aims at, and a bound on the work.
constexpr std::size_t kCandidates = 16;
constexpr std::size_t kEdgesPaired = 64;

struct Edge {
    ViewPoint a, b;
    Point3 worldA, worldB;
};

double distance2(ViewPoint p, double x, double y) {
    return (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
}

// The parameter of the point of the line through a and b nearest (x, y).
double along(const Edge& e, double x, double y) {
    const double dx = e.b.x - e.a.x, dy = e.b.y - e.a.y;
    const double l2 = dx * dx + dy * dy;
    return l2 > 0 ? ((x - e.a.x) * dx + (y - e.a.y) * dy) / l2 : 0;
}

ViewPoint at(const Edge& e, double t) {
    return {e.a.x + (e.b.x - e.a.x) * t, e.a.y + (e.b.y - e.a.y) * t,
            e.a.depth + (e.b.depth - e.a.depth) * t};
}

// Where two edges cross, if they do (ends included).
std::optional<ViewPoint> crossing(const Edge& e, const Edge& f) {
    const double ex = e.b.x - e.a.x, ey = e.b.y - e.a.y;
    const double fx = f.b.x - f.a.x, fy = f.b.y - f.a.y;
    const double det = ex * fy - ey * fx;
    if (det == 0) return std::nullopt;
    const double gx = f.a.x - e.a.x, gy = f.a.y - e.a.y;
    const double t = (gx * fy - gy * fx) / det;
    const double u = (gx * ey - gy * ex) / det;
    constexpr double kSlack = 1e-9;
    if (t < -kSlack || t > 1 + kSlack || u < -kSlack || u > 1 + kSlack) return std::nullopt;
    ViewPoint p = at(e, std::clamp(t, 0.0, 1.0));
    // An edge along an axis gives its coordinate as it is, so crossings of level and plumb
    // lines are the drawing's own numbers.
    if (ex == 0) p.x = e.a.x;
    if (fx == 0) p.x = f.a.x;
    if (ey == 0) p.y = e.a.y;
    if (fy == 0) p.y = f.a.y;
    return p;
}

class Search {
  public:
    Search(const engine::Drawing& d, const engine::Projection& pr, const SnapQuery& q)
        : d_(d), pr_(pr), q_(q), best2_(q.radius * q.radius) {}

    std::optional<Snap> run() {
        for (const engine::PickCandidate& c : d_.pick(pr_, q_.x, q_.y, q_.radius, kCandidates))
            gather(c.graphic);
        if (q_.kinds.has(SnapKind::Midpoint))
            for (const Edge& e : edges_)
                offer(SnapKind::Midpoint, at(e, 0.5), (e.worldA + e.worldB) * 0.5);
        if (q_.kinds.has(SnapKind::Intersection)) {
            const std::size_t n = std::min(edges_.size(), kEdgesPaired);
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = i + 1; j < n; ++j)
                    if (const auto p = crossing(edges_[i], edges_[j]))
                        offer(SnapKind::Intersection, *p);
        }
        if (q_.kinds.has(SnapKind::Perpendicular) && q_.from) {
            const ViewPoint f = pr_.toView(*q_.from);
            for (const Edge& e : edges_) {
                const double t = along(e, f.x, f.y);
                if (t < 0 || t > 1) continue;
                ViewPoint p = at(e, t);
                if (e.a.x == e.b.x) p.x = e.a.x;
                if (e.a.y == e.b.y) p.y = e.a.y;
                offer(SnapKind::Perpendicular, p);
            }
        }
        if (!best_ && q_.kinds.has(SnapKind::Nearest))
            for (const Edge& e : edges_)
                offer(SnapKind::Nearest, at(e, std::clamp(along(e, q_.x, q_.y), 0.0, 1.0)));
        return best_;
    }

  private:
    void gather(Index top) {
        std::vector<Index> stack{top};
        while (!stack.empty()) {
            const Index g = stack.back();
            stack.pop_back();
            const engine::GraphicRecord& r = d_.record(g);
            const auto kids = d_.children(engine::Container::graphic(g));
            stack.insert(stack.end(), kids.begin(), kids.end());
            if (r.cosmetic()) continue;  // drawn, but no snap target
            ViewPoint previous{};
            Point3 previousWorld{};
            for (std::uint32_t i = 0; i < r.vertexCount; ++i) {
                const Point3 p = d_.vertex(g, i);
                const std::uint8_t flags = d_.vertexFlags(g, i);
                const ViewPoint v = pr_.toView(p);
                if ((flags & engine::vertexflag::kSnappable) && q_.kinds.has(SnapKind::Endpoint))
                    offer(SnapKind::Endpoint, v, p);
                if (i > 0 && (flags & engine::vertexflag::kPenDown)) {
                    const Edge e{previous, v, previousWorld, p};
                    const ViewPoint n = at(e, std::clamp(along(e, q_.x, q_.y), 0.0, 1.0));
                    if (distance2(n, q_.x, q_.y) <= q_.radius * q_.radius) edges_.push_back(e);
                }
                previous = v;
                previousWorld = p;
            }
        }
    }
    void offer(SnapKind kind, ViewPoint v) { offer(kind, v, pr_.toWorld(v)); }
    void offer(SnapKind kind, ViewPoint v, Point3 world) {
        // Strictly nearer: of two kinds at one spot, the one offered first stays.
        const double d2 = distance2(v, q_.x, q_.y);
        if (d2 < best2_ || (!best_ && d2 <= best2_)) {
            best2_ = d2;
            best_ = Snap{kind, world};
        }
    }

    const engine::Drawing& d_;
    const engine::Projection& pr_;
    const SnapQuery& q_;
    std::vector<Edge> edges_;
    double best2_;
    std::optional<Snap> best_;
};

}  // namespace

std::optional<Snap> findSnap(const engine::Drawing& drawing, const engine::Projection& projection,
                             const SnapQuery& query) {
    if (query.kinds.empty() || !(query.radius > 0)) return std::nullopt;
    return Search(drawing, projection, query).run();
}

std::optional<Snap> findSnap(const automation::Ref& application, engine::DrawingId drawing,
                             engine::ViewId view, const SnapQuery& query) {
    engine::Application* engine = objects::engineOf(application.object());
    if (!engine || engine->hasQuit() || drawing.isNone()) return std::nullopt;
    const engine::Drawing* d = engine->drawing(drawing);
    const engine::View* v = d ? d->view(view) : nullptr;
    if (!v) return std::nullopt;
    return findSnap(*d, v->projection(), query);
}

}  // namespace quillex::app
