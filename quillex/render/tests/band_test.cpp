// Pictures drawn band by band: stitched together, the bands are the picture drawn whole, pixel
// for pixel, whatever crosses a band's edge.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <random>

#include "quillex/engine/drawing.h"
#include "quillex/render/raster.h"
#include "quillex/render/render.h"

namespace {

using namespace quillex;
using engine::Container;

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// The picture `whole` would be, made of bands of `rows` rows drawn by `draw(top, band)`.
template <class Draw>
QImage stitched(QSize size, QImage::Format format, int rows, Draw draw) {
    QImage picture(size, format);
    picture.fill(Qt::red);
    for (int top = 0; top < size.height(); top += rows) {
        QImage band(size.width(), std::min(rows, size.height() - top), format);
        band.fill(Qt::red);
        draw(top, band);
        for (int y = 0; y < band.height(); ++y)
            std::memcpy(picture.scanLine(top + y), band.constScanLine(y),
                        static_cast<std::size_t>(band.bytesPerLine()));
    }
    return picture;
}

// Every kind of line a band can cut: steep and shallow, both ways, diagonal, one pixel, ends
// on the picture and far outside it (the clipping path), and non-finite ones.
TEST(Band, LinesAreTheirWholeSelvesInEveryBand) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> on(0, 97), off(-300, 400);
    std::vector<std::array<double, 4>> lines = {
        {3.5, 0.5, 90.5, 96.5},
        {90.5, 2.5, 3.5, 95.5},
        {10.5, 10.5, 60.5, 60.5},
        {50.5, 5.5, 52.5, 90.5},
        {0.5, 40.5, 96.5, 41.5},
        {20.5, 30.5, 20.5, 30.5},
        {-1e12, -3e11, 1e12, 5e11},
        {-5, 200, 120, -80},
        {NAN, 3, 50, 50},
        // On the picture's far edges, which belong to its last row and column.
        {4.5, 83, 90.5, 83},
        {30.5, 83, 60.5, 120},
        {97, 10.5, 97, 83},
    };
    for (int i = 0; i < 400; ++i) lines.push_back({on(rng), on(rng), on(rng), on(rng)});
    for (int i = 0; i < 400; ++i) lines.push_back({off(rng), off(rng), off(rng), off(rng)});
    const QSize size(97, 83);
    QImage whole(size, QImage::Format_RGB32);
    whole.fill(kWhite);
    const render::Raster all = render::Raster::of(whole);
    for (const auto& l : lines) render::drawLine(all, l[0], l[1], l[2], l[3], kBlack);
    for (const int rows : {1, 2, 7, 40, 83}) {
        SCOPED_TRACE(rows);
        const QImage bands = stitched(size, QImage::Format_RGB32, rows, [&](int top, QImage& band) {
            band.fill(kWhite);
            const render::Raster r = render::Raster::of(band);
            for (const auto& l : lines)
                render::drawLineInRows(r, top, size.height(), l[0], l[1], l[2], l[3], kBlack);
        });
        EXPECT_EQ(bands, whole);
    }
}

class BandedView : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char arg0[] = "band_test";
        static char* argv[] = {arg0, nullptr};
        if (QGuiApplication::instance() == nullptr) app = new QGuiApplication(argc, argv);
    }
    static inline QGuiApplication* app = nullptr;

    // Graphics across the edges of bands of any height: a polyline with a gap, a selected line
    // whose vertex marks straddle rows, texts upright and turned, and lines past the picture.
    static void addCrossings(engine::Drawing& d) {
        const engine::Index poly = d.addGraphic(Container::topLevel(), "GRAPHIC");
        d.addVertex(poly, {10, 10, 0});
        d.addVertex(poly, {300, 700, 0});
        d.addVertex(poly, {500, 200, 0},
                    engine::vertexflag::kDefault & ~engine::vertexflag::kPenDown);
        d.addVertex(poly, {900, 950, 0});
        d.setSelected(d.addLine(Container::topLevel(), {600, 505, 0}, {800, 515, 0}), true);
        d.addText(Container::topLevel(), "Band edge", {100, 480, 0}, 60, 0);
        d.addText(Container::topLevel(), "Turned", {700, 300, 0}, 45, 1.1);
        d.addLine(Container::topLevel(), {-400, 1000, 0}, {1400, 0, 0});
        d.addLine(Container::topLevel(), {450, -300, 0}, {470, 1300, 0});
    }
};

// Small drawings (drawn in order) and large ones shown whole (in tile order) or zoomed in
// (through the grid), opaque and transparent, in bands of several heights.
TEST_F(BandedView, BandsMakeThePictureDrawnWhole) {
    engine::Drawing small;
    addCrossings(small);
    engine::Drawing large;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(0, 1000), step(-40, 40);
    for (int i = 0; i < 25000; ++i) {
        const double x = pos(rng), y = pos(rng);
        large.addLine(Container::topLevel(), {x, y, 0}, {x + step(rng), y + step(rng), 0});
    }
    addCrossings(large);
    const struct {
        const char* name;
        const engine::Drawing& drawing;
        engine::ViewRect rect;
        QRgb background;
    } cases[] = {
        {"small", small, {-50, 1050, 1100, 1100}, kWhite},
        {"small, transparent", small, {-50, 1050, 1100, 1100}, 0},
        {"large, whole", large, {-50, 1050, 1100, 1100}, kWhite},
        {"large, zoomed in", large, {200, 700, 400, 400}, kWhite},
    };
    const QSize size(230, 211);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::View v;
        v.pixelWidth = size.width();
        v.pixelHeight = size.height();
        v.rect = c.rect;
        render::RenderOptions o;
        o.background = c.background;
        const QImage::Format format =
            qAlpha(c.background) < 255 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        QImage whole(size, format);
        render::renderView(c.drawing, v, whole, o);
        for (const int rows : {1, 13, 64}) {
            SCOPED_TRACE(rows);
            QImage band(size.width(), rows, format);
            QImage bands(size, format);
            bands.fill(Qt::red);
            const bool drawn = render::renderInBands(
                c.drawing, v, size.height(), band,
                [&](int top, int n) {
                    for (int y = 0; y < n; ++y)
                        std::memcpy(bands.scanLine(top + y), band.constScanLine(y),
                                    static_cast<std::size_t>(band.bytesPerLine()));
                    return true;
                },
                o);
            EXPECT_TRUE(drawn);
            EXPECT_EQ(bands, whole);
        }
    }
}

}  // namespace
