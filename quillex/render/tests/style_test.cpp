// Graphics drawn in their styles: colours through layers and holders, hidden layers, dashes and
// lineweights, checked on the pixels of an offscreen surface.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "quillex/engine/drawing.h"
#include "quillex/render/pens.h"
#include "quillex/render/render.h"
#include "tenperunit.h"

namespace {

using namespace quillex;
using engine::Color;
using engine::Container;
using engine::GraphicStyle;
using engine::Index;
using engine::Point3;

using render::testing::kBlack;
using render::testing::kWhite;
constexpr QRgb kRed = 0xFFFF0000;

// World y = k + 0.05 falls in the middle of pixel row 99 - 10k.
const auto makeView = render::testing::tenPixelsPerUnit;

QImage drawn(const engine::Drawing& d, const engine::View& v, render::RenderOptions o = {}) {
    return render::testing::drawnOver(Qt::gray, d, v, o);
}

int count(const QImage& img, QRgb colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == colour;
    return n;
}

class Style : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char arg0[] = "style_test";
        static char* argv[] = {arg0, nullptr};
        if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
    }

    Index line(Point3 a, Point3 b, const GraphicStyle& style = {}) {
        const Index g = d.addLine(Container::topLevel(), a, b);
        d.setStyle(g, style);
        return g;
    }
    Index layer(const char* name, Color colour) {
        return d.addLayer(engine::Layer{.name = name, .color = colour});
    }

    engine::Drawing d;
};

// Colours as they resolve: each of five layers' lines in the layer's colour, a colour of the
// graphic's own over its layer's, a true colour exactly, colour 7 and ByLayer on layer "0" as
// the foreground (black on white, white on black), ByBlock at the top as colour 7 and inside a
// group as the group's colour.
TEST_F(Style, LinesTakeTheColoursTheirStylesResolveTo) {
    const Color layerColours[] = {Color::index(1), Color::index(2), Color::index(3),
                                  Color::index(5), Color::rgb(0x123456)};
    std::vector<std::pair<double, QRgb>> expected;  // the row's world y, its colour
    double y = 0.05;
    for (int i = 0; i < 5; ++i, y += 1) {
        const Index l = layer(("L" + std::to_string(i)).c_str(), layerColours[i]);
        line({1, y, 0}, {19, y, 0}, {.layer = l});
        expected.push_back({y, i < 4 ? render::aciColour(layerColours[i].aci()) : 0xFF123456});
    }
    line({1, y, 0}, {19, y, 0}, {.layer = 1, .color = Color::index(6)});
    expected.push_back({y, 0xFFFF00FF});
    y += 1;
    line({1, y, 0}, {19, y, 0}, {.layer = 1, .color = Color::index(7)});
    expected.push_back({y, 0});  // the foreground
    y += 1;
    line({1, y, 0}, {19, y, 0}, {.color = Color::byBlock()});
    expected.push_back({y, 0});
    y += 1;
    const Index group = d.addGraphic(Container::topLevel(), "GROUP");
    d.setStyle(group, {.layer = 4, .color = Color::index(4)});  // cyan, on the blue layer
    const Index part = d.addLine(Container::graphic(group), {1, y, 0}, {19, y, 0});
    d.setStyle(part, {.color = Color::byBlock()});
    expected.push_back({y, 0xFF00FFFF});
    y += 1;
    // On layer "0", a group's part is drawn on the group's layer.
    d.addLine(Container::graphic(group), {1, y, 0}, {19, y, 0});
    expected.push_back({y, render::aciColour(5)});

    const engine::View v = makeView();
    for (const QRgb background : {kWhite, kBlack}) {
        SCOPED_TRACE(background);
        render::RenderOptions o;
        o.background = background;
        o.foreground = background == kWhite ? kBlack : kWhite;
        const QImage img = drawn(d, v, o);
        for (const auto& [rowY, colour] : expected) {
            const int row = 99 - static_cast<int>(std::floor(rowY * 10));
            const QRgb want = colour == 0 ? o.foreground : colour;
            for (const int x : {10, 100, 189}) EXPECT_EQ(img.pixel(x, row), want) << rowY;
        }
    }
}

// A layer off or frozen and an invisible graphic draw nothing, in a small drawing and in a
// large one (whose lines are sorted and kept): turning a layer off or on again shows at once.
TEST_F(Style, HiddenLayersAndInvisibleGraphicsAreNotDrawn) {
    const Index off = layer("Off", Color::index(1));
    const Index frozen = layer("Frozen", Color::index(3));
    engine::Layer l = d.layers()[off];
    l.on = false;
    d.replaceLayer(off, l);
    l = d.layers()[frozen];
    l.frozen = true;
    d.replaceLayer(frozen, l);
    const Index shown = layer("Shown", Color::index(5));
    line({1, 1.05, 0}, {19, 1.05, 0}, {.layer = off});
    line({1, 2.05, 0}, {19, 2.05, 0}, {.layer = frozen});
    line({1, 3.05, 0}, {19, 3.05, 0}, {.layer = shown, .visible = false});
    line({1, 4.05, 0}, {19, 4.05, 0}, {.layer = shown});
    const engine::View v = makeView();
    QImage img = drawn(d, v);
    EXPECT_EQ(count(img, render::aciColour(5)), 181);
    EXPECT_EQ(count(img, kWhite) + 181, 200 * 100);

    // Large enough to be drawn through the tile sort.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> x(0.5, 19.5), y(0, 2);
    for (int i = 0; i < 60000; ++i) {
        const double x0 = x(rng), y0 = y(rng) + (i % 2 ? 5.5 : 7.5);
        line({x0, y0, 0}, {x0 + 0.1, y0, 0}, {.layer = i % 2 ? off : shown});
    }
    img = drawn(d, v);
    EXPECT_EQ(count(img, render::aciColour(1)), 0);
    l = d.layers()[off];
    l.on = true;
    d.replaceLayer(off, l);
    img = drawn(d, v);
    EXPECT_GT(count(img, render::aciColour(1)), 1000);
    EXPECT_EQ(img.pixel(100, 89), render::aciColour(1));  // the first line, at y = 1.05
}

// What a large drawing in several colours shows through the tile sort (shown whole, drawn
// anew and from what was kept) and through the culling grid (zoomed in) is what drawing each
// graphic on its own shows, where lines of different colours do not cross: colours past the
// few sorted together, dashed lines (drawn by the rows of tiles they lie in), and the same
// dashed lines drawn wide once lineweights are shown. The picture drawn band by band is the
// one drawn whole.
TEST_F(Style, ManyLinesInSeveralColoursDrawAsOneByOne) {
    std::vector<Index> layers;
    for (int i = 0; i < 6; ++i)
        layers.push_back(layer(("L" + std::to_string(i)).c_str(), Color::index(1 + i)));
    const Index dashed = d.addLinetype(engine::Linetype{.name = "DASHED", .pattern = {8, -4}});
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> within(0, 1), step(-0.5, 0.5);
    for (int i = 0; i < 120000; ++i) {
        // Each colour in its own band of the drawing, across the tiles' rows; in band 6,
        // colours past the few drawn together, each in a column of its own; in band 7, dashed
        // lines 0.5 mm wide.
        const int band = i % 8, column = i % 20;
        const double x = band != 6 ? 20 + within(rng) * 960 : column * 48 + 6 + within(rng) * 36;
        const double y = band * 125 + 10 + within(rng) * 90;
        GraphicStyle s{.layer = band < 6 ? layers[band] : 0};
        if (band == 6) s.color = Color::rgb(0x80 + column);
        if (band == 7) {
            s.linetype = dashed;
            s.lineweight = 50;
        }
        line({x, y, 0}, {x + step(rng) * 30, y + step(rng) * 20, 0}, s);
    }
    engine::View v;
    v.pixelWidth = 700;
    v.pixelHeight = 500;
    render::RenderOptions o;
    auto oneByOne = [&] {
        QImage img(v.pixelWidth, v.pixelHeight, QImage::Format_RGB32);
        img.fill(kWhite);
        render::RenderOptions each = o;
        each.clear = false;
        for (const Index g : d.children(Container::topLevel()))
            render::renderGraphic(d, v, d.record(g).id, img, each);
        return img;
    };
    const engine::ViewRect whole{0, 1000, 1000, 1000}, corner{300, 600, 140, 100};
    for (const auto& [rect, lineweights] :
         {std::pair{whole, false}, std::pair{whole, false}, std::pair{corner, false},
          std::pair{whole, true}, std::pair{whole, false}}) {
        SCOPED_TRACE(std::to_string(rect.width) + (lineweights ? ", lineweights" : ""));
        v.rect = rect;
        o.lineweights = lineweights;
        const QImage picture = drawn(d, v, o);
        EXPECT_EQ(picture, oneByOne());
        EXPECT_GT(count(picture, render::aciColour(rect.width < 1000 ? 5 : 1)), 100);
        QImage band(v.pixelWidth, 37, QImage::Format_RGB32),
            bands(picture.size(), picture.format());
        render::renderInBands(
            d, v, v.pixelHeight, band,
            [&](int top, int n) {
                for (int y = 0; y < n; ++y)
                    std::copy_n(band.constScanLine(y), band.bytesPerLine(),
                                bands.scanLine(top + y));
                return true;
            },
            o);
        EXPECT_EQ(bands, picture);
    }
}

// The runs of `ink` and not along `count` pixels from (x, y) in steps of (dx, dy): their
// lengths, the first one's ink.
std::vector<int> runsAlong(const QImage& img, int x, int y, int dx, int dy, int count, QRgb ink) {
    std::vector<int> runs;
    bool last = img.pixel(x, y) != ink;
    for (int i = 0; i < count; ++i, x += dx, y += dy) {
        const bool on = img.pixel(x, y) == ink;
        if (runs.empty() || on != last)
            runs.push_back(1);
        else
            ++runs.back();
        last = on;
    }
    return runs;
}

// A dashed line has dashes and gaps of its pattern's lengths times the drawing's and the
// graphic's linetype scales, at two zooms; a dot lights a pixel; the pattern goes on from one
// segment of a polyline into the next; a pattern too fine to see is drawn continuous.
TEST_F(Style, DashesFollowTheLinetypeAndItsScales) {
    struct Case {
        const char* name;
        std::vector<double> linetype;
        double graphicScale, drawingScale, pixelsPerUnit;
        std::vector<int> pattern;  // in pixels: drawn, gap, ...
    };
    const Case cases[] = {
        {"dashed", {1.0, -0.5}, 1, 1, 10, {10, 5}},
        {"dashed, zoomed in", {1.0, -0.5}, 1, 1, 20, {20, 10}},
        {"the graphic's scale", {1.0, -0.5}, 2, 1, 10, {20, 10}},
        {"the drawing's scale", {1.0, -0.5}, 1, 2, 10, {20, 10}},
        {"dash, gap, dot, gap", {1.0, -0.5, 0.0, -0.5}, 1, 1, 10, {10, 5, 1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Drawing dr;
        dr.properties().set("LinetypeScale", engine::Value::r8(c.drawingScale));
        const Index linetype =
            dr.addLinetype(engine::Linetype{.name = "PATTERN", .pattern = c.linetype});
        engine::View v = makeView();
        const double unit = 1.0 / c.pixelsPerUnit;
        v.rect = {0, 100 * unit, 200 * unit, 100 * unit};
        auto at = [&](double px, double py) { return Point3{px * unit, (100 - py) * unit, 0}; };
        // From the middle of pixel (0, 49) right to (125, 49), then down: 125 pixels along,
        // the corner falls 5 pixels into a dash of every case.
        const Index p = dr.addGraphic(Container::topLevel(), "GRAPHIC");
        for (const Point3 q : {at(0.5, 49.5), at(125.5, 49.5), at(125.5, 99.5)}) dr.addVertex(p, q);
        dr.setStyle(p, {.linetype = linetype, .linetypeScale = c.graphicScale});
        const QImage img = drawn(dr, v);
        const std::vector<int> runs = runsAlong(img, 0, 49, 1, 0, 120, kBlack);
        ASSERT_GE(runs.size(), 4u);
        EXPECT_EQ(img.pixel(0, 49), kBlack);
        for (std::size_t i = 0; i + 1 < runs.size(); ++i)
            EXPECT_NEAR(runs[i], c.pattern[i % c.pattern.size()], 1) << i;
        const std::vector<int> down = runsAlong(img, 125, 49, 0, 1, 45, kBlack);
        ASSERT_GE(down.size(), 2u);
        EXPECT_NEAR(down[0], c.pattern[0] - 5, 1);
        EXPECT_NEAR(down[1], c.pattern[1], 1);
    }
    // Dashes under 3 pixels a period are a continuous line.
    const Index dashed = d.addLinetype(engine::Linetype{.name = "DASHED", .pattern = {1, -0.5}});
    line({1, 1.05, 0}, {19, 1.05, 0}, {.linetype = dashed, .linetypeScale = 0.1});
    EXPECT_EQ(runsAlong(drawn(d, makeView()), 10, 89, 1, 0, 180, kBlack).size(), 1u);
}

// Lineweights, when shown, are drawn in real units at 96 pixels an inch: 1 mm is 4 pixels
// wide, the default (and anything thinner than two pixels) one; when not shown, every line is
// one pixel wide. The drawing's own setting is followed unless the caller says otherwise.
TEST_F(Style, LineweightsAreShownInRealUnitsWhenAsked) {
    line({1, 5.05, 0}, {19, 5.05, 0}, {.lineweight = 100});
    line({1, 2.05, 0}, {19, 2.05, 0}, {.lineweight = engine::lineweight::kDefault});
    auto widthAt = [](const QImage& img, int x, int row) {
        int w = 0;
        for (int y = row - 5; y <= row + 5; ++y) w += img.pixel(x, y) == kBlack;
        return w;
    };
    render::RenderOptions o;
    EXPECT_EQ(widthAt(drawn(d, makeView(), o), 100, 49), 1);
    o.lineweights = true;
    QImage img = drawn(d, makeView(), o);
    EXPECT_EQ(widthAt(img, 100, 49), 4);
    EXPECT_EQ(widthAt(img, 100, 79), 1);
    d.properties().set("LineweightDisplay", engine::Value::i2(1));
    EXPECT_EQ(widthAt(drawn(d, makeView()), 100, 49), 4);
    o.lineweights = false;
    EXPECT_EQ(widthAt(drawn(d, makeView(), o), 100, 49), 1);
}

TEST(Palette, StandardColours) {
    const std::map<int, QRgb> known{{1, 0xFFFF0000},  {2, 0xFFFFFF00},  {3, 0xFF00FF00},
                                    {4, 0xFF00FFFF},  {5, 0xFF0000FF},  {6, 0xFFFF00FF},
                                    {8, 0xFF808080},  {9, 0xFFC0C0C0},  {10, 0xFFFF0000},
                                    {11, 0xFFFF7F7F}, {30, 0xFFFF7F00}, {255, 0xFFFFFFFF}};
    for (const auto& [aci, rgb] : known) EXPECT_EQ(render::aciColour(aci), rgb) << aci;
    EXPECT_EQ(render::aciColour(0), kBlack);
    EXPECT_EQ(render::aciColour(256), kBlack);
}

}  // namespace
