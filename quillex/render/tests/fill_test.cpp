// Fills checked on the pixels they draw: solid hatches with their islands left empty, pattern
// lines at their angle inside the boundary only, wipeouts over what lies under them, images.

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "quillex/engine/drawing.h"
#include "quillex/engine/fill.h"
#include "quillex/render/render.h"
#include "tenperunit.h"

namespace {

using namespace quillex;
using engine::Curve;
using engine::CurveKind;
using engine::Fill;
using engine::Point3;

using render::testing::kBlack;
using render::testing::kWhite;
const auto makeView = render::testing::tenPixelsPerUnit;

QImage draw(const engine::Drawing& d) {
    return render::testing::drawnOver(Qt::red, d, makeView());
}

// The same picture drawn band by band (as PNG output is): bands of 7 rows.
QImage drawInBands(const engine::Drawing& d) {
    QImage whole(200, 100, QImage::Format_RGB32);
    QImage band(200, 7, QImage::Format_RGB32);
    render::renderInBands(d, makeView(), 100, band, [&](int top, int rows) {
        for (int y = 0; y < rows; ++y)
            std::copy_n(reinterpret_cast<const QRgb*>(band.constScanLine(y)), 200,
                        reinterpret_cast<QRgb*>(whole.scanLine(top + y)));
        return true;
    });
    return whole;
}

QRgb at(const QImage& img, double x, double y) {
    return img.pixel(static_cast<int>(x * 10), static_cast<int>((10 - y) * 10));
}

Curve polyline(bool closed) {
    Curve k;
    k.kind = CurveKind::Polyline;
    k.closed = closed;
    return k;
}

// A fill graphic of a square (x0, y0)-(x1, y1) with a circular island about `c`, radius r.
engine::Index squareWithHole(engine::Drawing& d, Fill f, double x0, double y0, double x1, double y1,
                             Point3 c, double r) {
    Curve circle;
    circle.kind = CurveKind::Circle;
    circle.radius = r;
    f.paths = {{.flags = 1 | 2, .edges = {{.curve = polyline(true), .vertices = 4}}},
               {.flags = 16, .edges = {{.curve = circle, .vertices = 1}}}};
    Curve k;
    k.kind = CurveKind::Fill;
    k.fill.fill = std::make_shared<const Fill>(std::move(f));
    const Point3 vertices[] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, c};
    return d.addCurve(engine::Container::topLevel(), std::move(k), vertices);
}

class Fills : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char arg0[] = "fill_test";
        static char* argv[] = {arg0, nullptr};
        if (QGuiApplication::instance() == nullptr) app = new QGuiApplication(argc, argv);
    }
    static inline QGuiApplication* app = nullptr;
    engine::Drawing d;
};

TEST_F(Fills, SolidHatchFillsItsBoundaryAndLeavesItsIslandEmpty) {
    squareWithHole(d, Fill{}, 1, 1, 9, 9, {5, 5, 0}, 2);
    const QImage img = draw(d);
    EXPECT_EQ(at(img, 2, 2), kBlack);
    EXPECT_EQ(at(img, 8.5, 5), kBlack);
    EXPECT_EQ(at(img, 5, 5), kWhite) << "the island's middle";
    EXPECT_EQ(at(img, 5, 6.5), kWhite) << "inside the island's edge";
    EXPECT_EQ(at(img, 5, 7.5), kBlack) << "outside the island's edge";
    EXPECT_EQ(at(img, 12, 5), kWhite) << "outside the boundary";
    EXPECT_EQ(at(img, 0.5, 5), kWhite);
    // Band by band, the picture comes out the same.
    EXPECT_EQ(drawInBands(d), img);
}

TEST_F(Fills, PatternLinesRunAtTheirAngleInsideTheBoundaryOnly) {
    // One family of lines at 45 degrees, 1 unit apart (ANSI31's shape), dashed in a second
    // hatch: 0.5 drawn, 0.5 gap.
    Fill f;
    f.solid = false;
    f.pattern = "ANSI31";
    const double a = std::numbers::pi / 4;
    f.lines = {{.angle = a, .base = {0, 0, 0}, .offset = {-std::sin(a), std::cos(a), 0}}};
    squareWithHole(d, f, 1, 1, 9, 9, {5, 5, 0}, 2);
    const QImage img = draw(d);
    int lit = 0, alongTheLine = 0, across = 0, outside = 0, inIsland = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            if (img.pixel(x, y) != kBlack) continue;
            const double wx = (x + 0.5) / 10, wy = 10 - (y + 0.5) / 10;
            if (wx < 0.9 || wx > 9.1 || wy < 0.9 || wy > 9.1) ++outside;
            if (std::hypot(wx - 5, wy - 5) < 1.9) ++inIsland;
            if (x < 11 || x > 88 || y < 11 || y > 88) continue;
            ++lit;
            // Up and right on the screen is up and right in the drawing: 45 degrees.
            alongTheLine += img.pixel(x + 1, y - 1) == kBlack || img.pixel(x - 1, y + 1) == kBlack;
            across += img.pixel(x + 1, y + 1) == kBlack && img.pixel(x - 1, y - 1) == kBlack;
        }
    EXPECT_GT(lit, 300);
    EXPECT_GT(alongTheLine, lit * 9 / 10);
    EXPECT_LT(across, lit / 20);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(inIsland, 0);
    // Along a row, a line every sqrt(2) units (14.1 pixels).
    std::vector<int> starts;
    for (int x = 12; x < 88; ++x)
        if (img.pixel(x, 15) == kBlack && img.pixel(x - 1, 15) != kBlack) starts.push_back(x);
    ASSERT_GE(starts.size(), 5u);
    for (std::size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR(starts[i] - starts[i - 1], 14.14, 1.0);
    EXPECT_EQ(drawInBands(d), img);
}

TEST_F(Fills, DashedPatternLinesHaveTheirGaps) {
    // Horizontal lines 1 apart, dashes of 0.5 and gaps of 0.5 from x = 0.
    Fill f;
    f.solid = false;
    f.lines = {{.angle = 0, .base = {0, 0.55, 0}, .offset = {0, 1, 0}, .dashes = {0.5, -0.5}}};
    squareWithHole(d, f, 1, 1, 19, 9, {15, 5, 0}, 0.1);
    const QImage img = draw(d);
    EXPECT_EQ(at(img, 2.25, 2.55), kBlack);
    EXPECT_EQ(at(img, 2.75, 2.55), kWhite);
    EXPECT_EQ(at(img, 7.25, 5.55), kBlack);
    EXPECT_EQ(at(img, 7.75, 5.55), kWhite);
    EXPECT_EQ(at(img, 7.25, 5.05), kWhite) << "between two lines";
}

TEST_F(Fills, AWipeoutMasksWhatLiesUnderIt) {
    d.addLine(engine::Container::topLevel(), {0, 5.05, 0}, {20, 5.05, 0});
    Fill f;
    f.kind = engine::FillKind::Wipeout;
    squareWithHole(d, f, 5, 2, 15, 8, {10, 5, 0}, 0);
    const QImage img = draw(d);
    EXPECT_EQ(at(img, 2, 5.05), kBlack);
    EXPECT_EQ(at(img, 10, 5.05), kWhite);
    EXPECT_EQ(at(img, 17, 5.05), kBlack);
}

TEST_F(Fills, AnImageShowsItsPictureFoundNextToTheDrawing) {
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(255, 0, 0));
    picture.setPixel(0, 1, qRgb(0, 0, 255));
    picture.setPixel(1, 1, qRgb(0, 0, 255));
    ASSERT_TRUE(picture.save(dir.filePath("flag.png")));
    d.setPath(QDir(dir.path()).filePath("plan.dxf").toStdString());
    // 2 x 2 pixels of 4 units each from (2, 1): red on top, blue below; the file named by a
    // folder of another system.
    Fill f;
    f.kind = engine::FillKind::Image;
    f.origin = {2, 1, 0};
    f.u = {4, 0, 0};
    f.v = {0, 4, 0};
    f.pixelsWide = f.pixelsHigh = 2;
    f.file = "D:\\pictures\\flag.png";
    squareWithHole(d, f, 2, 1, 10, 9, {0, 0, 0}, 0);
    QImage img = draw(d);
    EXPECT_EQ(at(img, 4, 7), qRgb(255, 0, 0) | 0xFF000000);
    EXPECT_EQ(at(img, 8, 3), qRgb(0, 0, 255) | 0xFF000000);
    EXPECT_EQ(at(img, 12, 3), kWhite);
    // A picture not found: its frame.
    engine::Drawing elsewhere;
    f.file = "missing.png";
    squareWithHole(elsewhere, f, 2, 1, 10, 9, {0, 0, 0}, 0);
    img = draw(elsewhere);
    EXPECT_EQ(at(img, 4, 7), kWhite);
    EXPECT_EQ(at(img, 2.05, 7), kBlack);
}

}  // namespace
