#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quillex/engine/drawing.h"
#include "quillex/engine/view.h"

using namespace quillex::engine;

namespace {

struct CameraCase {
    const char* name;
    Camera camera;
};

const CameraCase kCameras[] = {
    {"top", {{0, 0, 1}, {0, 0, 0}, {0, 1, 0}}},
    {"turned top", {{0, 0, 1}, {0, 0, 0}, {0, -1, 0}}},
    {"front", {{0, -1, 0}, {0, 0, 0}, {0, 0, 1}}},
    {"front right iso", {{1, -1, 1}, {0, 0, 0}, {0, 0, 1}}},
    {"back left iso, off-centre target", {{-4, 6, 3}, {1, 2, -1}, {0, 0, 1}}},
};

void expectNear(Point3 a, Point3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

TEST(Geometry, WorldViewWindowRoundTripsForEveryCamera) {
    const Point3 points[] = {{0, 0, 0}, {3.5, -2, 0}, {10, 20, 5}, {-1e3, 7, -2}};
    for (const CameraCase& c : kCameras) {
        SCOPED_TRACE(c.name);
        View v;
        v.camera = c.camera;
        v.rect = {-50, 40, 120, 90};
        v.pixelWidth = 800;
        v.pixelHeight = 600;
        for (const Point3 p : points) {
            const ViewPoint vp = v.worldToView(p);
            expectNear(v.viewToWorld(vp), p);
            const WindowPoint w = v.viewToScreen(vp.x, vp.y);
            double vx = 0, vy = 0;
            v.screenToView(w, vx, vy);
            EXPECT_NEAR(vx, vp.x, 1e-9);
            EXPECT_NEAR(vy, vp.y, 1e-9);
        }
    }
}

TEST(Geometry, TopPresetIsWorldXYAndDepthZeroIsThePlaneZ0) {
    View v;  // the default camera is the top preset
    const ViewPoint p = v.worldToView({3, 4, 0});
    EXPECT_DOUBLE_EQ(p.x, 3);
    EXPECT_DOUBLE_EQ(p.y, 4);
    EXPECT_DOUBLE_EQ(p.depth, 0);
    expectNear(v.viewToWorld({3, 4, 0}), {3, 4, 0});
    // Depth grows away from the eye.
    EXPECT_DOUBLE_EQ(v.worldToView({0, 0, -2}).depth, 2);
}

TEST(Geometry, IsometricViewProjectsAlongTheDiagonal) {
    View v;
    v.camera = {{1, -1, 1}, {0, 0, 0}, {0, 0, 1}};
    // Points on the line of sight through the target all land on the view origin.
    const ViewPoint a = v.worldToView({2, -2, 2});
    EXPECT_NEAR(a.x, 0, 1e-12);
    EXPECT_NEAR(a.y, 0, 1e-12);
    EXPECT_NEAR(a.depth, -2 * std::sqrt(3.0), 1e-12);
    // World z points up in the picture; world x goes right and up.
    EXPECT_GT(v.worldToView({0, 0, 1}).y, 0);
    EXPECT_GT(v.worldToView({1, 0, 0}).x, 0);
}

TEST(Geometry, WindowShowsTheRectangleCentredWithOneScale) {
    View v;
    v.space = SpaceMode::Paper;
    v.rect = {0, 10, 20, 10};  // twice as wide as high
    v.pixelWidth = 400;
    v.pixelHeight = 400;
    // The width decides the scale: 20 pixels per unit, the rectangle centred vertically.
    const WindowPoint topLeft = v.viewToScreen(0, 10);
    EXPECT_DOUBLE_EQ(topLeft.x, 0);
    EXPECT_DOUBLE_EQ(topLeft.y, 100);
    const WindowPoint centre = v.viewToScreen(10, 5);
    EXPECT_DOUBLE_EQ(centre.x, 200);
    EXPECT_DOUBLE_EQ(centre.y, 200);
    // y grows upwards in view coordinates, downwards in the window.
    EXPECT_LT(v.viewToScreen(10, 9).y, centre.y);
}

TEST(Geometry, ZoomScalesAboutTheCentre) {
    struct Case {
        ViewRect before;
        double factor;
        ViewRect after;
    };
    const Case cases[] = {
        {{0, 10, 20, 10}, 0.8, {2, 9, 16, 8}},
        {{0, 10, 20, 10}, 1.2, {-2, 11, 24, 12}},
        {{-5, 5, 10, 10}, 2, {-10, 10, 20, 20}},
    };
    for (const Case& c : cases) {
        View v;
        v.rect = c.before;
        v.zoom(c.factor);
        EXPECT_NEAR(v.rect.left, c.after.left, 1e-12);
        EXPECT_NEAR(v.rect.top, c.after.top, 1e-12);
        EXPECT_NEAR(v.rect.width, c.after.width, 1e-12);
        EXPECT_NEAR(v.rect.height, c.after.height, 1e-12);
    }
    // In then out leaves 0.96 of the size, centred where it was.
    View v;
    v.rect = {0, 10, 20, 10};
    v.zoom(0.8);
    v.zoom(1.2);
    EXPECT_NEAR(v.rect.width, 19.2, 1e-12);
    EXPECT_NEAR(v.rect.centreX(), 10, 1e-12);
    EXPECT_NEAR(v.rect.centreY(), 5, 1e-12);
}

TEST(Geometry, ZoomExtentsOfEmptyAndNonEmptyDrawings) {
    Drawing d;
    View v;
    v.fit(d.viewExtents(v.projection()));
    EXPECT_EQ(v.rect, (ViewRect{0, 10, 10, 10}));

    d.addLine(Container::topLevel(), {1, 2, 0}, {11, 7, 0});
    v.fit(d.viewExtents(v.projection()));
    // The extents with a small margin, centred on them.
    EXPECT_NEAR(v.rect.centreX(), 6, 1e-12);
    EXPECT_NEAR(v.rect.centreY(), 4.5, 1e-12);
    // A twentieth of the larger size on each side.
    EXPECT_NEAR(v.rect.width, 11, 1e-12);
    EXPECT_NEAR(v.rect.height, 6, 1e-12);

    // A single point still gives a usable window.
    Drawing p;
    const Index g = p.addGraphic(Container::topLevel(), "GRAPHIC");
    p.addVertex(g, {5, 5, 0});
    v.fit(p.viewExtents(v.projection()));
    EXPECT_GT(v.rect.width, 0);
    EXPECT_NEAR(v.rect.centreX(), 5, 1e-12);
}

TEST(Geometry, ZoomExtentsLooksThroughTheCamera) {
    Drawing d;
    d.addLine(Container::topLevel(), {0, 0, 0}, {0, 0, 10});  // a vertical post
    View v;
    v.fit(d.viewExtents(v.projection()));  // from the top it is a point
    EXPECT_NEAR(v.rect.width, 10, 1e-12);
    v.camera = {{0, -1, 0}, {0, 0, 0}, {0, 0, 1}};  // from the front it is 10 high
    v.fit(d.viewExtents(v.projection()));
    EXPECT_GT(v.rect.height, 10);
    EXPECT_NEAR(v.rect.centreY(), 5, 1e-12);
}

TEST(Geometry, ExtentsPastTheLargestDoubleStillShow) {
    // Finite coordinates whose extents or centre overflow: the view fits what can be
    // represented and every transform stays finite.
    constexpr double kMax = std::numeric_limits<double>::max();
    struct Case {
        const char* name;
        Point3 a, b;
        Camera camera;
    };
    const Camera top;
    const Camera iso{{1, -1, 1}, {0, 0, 0}, {0, 0, 1}};
    const Case cases[] = {
        {"wider than the largest double", {-1.7e308, 0, 0}, {1.7e308, 1e308, 0}, top},
        {"far out, small", {1.7e308, 1.7e308, 0}, {kMax, kMax, 0}, top},
        {"from zero to the largest", {0, 0, 0}, {kMax, 1, 0}, top},
        {"overflowing through the camera", {kMax, kMax, kMax}, {-kMax, -kMax, 0}, iso},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing d;
        d.addLine(Container::topLevel(), c.a, c.b);
        View v;
        v.camera = c.camera;
        v.pixelWidth = 800;
        v.pixelHeight = 600;
        v.fit(d.viewExtents(v.projection()));
        for (const double x : {v.rect.left, v.rect.top, v.rect.width, v.rect.height})
            EXPECT_TRUE(std::isfinite(x));
        EXPECT_GT(v.rect.width, 0);
        EXPECT_GT(v.rect.height, 0);
        const WindowMapping m = v.mapping();
        EXPECT_TRUE(std::isfinite(m.scale) && m.scale > 0);
        EXPECT_TRUE(std::isfinite(m.centreX) && std::isfinite(m.centreY));
        // The line shows: its middle (taken by halves) lies in the window.
        const ViewPoint vm = v.worldToView(c.a * 0.5 + c.b * 0.5);
        const WindowPoint mid = v.viewToScreen(vm.x, vm.y);
        EXPECT_GE(mid.x, 0);
        EXPECT_LE(mid.x, 800);
        EXPECT_GE(mid.y, 0);
        EXPECT_LE(mid.y, 600);
        // Zooming out past the largest double is refused and leaves the view as it was;
        // zooming in works.
        const ViewRect fitted = v.rect;
        EXPECT_FALSE(v.zoom(1e300));
        EXPECT_EQ(v.rect, fitted);
        EXPECT_TRUE(v.zoom(0.5));
        EXPECT_TRUE(std::isfinite(v.rect.left) && std::isfinite(v.rect.top));
        EXPECT_TRUE(std::isfinite(v.mapping().scale));
    }
}

TEST(Geometry, UnsoundCamerasAreNamed) {
    EXPECT_FALSE(cameraProblem({{0, 0, 1}, {0, 0, 0}, {0, 1, 0}}));
    EXPECT_TRUE(cameraProblem({{1, 1, 1}, {1, 1, 1}, {0, 1, 0}}));  // eye on target
    EXPECT_TRUE(cameraProblem({{0, 0, 1}, {0, 0, 0}, {0, 0, 5}}));  // up along the view
    EXPECT_TRUE(cameraProblem({{0, 0, 1}, {0, 0, 0}, {0, 0, 0}}));  // no up
    EXPECT_TRUE(cameraProblem({{NAN, 0, 1}, {0, 0, 0}, {0, 1, 0}}));
    // An unsound camera never yields a frame with NaN in it.
    const Projection p = Projection::of({{1, 1, 1}, {1, 1, 1}, {0, 1, 0}});
    EXPECT_TRUE(isFinite(p.right) && isFinite(p.up) && isFinite(p.direction));
}

}  // namespace
