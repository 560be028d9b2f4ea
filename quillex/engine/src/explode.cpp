#include "quillex/engine/explode.h"

#include <cmath>

#include "quillex/engine/curve.h"

namespace quillex::engine {

namespace {

// How a placement maps the plane of `normal`: alike in every direction of it (or not), by what
// factor, onto which plane, and whether it turns the plane over (a mirror).
struct Similarity {
    bool holds = false;
    double scale = 1;
    bool mirrored = false;
    Point3 normal{0, 0, 1};
};

Similarity similarityIn(const Placement& p, Point3 normal) {
    Point3 x, y;
    planeAxes(normal, x, y);
    const Point3 px = p.vector(x), py = p.vector(y);
    const double l = length(px);
    const double tolerance = 1e-9 * l;
    Similarity s;
    s.scale = l;
    s.holds =
        l > 0 && std::abs(length(py) - l) <= tolerance && std::abs(dot(px, py)) <= tolerance * l;
    // The plane's normal after the map, on the side the normal itself goes to: a curve then
    // runs the other way round it where the map mirrors.
    s.normal = unit(cross(px, py));
    if (dot(s.normal, p.vector(normal)) < 0) {
        s.normal = s.normal * -1;
        s.mirrored = true;
    }
    return s;
}

// The angle of a point about a centre in the plane of `normal` (arbitrary axis rule).
double angleIn(Point3 normal, Point3 centre, Point3 p) {
    Point3 x, y;
    planeAxes(normal, x, y);
    return std::atan2(dot(p - centre, y), dot(p - centre, x));
}

// A curve placed by a similarity, its vertices `before` (unplaced) and `after` (placed).
Curve placed(Curve c, const Placement& p, const Similarity& s, std::span<const Point3> before,
             std::span<const Point3> after) {
    const Point3 normal = s.normal;
    switch (c.kind) {
        case CurveKind::Circle:
            c.radius *= s.scale;
            break;
        case CurveKind::Arc: {
            Point3 x, y;
            planeAxes(c.normal, x, y);
            auto on = [&](double a) {
                return p.apply(before[0] + (x * std::cos(a) + y * std::sin(a)) * c.radius);
            };
            const double start = angleIn(normal, after[0], on(c.start));
            const double end = angleIn(normal, after[0], on(c.end));
            // A mirror runs the arc the other way round its normal.
            c.start = s.mirrored ? end : start;
            c.end = s.mirrored ? start : end;
            c.radius *= s.scale;
            break;
        }
        case CurveKind::Ellipse:
            c.major = p.vector(c.major);
            if (s.mirrored) {
                const double start = -c.end;
                c.end = -c.start;
                c.start = start;
            }
            break;
        case CurveKind::Spline:
            // Any affine map takes a NURBS to the one of its mapped control points.
            c.startTangent = p.vector(c.startTangent);
            c.endTangent = p.vector(c.endTangent);
            for (Point3& f : c.fit) f = p.apply(f);
            break;
        case CurveKind::Polyline:
            if (s.mirrored)
                for (double& b : c.bulges) b = -b;
            for (double& w : c.widths) w *= s.scale;
            break;
        default:
            break;
    }
    c.normal = normal;
    return c;
}

// A reference's values after a placement, where they can hold it: an upright one turned,
// scaled and mirrored in its plane.
bool placedReference(BlockReference& r, const Placement& p) {
    const Placement inner = r.placement({}, 0, 0);
    const Placement m = p * inner;
    const Point3 x = m.vector({1, 0, 0}), y = m.vector({0, 1, 0}), z = m.vector({0, 0, 1});
    const double lx = length(x), ly = length(y);
    const bool upright = r.normal == Point3{0, 0, 1} && std::abs(x.z) <= 1e-12 * lx &&
                         std::abs(y.z) <= 1e-12 * ly && std::abs(z.x) <= 1e-12 * std::abs(z.z) &&
                         std::abs(z.y) <= 1e-12 * std::abs(z.z);
    if (!upright || std::abs(dot(x, y)) > 1e-9 * lx * ly) return false;
    const Similarity s = similarityIn(p, r.normal);
    if (!s.holds) return false;
    r.rotation = std::atan2(x.y, x.x);
    r.scale = {lx, cross(x, y).z < 0 ? -ly : ly, z.z};
    r.columnSpacing *= s.scale;
    r.rowSpacing *= s.scale;
    return true;
}

class Exploder {
  public:
    Exploder(Drawing& d, Index reference, Container where)
        : d_(d), reference_(reference), where_(where), holder_(d.style(reference)) {}

    std::vector<Index> run() {
        const BlockReference* r = d_.reference(reference_);
        if (r == nullptr || r->block >= d_.blocks().size()) return {};
        const BlockReference kept = *r;
        const Point3 at = d_.vertex(reference_, 0);
        const std::vector<Index> roots(d_.block(kept.block).roots.begin(),
                                       d_.block(kept.block).roots.end());
        for (std::int32_t row = 0; row < kept.rows; ++row)
            for (std::int32_t column = 0; column < kept.columns; ++column)
                for (const Index root : roots) {
                    if (d_.typeName(root) == "ATTDEF") continue;
                    place(d_.copyGraphic(root, where_), kept.placement(at, column, row));
                }
        for (const Index a :
             std::vector<Index>(d_.children(Container::graphic(reference_)).begin(),
                                d_.children(Container::graphic(reference_)).end())) {
            if (!d_.style(a).visible) continue;
            const Index copy = d_.copyGraphic(a, where_);
            d_.graphicProperties(copy).remove("Tag");
            made_.push_back(copy);
        }
        return made_;
    }

  private:
    // Places a copy (with its children) and takes its style from the reference.
    void place(Index copy, const Placement& p) {
        if (d_.reference(copy)) {
            BlockReference r = *d_.reference(copy);
            if (!placedReference(r, p)) {
                // Placed in a way it cannot hold: what it draws, exploded in turn.
                d_.setVertex(copy, 0, p.apply(d_.vertex(copy, 0)));
                Exploder inner(d_, copy, where_);
                for (const Index g : inner.run()) made_.push_back(g);
                d_.removeGraphic(copy);
                return;
            }
            d_.setReference(copy, r);
        }
        std::vector<Index> stack{copy};
        while (!stack.empty()) {
            const Index g = stack.back();
            stack.pop_back();
            Index now = placeOne(g, p);
            resolveStyle(now);
            const auto kids = d_.children(Container::graphic(now));
            stack.insert(stack.end(), kids.begin(), kids.end());
            if (g == copy) copy = now;
        }
        made_.push_back(copy);
    }

    // The graphic placed; a curve the placement squeezes is replaced by its chords.
    Index placeOne(Index g, const Placement& p) {
        const std::vector<Point3> before(d_.vertices(g).begin(), d_.vertices(g).end());
        std::vector<Point3> after;
        for (const Point3& v : before) after.push_back(p.apply(v));
        if (const Curve* c = d_.curve(g)) {
            const Similarity s = similarityIn(p, c->normal);
            const bool conic = c->kind == CurveKind::Circle || c->kind == CurveKind::Arc ||
                               c->kind == CurveKind::Ellipse || c->kind == CurveKind::Polyline;
            if (!s.holds && conic) {
                std::vector<Point3> chords;
                tessellate(*c, before, 1e-4 * curveSize(*c, before), chords);
                const Index line = d_.addGraphic(d_.containerOf(g), "GRAPHIC");
                d_.reserveVertices(line, static_cast<std::uint32_t>(chords.size()));
                for (const Point3& q : chords) d_.addVertex(line, p.apply(q));
                d_.setStyleIndex(line, d_.styleIndex(g));
                d_.removeGraphic(g);
                return line;
            }
            d_.setCurve(g, placed(*c, p, s, before, after));
        }
        for (std::uint32_t i = 0; i < after.size(); ++i) d_.setVertex(g, i, after[i]);
        if (d_.record(g).type == kTypeText) {
            GraphicExtra& x = d_.ensureExtra(g);
            const Point3 along = p.vector({std::cos(x.rotation), std::sin(x.rotation), 0});
            const Point3 up = p.vector({-std::sin(x.rotation), std::cos(x.rotation), 0});
            x.rotation = std::atan2(along.y, along.x);
            x.textHeight *= std::hypot(up.x, up.y);
        }
        d_.update(g);
        return g;
    }

    void resolveStyle(Index g) {
        GraphicStyle s = d_.style(g);
        const GraphicStyle before = s;
        if (s.layer == 0) s.layer = holder_.layer;
        if (s.color.kind() == Color::Kind::ByBlock) s.color = holder_.color;
        if (s.linetype == kLinetypeByBlock) s.linetype = holder_.linetype;
        if (s.lineweight == lineweight::kByBlock) s.lineweight = holder_.lineweight;
        if (!(s == before)) d_.setStyle(g, s);
    }

    Drawing& d_;
    Index reference_;
    Container where_;
    GraphicStyle holder_;
    std::vector<Index> made_;
};

}  // namespace

std::vector<Index> explodeReference(Drawing& d, Index reference, Container where) {
    return Exploder(d, reference, where).run();
}

}  // namespace quillex::engine
