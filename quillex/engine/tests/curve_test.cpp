// Curves kept as curves: evaluated within the tolerance asked for, boxed exactly, picked by
// their true distance, copied and removed with their graphic.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "quillex/engine/curve.h"
#include "quillex/engine/drawing.h"
#include "quillex/engine/error.h"

using namespace quillex::engine;

namespace {

constexpr double kPi = std::numbers::pi;

Curve circle(double r) {
    Curve c;
    c.kind = CurveKind::Circle;
    c.radius = r;
    return c;
}

Curve arc(double r, double start, double end, Point3 normal = {0, 0, 1}) {
    Curve c = circle(r);
    c.kind = CurveKind::Arc;
    c.start = start;
    c.end = end;
    c.normal = normal;
    return c;
}

// The largest distance from the chords' middles to the circle about c with radius r, and from
// the points themselves.
struct Deviation {
    double points = 0, chords = 0;
};
Deviation fromCircle(const std::vector<Point3>& pts, Point3 c, double r) {
    Deviation d;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        d.points = std::max(d.points, std::abs(length(pts[i] - c) - r));
        if (i > 0)
            d.chords = std::max(d.chords, std::abs(length((pts[i - 1] + pts[i]) * 0.5 - c) - r));
    }
    return d;
}

TEST(Curves, ConicsAndBulgesLieOnTheirCircleWithinTheTolerance) {
    const Point3 centre{3, -2, 1};
    for (const double tolerance : {1e-2, 1e-5}) {
        SCOPED_TRACE(tolerance);
        std::vector<Point3> pts;
        tessellate(circle(10), std::span(&centre, 1), tolerance, pts);
        const Deviation d = fromCircle(pts, centre, 10);
        EXPECT_LT(d.points, 1e-12);
        EXPECT_LE(d.chords, tolerance);
        EXPECT_GT(d.chords, tolerance / 4) << "far more chords than the tolerance needs";
        EXPECT_EQ(pts.front(), pts.back());
    }
    // An arc from 350 degrees round through 0 to 10, and one seen from below (normal -z: the
    // plane's x axis is the world's -x), which runs clockwise seen from above.
    std::vector<Point3> pts;
    tessellate(arc(2, 350 * kPi / 180, 10 * kPi / 180), std::span(&centre, 1), 1e-6, pts);
    EXPECT_NEAR(length(pts.front() -
                       (centre + Point3{2 * std::cos(-kPi / 18), -2 * std::sin(kPi / 18), 0})),
                0, 1e-12);
    for (const Point3& p : pts) EXPECT_GT(p.x, centre.x + 1.9);
    pts.clear();
    const Point3 origin{};
    tessellate(arc(1, 0, kPi / 2, {0, 0, -1}), std::span(&origin, 1), 1e-6, pts);
    EXPECT_NEAR(length(pts.front() - Point3{-1, 0, 0}), 0, 1e-12);
    EXPECT_NEAR(length(pts.back() - Point3{0, 1, 0}), 0, 1e-12);
    // A bulge of 1 is a half circle, to the left of the way from a to b; -1 to the right.
    for (const double bulge : {1.0, -1.0}) {
        Curve p;
        p.kind = CurveKind::Polyline;
        p.bulges = {bulge, 0};
        const Point3 v[] = {{0, 0, 0}, {2, 0, 0}};
        pts.clear();
        tessellate(p, v, 1e-6, pts);
        EXPECT_EQ(pts.back(), v[1]);
        EXPECT_LT(fromCircle(pts, {1, 0, 0}, 1).chords, 1e-6);
        for (const Point3& q : pts) EXPECT_LE(q.y * bulge, 1e-12);
    }
}

// An ellipse or arc to a turn rounded up, as files write a whole one (0 to 6.28318530718), is
// whole: it was drawn as the hair beyond the turn, a dot. A sweep of a hair stays one.
TEST(Curves, ATurnRoundedUpIsWhole) {
    const Point3 centre{};
    Curve ellipse;
    ellipse.kind = CurveKind::Ellipse;
    ellipse.major = {-400, 0, 0};
    ellipse.ratio = 0.75;
    ellipse.end = 6.28318530718;
    for (const Curve& k : {ellipse, arc(5, 1, 1 + 6.28318530718)}) {
        std::vector<Point3> pts;
        tessellate(k, std::span(&centre, 1), 1e-3, pts);
        EXPECT_GT(pts.size(), 32u);
        EXPECT_NEAR(length(pts.front() - pts.back()), 0, 1e-6);
        const Box3 box = curveBox(k, std::span(&centre, 1));
        EXPECT_NEAR(box.max.x - box.min.x, k.kind == CurveKind::Arc ? 10 : 800, 1e-9);
    }
    std::vector<Point3> hair;
    tessellate(arc(5, 1, 1 + 1e-12), std::span(&centre, 1), 1e-3, hair);
    EXPECT_LT(length(hair.front() - hair.back()), 1e-9);
    EXPECT_LE(hair.size(), 2u);
}

TEST(Curves, SplinesAreTheirNurbsAndPassThroughTheirFitPoints) {
    // A rational quadratic with weights 1, 1/sqrt 2, 1 is exactly a quarter circle.
    Curve quarter;
    quarter.kind = CurveKind::Spline;
    quarter.degree = 2;
    quarter.knots = {0, 0, 0, 1, 1, 1};
    quarter.weights = {1, std::sqrt(0.5), 1};
    const Point3 control[] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<Point3> pts;
    tessellate(quarter, control, 1e-7, pts);
    const Deviation d = fromCircle(pts, {}, 1);
    EXPECT_LT(d.points, 1e-12);
    EXPECT_LT(d.chords, 1e-7);
    EXPECT_EQ(pts.front(), control[0]);
    EXPECT_NEAR(length(pts.back() - control[2]), 0, 1e-15);
    // Fit points only: a smooth curve through each of them, not a zigzag between them.
    Curve fitted;
    fitted.kind = CurveKind::Spline;
    const Point3 fit[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}};
    pts.clear();
    tessellate(fitted, fit, 1e-6, pts);
    for (const Point3& f : fit) {
        double nearest = INFINITY;
        for (const Point3& p : pts) nearest = std::min(nearest, length(p - f));
        EXPECT_LT(nearest, 1e-3) << f.x;
    }
    EXPECT_GT(pts.size(), 20u);
    // Knots that do not fit the control points: the control polygon, as the file gave it.
    Curve broken = quarter;
    broken.knots = {0, 1};
    pts.clear();
    tessellate(broken, control, 1e-6, pts);
    EXPECT_EQ(pts, (std::vector<Point3>(std::begin(control), std::end(control))));
}

TEST(Curves, BoxesHoldTheCurveExactly) {
    const Point3 centre{10, 0, 0};
    // A quarter from 45 to 135 degrees reaches up to the radius at 90, not only its ends.
    const Box3 b = curveBox(arc(2, kPi / 4, 3 * kPi / 4), std::span(&centre, 1));
    EXPECT_NEAR(b.max.y, 2, 1e-15);
    EXPECT_NEAR(b.min.y, std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(b.min.x, 10 - std::sqrt(2.0), 1e-15);
    Curve e;
    e.kind = CurveKind::Ellipse;
    e.major = {3, 4, 0};  // half axes 5 and 2.5, tilted
    e.ratio = 0.5;
    e.end = 2 * kPi;
    const Box3 eb = curveBox(e, std::span(&centre, 1));
    EXPECT_NEAR(eb.max.x - centre.x, std::hypot(3.0, 0.5 * 4), 1e-12);
    EXPECT_NEAR(eb.max.y, std::hypot(4.0, 0.5 * 3), 1e-12);
}

TEST(Curves, DrawingKeepsPicksCopiesAndDropsThem) {
    Drawing d;
    const Point3 centre{0, 0, 0};
    const Index g = d.addCurve(Container::topLevel(), circle(5), std::span(&centre, 1));
    EXPECT_EQ(d.typeName(g), "GRAPHIC");
    ASSERT_EQ(d.vertexCount(g), 1u);
    ASSERT_NE(d.curve(g), nullptr);
    const Box3 box = d.extents(g);
    EXPECT_EQ(box.max.x, 5);
    EXPECT_EQ(box.min.y, -5);
    // Picked by its true distance: 0.5 from the circle, not 4.5 from its centre's vertex; its
    // centre is no edge of it.
    auto found = d.pick(Projection{}, 4.5, 0, 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(std::sqrt(found[0].distance2), 0.5, 1e-4);
    EXPECT_EQ(found[0].vertexGraphic, g);
    EXPECT_TRUE(d.pick(Projection{}, 0.2, 0, 1).empty());
    found = d.pick(Projection{}, 5.25 * std::cos(1.0), 5.25 * std::sin(1.0), 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(std::sqrt(found[0].distance2), 0.25, 1e-4);
    // A copy has its own curve; removing the original leaves the copy's.
    const Index copy = d.copyGraphic(g, Container::topLevel());
    ASSERT_NE(d.curve(copy), nullptr);
    EXPECT_EQ(*d.curve(copy), *d.curve(g));
    d.removeGraphic(g);
    EXPECT_EQ(d.curve(copy)->radius, 5);
    d.clearCurve(copy);
    EXPECT_EQ(d.curve(copy), nullptr);
    EXPECT_FALSE(d.record(copy).curved());
    // Values that are no numbers are refused.
    Curve bad = circle(NAN);
    EXPECT_THROW(d.addCurve(Container::topLevel(), bad, std::span(&centre, 1)), EngineError);
}

}  // namespace
