#include "snaps.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "quillex/engine/curve.h"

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
    bool chord = false;  // of a curve: no midpoint of its own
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

// A circle or arc seen face on (its plane the view's), measured as such: centre and radius in
// view units, the arc's angles in the view plane.
struct Round {
    ViewPoint centre;
    double radius = 0;
    bool arc = false;
    double start = 0, sweep = 2 * std::numbers::pi;  // anticlockwise from start

    bool holds(double angle) const {
        if (!arc) return true;
        double d = std::fmod(angle - start, 2 * std::numbers::pi);
        if (d < 0) d += 2 * std::numbers::pi;
        return d <= sweep + 1e-12;
    }
    ViewPoint at(double angle) const {
        return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle),
                centre.depth};
    }
    // The point at the direction of (x, y) from the centre, exact along the axes.
    ViewPoint towards(double x, double y) const {
        const double dx = x - centre.x, dy = y - centre.y;
        const double l = std::hypot(dx, dy);
        if (dx == 0) return {centre.x, centre.y + (dy < 0 ? -radius : radius), centre.depth};
        if (dy == 0) return {centre.x + (dx < 0 ? -radius : radius), centre.y, centre.depth};
        return {centre.x + radius * dx / l, centre.y + radius * dy / l, centre.depth};
    }
    double distance(double x, double y) const {
        const double a = std::atan2(y - centre.y, x - centre.x);
        if (holds(a)) return std::abs(std::hypot(x - centre.x, y - centre.y) - radius);
        const ViewPoint s = at(start), e = at(start + sweep);
        return std::sqrt(std::min(distance2(s, x, y), distance2(e, x, y)));
    }
};

// Where a line meets a circle or arc (ends of the edge included).
void crossings(const Edge& e, const Round& c, std::vector<ViewPoint>& out) {
    const double dx = e.b.x - e.a.x, dy = e.b.y - e.a.y;
    const double fx = e.a.x - c.centre.x, fy = e.a.y - c.centre.y;
    const double a = dx * dx + dy * dy, b = 2 * (fx * dx + fy * dy);
    const double k = fx * fx + fy * fy - c.radius * c.radius;
    const double disc = b * b - 4 * a * k;
    if (!(a > 0) || disc < 0) return;
    for (const double sign : {-1.0, 1.0}) {
        const double t = (-b + sign * std::sqrt(disc)) / (2 * a);
        if (t < -1e-9 || t > 1 + 1e-9) continue;
        ViewPoint p = at(e, std::clamp(t, 0.0, 1.0));
        if (dx == 0) p.x = e.a.x;
        if (dy == 0) p.y = e.a.y;
        if (c.holds(std::atan2(p.y - c.centre.y, p.x - c.centre.x))) out.push_back(p);
    }
}

// Where two circles or arcs meet.
void crossings(const Round& c, const Round& d, std::vector<ViewPoint>& out) {
    const double dx = d.centre.x - c.centre.x, dy = d.centre.y - c.centre.y;
    const double l = std::hypot(dx, dy);
    if (!(l > 0) || l > c.radius + d.radius || l < std::abs(c.radius - d.radius)) return;
    const double a = (c.radius * c.radius - d.radius * d.radius + l * l) / (2 * l);
    const double h = std::sqrt(std::max(0.0, c.radius * c.radius - a * a));
    const double mx = c.centre.x + a * dx / l, my = c.centre.y + a * dy / l;
    for (const double sign : {-1.0, 1.0}) {
        const ViewPoint p{mx - sign * h * dy / l, my + sign * h * dx / l, c.centre.depth};
        if (c.holds(std::atan2(p.y - c.centre.y, p.x - c.centre.x)) &&
            d.holds(std::atan2(p.y - d.centre.y, p.x - d.centre.x)))
            out.push_back(p);
    }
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
                if (!e.chord) offer(SnapKind::Midpoint, at(e, 0.5), (e.worldA + e.worldB) * 0.5);
        if (q_.kinds.has(SnapKind::Intersection)) {
            const std::size_t n = std::min(edges_.size(), kEdgesPaired);
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = i + 1; j < n; ++j)
                    if (const auto p = crossing(edges_[i], edges_[j]))
                        offer(SnapKind::Intersection, *p);
            std::vector<ViewPoint> points;
            for (std::size_t i = 0; i < rounds_.size(); ++i) {
                for (std::size_t k = 0; k < n; ++k) crossings(edges_[k], rounds_[i], points);
                for (std::size_t j = i + 1; j < rounds_.size(); ++j)
                    crossings(rounds_[i], rounds_[j], points);
            }
            for (const ViewPoint& p : points) offer(SnapKind::Intersection, p);
        }
        for (const Round& c : rounds_) roundSnaps(c);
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
        if (!best_ && q_.kinds.has(SnapKind::Nearest)) {
            for (const Edge& e : edges_)
                offer(SnapKind::Nearest, at(e, std::clamp(along(e, q_.x, q_.y), 0.0, 1.0)));
            for (const Round& c : rounds_) {
                const ViewPoint p = c.towards(q_.x, q_.y);
                if (c.holds(std::atan2(p.y - c.centre.y, p.x - c.centre.x)))
                    offer(SnapKind::Nearest, p);
            }
        }
        return best_;
    }

  private:
    void gather(Index top) {
        std::vector<Index> stack{top};
        while (!stack.empty()) {
            const Index g = stack.back();
            stack.pop_back();
            if (!d_.shown(g)) continue;  // nor what it holds
            const engine::GraphicRecord& r = d_.record(g);
            const auto kids = d_.children(engine::Container::graphic(g));
            stack.insert(stack.end(), kids.begin(), kids.end());
            if (r.cosmetic()) continue;  // drawn, but no snap target
            if (r.curved()) {
                gatherCurve(g, *d_.curve(g));
                continue;
            }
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
    void gatherCurve(Index g, const engine::Curve& curve) {
        const engine::GraphicRecord& r = d_.record(g);
        const std::span<const Point3> vertices =
            d_.vertexPositions().subspan(r.firstVertex, r.vertexCount);
        const bool round =
            curve.kind == engine::CurveKind::Circle || curve.kind == engine::CurveKind::Arc;
        // Face on: the curve's normal along the view's direction, and a top view's axes (the
        // arc's angles are the plane's, whose axes are then the view's).
        const bool faceOn = round && !vertices.empty() && curve.normal == Point3{0, 0, 1} &&
                            pr_.direction == Point3{0, 0, -1} && pr_.right == Point3{1, 0, 0};
        if (faceOn) {
            Round c;
            c.centre = pr_.toView(vertices[0]);
            c.radius = curve.radius;
            c.arc = curve.kind == engine::CurveKind::Arc;
            if (c.arc) {
                c.start = curve.start;
                c.sweep = std::fmod(curve.end - curve.start, 2 * std::numbers::pi);
                if (c.sweep <= 0) c.sweep += 2 * std::numbers::pi;
            }
            const double edge = c.distance(q_.x, q_.y);
            const bool nearCentre = distance2(c.centre, q_.x, q_.y) <= q_.radius * q_.radius;
            if (edge > q_.radius && !nearCentre) return;
            // The centre is taken from near its edge too, a little behind any point there.
            const double handicap = 0.9 * q_.radius;
            offerAt(SnapKind::Centre, vertices[0],
                    nearCentre ? distance2(c.centre, q_.x, q_.y) : handicap * handicap);
            if (edge <= q_.radius) rounds_.push_back(c);
            return;
        }
        // Any other curve, or one seen at a slant: chords, far finer than the aperture.
        std::vector<Point3> points;
        engine::tessellate(curve, vertices, std::max(1e-3 * q_.radius, 1e-9), points, 4096);
        for (std::size_t i = 1; i < points.size(); ++i) {
            const Edge e{pr_.toView(points[i - 1]), pr_.toView(points[i]), points[i - 1], points[i],
                         true};
            const ViewPoint n = at(e, std::clamp(along(e, q_.x, q_.y), 0.0, 1.0));
            if (distance2(n, q_.x, q_.y) <= q_.radius * q_.radius) edges_.push_back(e);
        }
        const bool open = !curve.closed && curve.kind != engine::CurveKind::Circle &&
                          !(curve.kind == engine::CurveKind::Ellipse && curve.end == curve.start);
        if (open && !points.empty()) {
            offer(SnapKind::Endpoint, pr_.toView(points.front()), points.front());
            offer(SnapKind::Endpoint, pr_.toView(points.back()), points.back());
        }
        if (curve.kind == engine::CurveKind::Polyline)
            for (const Point3& p : vertices) offer(SnapKind::Endpoint, pr_.toView(p), p);
        if (curve.kind == engine::CurveKind::Ellipse && !vertices.empty())
            offer(SnapKind::Centre, pr_.toView(vertices[0]), vertices[0]);
    }
    void roundSnaps(const Round& c) {
        const auto on = [&](ViewPoint p) {
            return c.holds(std::atan2(p.y - c.centre.y, p.x - c.centre.x));
        };
        // The quadrants, exact: the centre plus or minus the radius along an axis.
        const ViewPoint quadrants[] = {{c.centre.x + c.radius, c.centre.y, c.centre.depth},
                                       {c.centre.x, c.centre.y + c.radius, c.centre.depth},
                                       {c.centre.x - c.radius, c.centre.y, c.centre.depth},
                                       {c.centre.x, c.centre.y - c.radius, c.centre.depth}};
        for (const ViewPoint& p : quadrants)
            if (on(p)) offer(SnapKind::Quadrant, p);
        if (c.arc) {
            offer(SnapKind::Endpoint, c.at(c.start));
            offer(SnapKind::Endpoint, c.at(c.start + c.sweep));
            offer(SnapKind::Midpoint, c.at(c.start + c.sweep / 2));
        }
        if (!q_.from) return;
        const ViewPoint f = pr_.toView(*q_.from);
        const double d = std::hypot(f.x - c.centre.x, f.y - c.centre.y);
        if (!(d > 0)) return;
        // Perpendicular: the nearest and farthest points of the circle from the base.
        const ViewPoint near = c.towards(f.x, f.y);
        const ViewPoint far{2 * c.centre.x - near.x, 2 * c.centre.y - near.y, c.centre.depth};
        for (const ViewPoint& p : {near, far})
            if (on(p)) offer(SnapKind::Perpendicular, p);
        if (d > c.radius) {
            const double a = std::atan2(f.y - c.centre.y, f.x - c.centre.x);
            const double b = std::acos(c.radius / d);
            for (const double t : {a + b, a - b})
                if (on(c.at(t))) offer(SnapKind::Tangent, c.at(t));
        }
    }
    void offerAt(SnapKind kind, Point3 world, double d2) {
        if (!q_.kinds.has(kind)) return;
        if (d2 < best2_ || (!best_ && d2 <= best2_)) {
            best2_ = d2;
            best_ = Snap{kind, world};
        }
    }
    void offer(SnapKind kind, ViewPoint v) { offer(kind, v, pr_.toWorld(v)); }
    void offer(SnapKind kind, ViewPoint v, Point3 world) {
        if (!q_.kinds.has(kind)) return;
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
    std::vector<Round> rounds_;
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
