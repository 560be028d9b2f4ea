// Rendering checked on the pixels of an offscreen surface.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QSize>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "quillex/engine/drawing.h"
#include "quillex/render/raster.h"
#include "quillex/render/render.h"

namespace {

using namespace quillex;
using engine::Container;
using engine::Point3;

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// 200 x 100 pixels showing (0,0)-(20,10): 10 pixels per unit, so world k + 0.05 falls in the
// middle of a pixel.
engine::View makeView(engine::SpaceMode space = engine::SpaceMode::Model) {
    engine::View v;
    v.pixelWidth = 200;
    v.pixelHeight = 100;
    v.rect = {0, 10, 20, 10};
    v.space = space;
    return v;
}

QImage surface() {
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::red);
    return img;
}

QPoint pixelOf(const engine::View& v, Point3 p) {
    const engine::ViewPoint vp = v.worldToView(p);
    const engine::WindowPoint w = v.viewToScreen(vp.x, vp.y);
    return {static_cast<int>(std::floor(w.x)), static_cast<int>(std::floor(w.y))};
}

int count(const QImage& img, QRgb colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == colour;
    return n;
}

class Render : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char arg0[] = "render_test";
        static char* argv[] = {arg0, nullptr};
        if (QGuiApplication::instance() == nullptr) app = new QGuiApplication(argc, argv);
    }
    static inline QGuiApplication* app = nullptr;
    engine::Drawing d;
};

// A line lights the pixels its world points convert to, under the top preset and under a
// camera looking along x (where world y, z become view x, y).
TEST_F(Render, LineAppearsWhereItsWorldPointsConvertTo) {
    struct Case {
        engine::Camera camera;
        Point3 a, b;
    };
    const Case cases[] = {
        {{{0, 0, 1}, {0, 0, 0}, {0, 1, 0}}, {2.05, 3.05, 0}, {15.05, 8.05, 0}},
        {{{10, 0, 0}, {0, 0, 0}, {0, 0, 1}}, {0, 2.05, 3.05}, {0, 15.05, 8.05}},
    };
    for (const Case& c : cases) {
        engine::Drawing dr;
        dr.addLine(Container::topLevel(), c.a, c.b);
        engine::View v = makeView();
        v.camera = c.camera;
        // Let the view look at the rectangle (0,0)-(20,10) of its own plane.
        const engine::ViewPoint va = v.worldToView(c.a);
        v.rect = {std::floor(va.x) - 2, std::floor(va.y) - 3 + 10, 20, 10};
        QImage img = surface();
        render::renderView(dr, v, img);
        const QPoint pa = pixelOf(v, c.a), pb = pixelOf(v, c.b);
        ASSERT_TRUE(img.rect().contains(pa) && img.rect().contains(pb));
        EXPECT_EQ(img.pixel(pa), kBlack);
        EXPECT_EQ(img.pixel(pb), kBlack);
        const QPoint mid = pixelOf(v, (c.a + c.b) * 0.5);
        EXPECT_EQ(img.pixel(mid), kBlack) << mid.x() << "," << mid.y();
        // Only the line: about max(|dx|, |dy|) + 1 pixels, the rest is background.
        EXPECT_EQ(count(img, kBlack),
                  std::max(std::abs(pb.x() - pa.x()), std::abs(pb.y() - pa.y())) + 1);
        EXPECT_EQ(count(img, kWhite), 200 * 100 - count(img, kBlack));
    }
}

TEST_F(Render, PaperSpaceShowsThePlaneDirectly) {
    d.addLine(Container::topLevel(), {1.05, 1.05, 0}, {1.05, 9.05, 0});
    engine::View v = makeView(engine::SpaceMode::Paper);
    v.camera = {{10, 0, 0}, {0, 0, 0}, {0, 0, 1}};  // ignored in paper space
    QImage img = surface();
    render::renderView(d, v, img);
    EXPECT_EQ(img.pixel(10, 89), kBlack);
    EXPECT_EQ(img.pixel(10, 9), kBlack);
    EXPECT_EQ(count(img, kBlack), 81);
}

TEST_F(Render, RedrawDisabledLeavesTheSurfaceUnchanged) {
    d.addLine(Container::topLevel(), {1, 1, 0}, {9, 9, 0});
    engine::View v = makeView();
    v.redrawEnabled = false;
    QImage img = surface();
    const QImage before = img.copy();
    render::renderView(d, v, img);
    render::renderGraphic(d, v, d.record(d.children(Container::topLevel())[0]).id, img);
    EXPECT_EQ(img, before);
}

TEST_F(Render, PolylinesChildrenAndPenUpSegments) {
    const engine::Index g = d.addGraphic(Container::topLevel(), "GRAPHIC");
    d.addVertex(g, {1.05, 1.05, 0});
    d.addVertex(g, {5.05, 1.05, 0});
    d.addVertex(g, {9.05, 1.05, 0}, engine::vertexflag::kDefault & ~engine::vertexflag::kPenDown);
    d.addVertex(g, {9.05, 5.05, 0});
    const engine::Index child = d.addGraphic(Container::graphic(g), "GRAPHIC");
    d.addVertex(child, {15.05, 2.05, 0});
    d.addVertex(child, {15.05, 6.05, 0});
    engine::View v = makeView();
    QImage img = surface();
    render::renderView(d, v, img);
    EXPECT_EQ(img.pixel(30, 89), kBlack);   // first segment
    EXPECT_EQ(img.pixel(70, 89), kWhite);   // the pen is up from (5,1) to (9,1)
    EXPECT_EQ(img.pixel(90, 70), kBlack);   // the segment after the pen went down again
    EXPECT_EQ(img.pixel(150, 60), kBlack);  // the child
}

// A circle kept as a curve is drawn in chords fine enough for the zoom: every pixel it lights
// comes within a pixel of the true circle (its centre within that and half its diagonal), zoomed
// out and zoomed in until it is 4000 pixels across, where chords fixed once for the whole circle
// would stand out by several pixels.
TEST_F(Render, CirclesStayRoundAtEveryZoom) {
    const Point3 centre{10, 5, 0};
    engine::Curve circle;
    circle.kind = engine::CurveKind::Circle;
    circle.radius = 4;
    d.addCurve(Container::topLevel(), circle, std::span(&centre, 1));
    for (const engine::ViewRect rect :
         {engine::ViewRect{0, 10, 20, 10}, engine::ViewRect{9.9, 9.05, 0.2, 0.1}}) {
        SCOPED_TRACE(rect.width);
        engine::View v = makeView();
        v.rect = rect;
        QImage img = surface();
        render::renderView(d, v, img);
        const double scale = img.width() / rect.width;
        int ink = 0;
        for (int x = 0; x < img.width(); ++x) {
            int column = 0;
            for (int y = 0; y < img.height(); ++y) {
                if (img.pixel(x, y) != kBlack) continue;
                ++column;
                const double wx = rect.left + (x + 0.5) / scale, wy = rect.top - (y + 0.5) / scale;
                EXPECT_LE(std::abs(std::hypot(wx - centre.x, wy - centre.y) - 4) * scale,
                          1.0 + std::sqrt(0.5))
                    << "pixel " << x << ", " << y;
            }
            if (rect.width < 1) {
                EXPECT_GT(column, 0) << "a gap in column " << x;
            }
            ink += column;
        }
        EXPECT_GT(ink, img.width() * 0.9);
    }
}

// A graphic of one vertex is a point (DXF's POINT): it lights its pixel. A group's first vertex
// (a regen method's anchor) draws nothing of its own.
TEST_F(Render, PointsLightTheirPixel) {
    const engine::Index point = d.addGraphic(Container::topLevel(), "GRAPHIC");
    d.addVertex(point, {3.05, 4.05, 0});
    const engine::Index group = d.addGraphic(Container::topLevel(), "GRAPHIC");
    d.addVertex(group, {12.05, 4.05, 0});
    d.addLine(Container::graphic(group), {15.05, 1.05, 0}, {15.05, 2.05, 0});
    engine::View v = makeView();
    QImage img = surface();
    render::renderView(d, v, img);
    EXPECT_EQ(img.pixel(pixelOf(v, {3.05, 4.05, 0})), kBlack);
    EXPECT_EQ(img.pixel(pixelOf(v, {12.05, 4.05, 0})), kWhite);
    EXPECT_EQ(count(img, kBlack), 1 + 11);  // the point and the group's line
}

TEST_F(Render, SelectedGraphicsAreHighlightedWithTheirVerticesMarked) {
    const engine::Index g = d.addLine(Container::topLevel(), {2.05, 2.05, 0}, {12.05, 2.05, 0});
    d.addLine(Container::topLevel(), {2.05, 6.05, 0}, {12.05, 6.05, 0});
    d.setSelected(g, true);
    engine::View v = makeView();
    QImage img = surface();
    render::RenderOptions o;
    render::renderView(d, v, img, o);
    EXPECT_EQ(img.pixel(70, 79), o.selection);
    EXPECT_EQ(img.pixel(70, 39), kBlack);
    // A mark of vertexMark pixels a side around each end, not around the middle.
    EXPECT_EQ(img.pixel(20 - 2, 79 - 2), o.selection);
    EXPECT_EQ(img.pixel(120 + 2, 79 + 2), o.selection);
    EXPECT_EQ(img.pixel(70, 79 - 2), kWhite);
}

TEST_F(Render, BlocksAreDefinitionsOnly) {
    const engine::Index g = d.addLine(Container::topLevel(), {2.05, 2.05, 0}, {12.05, 2.05, 0});
    d.addBlock("B", g);
    d.removeGraphic(g);
    engine::View v = makeView();
    QImage img = surface();
    render::renderView(d, v, img);
    EXPECT_EQ(count(img, kWhite), 200 * 100);
}

TEST_F(Render, TextIsDrawnAtItsHeightFromItsInsertionPoint) {
    d.addText(Container::topLevel(), "HHHH", {2, 2, 0}, 3, 0);
    engine::View v = makeView();
    QImage img = surface();
    render::renderView(d, v, img);
    // Ink above the baseline at y pixel 80, within about the text height (30 pixels).
    QRect ink;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (img.pixel(x, y) != kWhite) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 20);
    EXPECT_LE(ink.bottom(), 81);
    EXPECT_GE(ink.top(), 80 - 32);
    EXPECT_LE(ink.top(), 80 - 15);
}

// What drawing every graphic one by one shows: the unselected ones in drawing order, then the
// selected ones over them.
QImage drawnOneByOne(const engine::Drawing& d, const engine::View& v) {
    QImage img(v.pixelWidth, v.pixelHeight, QImage::Format_RGB32);
    img.fill(kWhite);
    render::RenderOptions o;
    o.clear = false;
    for (bool selected : {false, true})
        for (engine::Index g : d.children(Container::topLevel()))
            if (d.record(g).selected() == selected)
                render::renderGraphic(d, v, d.record(g).id, img, o);
    return img;
}

// A drawing large enough to be culled draws what drawing its graphics one by one draws: zoomed
// in (through the grid), shown whole (sorted by tiles, the sort kept for the next redraw of
// the same view), and after edits and view changes that must not reuse what was kept.
TEST_F(Render, CullingAndTileOrderDrawWhatAWalkOneByOneDraws) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0, 1000), step(-3, 3);
    for (int i = 0; i < 30000; ++i) {
        const double x = pos(rng), y = pos(rng);
        d.addLine(Container::topLevel(), {x, y, 0}, {x + step(rng), y + step(rng), 0});
    }
    // Graphics that take other roads: long, with children, with a gap, selected, a point,
    // and lines ending on the surface's far edges.
    d.addLine(Container::topLevel(), {-50, 5, 0}, {1050, 7, 0});
    const engine::Index group = d.addGraphic(Container::topLevel(), "GROUP");
    d.addLine(Container::graphic(group), {500, 500, 0}, {510, 490, 0});
    const engine::Index gap = d.addGraphic(Container::topLevel(), "GRAPHIC");
    d.addVertex(gap, {100, 100, 0});
    d.addVertex(gap, {120, 100, 0});
    d.addVertex(gap, {120, 130, 0}, engine::vertexflag::kDefault & ~engine::vertexflag::kPenDown);
    d.addVertex(gap, {140, 140, 0});
    d.setSelected(d.addLine(Container::topLevel(), {300, 300, 0}, {320, 310, 0}), true);
    const engine::Index point = d.addGraphic(Container::topLevel(), "GRAPHIC");
    d.addVertex(point, {700, 700, 0});
    d.addLine(Container::topLevel(), {0, 0, 0}, {1060, 1010, 0});
    d.addLine(Container::topLevel(), {1060, 0, 0}, {900, 1010, 0});
    engine::View v = makeView();
    const engine::ViewRect corner{10, 60, 100, 50}, whole{-60, 1010, 1120, 1020},
        shifted{-70, 1015, 1130, 1030};
    struct Step {
        const char* name;
        engine::ViewRect rect;
        void (*edit)(engine::Drawing&);
    };
    const Step steps[] = {
        {"zoomed in", corner, nullptr},
        {"whole", whole, nullptr},
        {"whole again", whole, nullptr},
        {"whole, shifted", shifted, nullptr},
        {"whole, after a line moved", shifted,
         [](engine::Drawing& dr) {
             const engine::Index g = dr.children(Container::topLevel())[17];
             dr.setVertex(g, 1, {900, 20, 0});
         }},
        {"whole, after a line was selected", shifted,
         [](engine::Drawing& dr) { dr.setSelected(dr.children(Container::topLevel())[99], true); }},
        {"whole, after it was unselected again", shifted,
         [](engine::Drawing& dr) {
             dr.setSelected(dr.children(Container::topLevel())[99], false);
         }},
        // Selecting builds no new grid: the grid's items follow the selection all the same.
        {"zoomed in, after lines there were selected", corner,
         [](engine::Drawing& dr) {
             for (const engine::Index g : dr.children(Container::topLevel()))
                 if (dr.vertexCount(g) > 0 && dr.vertex(g, 0).x < 60 && dr.vertex(g, 0).y < 40)
                     dr.setSelected(g, true);
         }},
        {"zoomed in, after all was unselected", corner,
         [](engine::Drawing& dr) { dr.unselectAll(); }},
        {"whole, with nothing selected", whole, nullptr},
        {"zoomed in, after an edit", corner,
         [](engine::Drawing& dr) {
             dr.addLine(Container::topLevel(), {19.05, 30.05, 0}, {21.05, 30.05, 0});
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.edit) s.edit(d);
        v.rect = s.rect;
        QImage drawn = surface();
        render::renderView(d, v, drawn);
        EXPECT_EQ(drawn, drawnOneByOne(d, v));
        EXPECT_GT(count(drawn, kBlack), 100);
    }
    // What was kept goes with the drawing's caches, and comes back the same.
    render::releaseCaches(d);
    QImage again = surface();
    render::renderView(d, v, again);
    EXPECT_EQ(again, drawnOneByOne(d, v));
}

// Curves of every kind among many lines, shown whole: the redraws that draw their chords kept
// from an earlier one draw what working them out afresh draws, and an edit, a zoom, a change
// of selection or of the surface's size draws the new picture, not the kept one.
TEST_F(Render, CurvesRedrawnFromTheirKeptChordsDrawWhatAWalkOneByOneDraws) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(50, 950), step(-3, 3), size(0.5, 30);
    std::vector<engine::Index> curves;
    auto addCurve = [&](engine::Curve k, std::vector<Point3> at) {
        curves.push_back(d.addCurve(Container::topLevel(), std::move(k), at));
    };
    for (int i = 0; i < 30000; ++i) {
        const double x = pos(rng), y = pos(rng);
        d.addLine(Container::topLevel(), {x, y, 0}, {x + step(rng), y + step(rng), 0});
        if (i % 50 != 0) continue;
        const double r = size(rng);
        switch (i / 50 % 5) {
            case 0:
                addCurve({.kind = engine::CurveKind::Circle, .radius = r}, {{x, y, 0}});
                break;
            case 1:
                addCurve({.kind = engine::CurveKind::Arc, .radius = r, .start = 0.3, .end = 4},
                         {{x, y, 0}});
                break;
            case 2:
                addCurve({.kind = engine::CurveKind::Ellipse,
                          .major = {r, r / 2, 0},
                          .ratio = 0.4,
                          .start = 0,
                          .end = 2 * std::numbers::pi},
                         {{x, y, 0}});
                break;
            case 3:
                addCurve({.kind = engine::CurveKind::Polyline, .bulges = {0.7, -1.5, 0}},
                         {{x, y, 0}, {x + r, y, 0}, {x + r, y + r, 0}});
                break;
            case 4:
                addCurve(
                    {.kind = engine::CurveKind::Spline, .degree = 2, .knots = {0, 0, 0, 1, 1, 1}},
                    {{x, y, 0}, {x + r, y + 2 * r, 0}, {x + 2 * r, y, 0}});
                break;
        }
    }
    d.setSelected(curves[3], true);
    engine::View v = makeView();
    v.pixelHeight = 400;
    const engine::ViewRect whole{-10, 1010, 1020, 1020}, zoomedOut{-40, 1040, 1080, 1080};
    struct Step {
        const char* name;
        engine::ViewRect rect;
        void (*edit)(engine::Drawing&, std::span<const engine::Index>);
        int width = 800;
    };
    const Step steps[] = {
        {"first", whole, nullptr},
        {"from what was kept", whole, nullptr},
        {"after a circle grew", whole,
         [](engine::Drawing& dr, std::span<const engine::Index> c) {
             engine::Curve k = *dr.curve(c[0]);
             k.radius += 20;
             dr.setCurve(c[0], k);
         }},
        {"again", whole, nullptr},
        {"after the selected one was unselected and another selected", whole,
         [](engine::Drawing& dr, std::span<const engine::Index> c) {
             dr.setSelected(c[3], false);
             dr.setSelected(c[7], true);
         }},
        {"again, with that selection", whole, nullptr},
        {"zoomed out", zoomedOut, nullptr},
        {"zoomed out, again", zoomedOut, nullptr},
        {"on a wider surface", zoomedOut, nullptr, 1000},
        {"after a polyline moved", zoomedOut,
         [](engine::Drawing& dr, std::span<const engine::Index> c) {
             dr.setVertex(c[8], 1, {500, 500, 0});
         },
         1000},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.edit) s.edit(d, curves);
        v.rect = s.rect;
        v.pixelWidth = s.width;
        QImage drawn(v.pixelWidth, v.pixelHeight, QImage::Format_RGB32);
        drawn.fill(Qt::red);
        render::renderView(d, v, drawn);
        EXPECT_EQ(drawn, drawnOneByOne(d, v));
    }
}

// A drawing sorted and drawn on several threads, a row of the surface's tiles on each, draws
// what drawing its graphics one by one draws; and so does the redraw from what was kept. Lines
// that cross rows (long ones, and short ones on a row's edge) are drawn in part by each row
// they cross; graphics that take other roads lie in several chunks. The surfaces end within a
// row of tiles and on a row's edge. Zoomed in, the culling grid is built on several threads
// too: each thread's graphics keep their place in the cells, beside the big ones, the removed
// ones and those with nothing to draw.
TEST_F(Render, TileOrderOnSeveralThreadsDrawsWhatAWalkOneByOneDraws) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(0, 1000), step(-0.6, 0.6), reach(-200, 200);
    for (int i = 0; i < 450000; ++i) {
        const double x = pos(rng), y = pos(rng);
        if (i % 40000 == 0) {
            const engine::Index polyline = d.addGraphic(Container::topLevel(), "GRAPHIC");
            for (const Point3 p : {Point3{x, y, 0}, Point3{500, 500, 0}, Point3{x, 1000 - y, 0}})
                d.addVertex(polyline, p);
            d.setSelected(d.addLine(Container::topLevel(), {x, y, 0}, {x + 5, y + 5, 0}), true);
            d.addGraphic(Container::topLevel(), "GRAPHIC");  // nothing to draw
            d.removeGraphic(d.addLine(Container::topLevel(), {x, y, 0}, {x + 9, y, 0}));
        }
        if (i % 100 == 0)  // within the drawing's extents, which the view shows whole
            d.addLine(Container::topLevel(), {x, y, 0},
                      {std::clamp(x + reach(rng), 0.0, 1000.0),
                       std::clamp(y + reach(rng), 0.0, 1000.0), 0});
        d.addLine(Container::topLevel(), {x, y, 0}, {x + step(rng), y + step(rng), 0});
    }
    for (const QSize size : {QSize(1600, 1000), QSize(1536, 1024)}) {
        engine::View v = makeView();
        v.pixelWidth = size.width();
        v.pixelHeight = size.height();
        const struct {
            const char* name;
            engine::ViewRect rect;
        } redraws[] = {{"whole, first", {-10, 1010, 1020, 1020}},
                       {"whole, from what was kept", {-10, 1010, 1020, 1020}},
                       {"zoomed in, first", {400, 600, 150, 100}},
                       {"zoomed in, again", {420, 590, 150, 100}}};
        for (const auto& redraw : redraws) {
            SCOPED_TRACE(std::string(redraw.name) + " at " + std::to_string(size.height()));
            v.rect = redraw.rect;
            QImage drawn(v.pixelWidth, v.pixelHeight, QImage::Format_RGB32);
            drawn.fill(Qt::red);
            render::renderView(d, v, drawn);
            const QImage expected = drawnOneByOne(d, v);
            EXPECT_GT(count(expected, kBlack), 100000);
            EXPECT_EQ(drawn, expected);
        }
    }
}

TEST(Raster, ClipsLinesFarOutsideAndIgnoresNonFinitePoints) {
    QImage img(50, 20, QImage::Format_RGB32);
    img.fill(kWhite);
    const auto r = render::Raster::of(img);
    render::drawLine(r, -1e12, 5.5, 1e12, 5.5, kBlack);
    for (int x = 0; x < 50; ++x) EXPECT_EQ(img.pixel(x, 5), kBlack) << x;
    render::drawLine(r, NAN, 1, 10, 10, kBlack);
    render::drawLine(r, 1, 1, INFINITY, 10, kBlack);
    render::drawLine(r, -1e308, -1e308, 1e308, 1e308, kBlack);
    render::drawLine(r, 60, -5, 70, 30, kBlack);  // entirely outside
    // A line to the far edge lights the last column, not beyond.
    render::drawLine(r, 0, 0.5, 50, 0.5, kBlack);
    EXPECT_EQ(img.pixel(49, 0), kBlack);
    int black = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 50; ++x) black += img.pixel(x, y) == kBlack;
    EXPECT_GE(black, 100);
    EXPECT_LE(black, 100 + 20);  // the diagonal through the corners at most
}

}  // namespace
