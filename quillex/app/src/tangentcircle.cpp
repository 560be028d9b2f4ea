/*
 * Finds the centre of a circle of given radius touching two graphics by crossing loci. lociOf
 * turns each graphic into the lines or circles on which such a centre must lie, meet collects the
 * crossings of a locus of one with a locus of the other, and contact gives a point on each graphic
 * whose distance from the pick scores the candidate. tangentCircle drives these steps and keeps
 * the lowest score. The arithmetic is in x and y; z is only carried along.
 */
#include "tangentcircle.h"

#include <cmath>
#include <limits>
#include <vector>

namespace quillex::app {

namespace {

using engine::Point3;

// Where a centre may lie: a line through p along the unit d, or a circle.
struct Locus {
    bool round = false;
    Point3 p, d;
    double radius = 0;
};

// A line gives two parallels, r to either side. A circle gives the sum of the radii for touching
// from outside and their difference for touching from inside: radius 5 with r 2 gives 7 and 3.
// With equal radii the inner locus would be a mere point and is left out.
std::vector<Locus> lociOf(const TangentTo& t, double r) {
    if (t.round) {
        std::vector<Locus> out{{true, t.centre, {}, t.radius + r}};
        if (std::abs(t.radius - r) > 0) out.push_back({true, t.centre, {}, std::abs(t.radius - r)});
        return out;
    }
    const double dx = t.b.x - t.a.x, dy = t.b.y - t.a.y, length = std::hypot(dx, dy);
    // Coinciding points give no direction, so no locus and no centre; contact relies on this when
    // it divides by the squared length.
    if (length == 0) return {};
    const Point3 d{dx / length, dy / length, 0};
    return {{false, {t.a.x - d.y * r, t.a.y + d.x * r, t.a.z}, d},
            {false, {t.a.x + d.y * r, t.a.y - d.x * r, t.a.z}, d}};
}

void meet(const Locus& e, const Locus& f, std::vector<Point3>& out) {
    if (!e.round && !f.round) {
        const double den = e.d.x * f.d.y - e.d.y * f.d.x;
        if (den == 0) return;
        const double t = ((f.p.x - e.p.x) * f.d.y - (f.p.y - e.p.y) * f.d.x) / den;
        out.push_back({e.p.x + t * e.d.x, e.p.y + t * e.d.y, e.p.z});
        return;
    }
    if (!e.round) return meet(f, e, out);
    if (!f.round) {
        // Circle e and line f: the foot of the centre on the line, then either way along it.
        const double t = (e.p.x - f.p.x) * f.d.x + (e.p.y - f.p.y) * f.d.y;
        const Point3 foot{f.p.x + t * f.d.x, f.p.y + t * f.d.y, f.p.z};
        // Half the chord, squared: radius 5 with the centre 3 off the line gives 16, so the
        // crossings lie 4 either way from the foot.
        const double h2 = e.radius * e.radius - ((e.p.x - foot.x) * (e.p.x - foot.x) +
                                                 (e.p.y - foot.y) * (e.p.y - foot.y));
        if (h2 < 0) return;
        const double h = std::sqrt(h2);
        out.push_back({foot.x + h * f.d.x, foot.y + h * f.d.y, foot.z});
        if (h > 0) out.push_back({foot.x - h * f.d.x, foot.y - h * f.d.y, foot.z});
        return;
    }
    const double dx = f.p.x - e.p.x, dy = f.p.y - e.p.y, d = std::hypot(dx, dy);
    if (d == 0 || d > e.radius + f.radius || d < std::abs(e.radius - f.radius)) return;
    // How far from e's centre the chord through both crossings lies: radii 5 and 5 at distance 6
    // give along 3 and h 4. At a bare touch rounding could make the difference below negative,
    // hence the max before the root.
    const double along = (e.radius * e.radius - f.radius * f.radius + d * d) / (2 * d);
    const double h = std::sqrt(std::max(0.0, e.radius * e.radius - along * along));
    const Point3 m{e.p.x + along * dx / d, e.p.y + along * dy / d, e.p.z};
    out.push_back({m.x - h * dy / d, m.y + h * dx / d, m.z});
    if (h > 0) out.push_back({m.x + h * dy / d, m.y - h * dx / d, m.z});
}

// Where a circle about `centre` touches the graphic.
Point3 contact(const TangentTo& t, const Point3& centre) {
    if (t.round) {
        const double dx = centre.x - t.centre.x, dy = centre.y - t.centre.y;
        const double d = std::hypot(dx, dy);
        return d == 0 ? t.centre
                      : Point3{t.centre.x + t.radius * dx / d, t.centre.y + t.radius * dy / d,
                               t.centre.z};
    }
    const double dx = t.b.x - t.a.x, dy = t.b.y - t.a.y;
    const double s = ((centre.x - t.a.x) * dx + (centre.y - t.a.y) * dy) / (dx * dx + dy * dy);
    return {t.a.x + s * dx, t.a.y + s * dy, t.a.z};
}

double distance(const Point3& p, const Point3& q) {
    return std::hypot(p.x - q.x, p.y - q.y);
}

}  // namespace

std::optional<CircleFit> tangentCircle(const TangentTo& first, const TangentTo& second,
                                       double radius) {
    if (!(radius > 0) || !std::isfinite(radius)) return std::nullopt;
    std::vector<Point3> centres;
    for (const Locus& e : lociOf(first, radius))
        for (const Locus& f : lociOf(second, radius)) meet(e, f, centres);
    std::optional<CircleFit> best;
    double bestScore = std::numeric_limits<double>::infinity();
    for (const Point3& c : centres) {
        const double score =
            distance(contact(first, c), first.picked) + distance(contact(second, c), second.picked);
        // Strictly less, so the first of equal scores stays.
        if (score < bestScore) {
            bestScore = score;
            best = CircleFit{c, radius};
        }
    }
    return best;
}

}  // namespace quillex::app
