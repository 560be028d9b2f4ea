// SOLIDs and polylines with widths drawn as the areas they cover, in the window's raster, in
// PNG bands and as filled SVG paths: what lies inside is ink, what lies outside is not.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainterPath>
#include <QXmlStreamReader>
#include <cmath>
#include <string>
#include <vector>

#include "quillex/engine/drawing.h"
#include "quillex/render/picture.h"
#include "quillex/render/render.h"
#include "tenperunit.h"

namespace {

using namespace quillex;
using engine::Container;
using engine::Curve;
using engine::CurveKind;
using engine::Point3;

using render::testing::kBlack;
using render::testing::kWhite;
const auto makeView = render::testing::tenPixelsPerUnit;

QPointF pixelOf(double x, double y) {
    return {x * 10, (10 - y) * 10};
}

QImage draw(const engine::Drawing& d) {
    return render::testing::drawnOver(Qt::red, d, makeView());
}

// The PNG picture of the same view (drawn band by band).
QImage png(const engine::Drawing& d) {
    render::Picture picture;
    picture.background = Qt::white;
    picture.foreground = Qt::black;
    picture.pixels = {200, 100};
    picture.rect = makeView().rect;
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.png(d, file));
    return QImage::fromData(file.data(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// The SVG picture's filled paths, each as the area it fills.
std::vector<QPainterPath> svgAreas(const engine::Drawing& d) {
    render::Picture picture;
    picture.background = Qt::white;
    picture.foreground = Qt::black;
    picture.pixels = {200, 100};
    picture.rect = makeView().rect;
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.svg(d, "areas", svg));
    std::vector<QPainterPath> areas;
    QXmlStreamReader xml(svg.data());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"path") continue;
        const auto a = xml.attributes();
        if (!a.hasAttribute("fill") || a.value("fill") == u"none") continue;
        QPainterPath path;
        path.setFillRule(a.value("fill-rule") == u"evenodd" ? Qt::OddEvenFill : Qt::WindingFill);
        const QStringList words = a.value("d").toString().split(' ', Qt::SkipEmptyParts);
        for (QString w : words) {
            const QChar op = w[0];
            if (op == 'Z') {
                path.closeSubpath();
                continue;
            }
            const QStringList xy = w.mid(1).split(',');
            const QPointF p(xy[0].toDouble(), xy[1].toDouble());
            op == 'M' ? path.moveTo(p) : path.lineTo(p);
        }
        areas.push_back(path);
    }
    EXPECT_FALSE(xml.hasError());
    return areas;
}

bool inAny(const std::vector<QPainterPath>& areas, QPointF p) {
    for (const QPainterPath& a : areas)
        if (a.contains(p)) return true;
    return false;
}

QRgb at(const QImage& img, double x, double y) {
    const QPointF p = pixelOf(x, y);
    return img.pixel(static_cast<int>(p.x()), static_cast<int>(p.y()));
}

// How many pixels of column x are ink.
int inkInColumn(const QImage& img, double x) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y) n += img.pixel(static_cast<int>(x * 10), y) == kBlack;
    return n;
}

Curve polyline(std::vector<double> widths, std::vector<double> bulges = {}) {
    Curve k;
    k.kind = CurveKind::Polyline;
    k.widths = std::move(widths);
    k.bulges = std::move(bulges);
    return k;
}

class Areas : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char arg0[] = "areas_test";
        static char* argv[] = {arg0, nullptr};
        if (QGuiApplication::instance() == nullptr) app = new QGuiApplication(argc, argv);
    }
    static inline QGuiApplication* app = nullptr;
    engine::Drawing d;
};

// A four-cornered graphic as the reader makes them: its corners round it, the first again.
void corners(engine::Drawing& d, std::string_view type, std::vector<Point3> c) {
    const engine::Index g = d.addGraphic(Container::topLevel(), type);
    for (int i = 0; i <= 4; ++i) d.addVertex(g, c[static_cast<std::size_t>(i % 4)]);
}

// A TRACE, a SOLID of an older kind, is filled as a SOLID is.
TEST_F(Areas, SolidIsFilledInEveryPictureAndAFaceIsItsOutline) {
    for (const char* filled : {"SOLID", "TRACE"}) {
        SCOPED_TRACE(filled);
        engine::Drawing d;
        corners(d, filled, {{2, 2, 0}, {8, 2, 0}, {8, 8, 0}, {2, 5, 0}});
        corners(d, "3DFACE", {{12, 2, 0}, {18, 2, 0}, {18, 8, 0}, {12, 8, 0}});
        const QImage window = draw(d);
        const std::vector<QPainterPath> svg = svgAreas(d);
        EXPECT_EQ(png(d), window);
        const struct {
            double x, y;
            bool ink;
        } points[] = {
            {5, 5, true},    {3, 3, true},       {7.5, 7.5, true}, {2.5, 4.5, true},
            {3, 6.5, false}, {5, 1.5, false},    {8.5, 5, false},  {1.5, 3, false},
            {15, 5, false},  {12.5, 2.5, false}, {10, 5, false},
        };
        for (const auto& p : points) {
            SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.y);
            EXPECT_EQ(at(window, p.x, p.y), p.ink ? kBlack : kWhite);
            EXPECT_EQ(inAny(svg, pixelOf(p.x, p.y)), p.ink);
        }
        EXPECT_EQ(at(window, 12, 5), kBlack) << "the face's edge";
    }
}

TEST_F(Areas, PolylineWidthsCoverBandsThatTaperAndFollowArcs) {
    // Across the picture at y = 5, 2 units wide; tapering from 0 to 4 at y = 2; an arc of half
    // a turn, centre (10, 4), radius 4 (over the top, clockwise), 2 units wide.
    const Point3 straight[] = {{2, 8, 0}, {18, 8, 0}};
    const Point3 taper[] = {{2, 2, 0}, {18, 2, 0}};
    d.addCurve(Container::topLevel(), polyline({2, 2, 2, 2}), straight);
    d.addCurve(Container::topLevel(), polyline({0, 4, 0, 0}), taper);
    const QImage window = draw(d);
    EXPECT_EQ(png(d), window);
    // Columns cross both bands: 20 pixels of the constant one, and the taper's width where
    // it is crossed, give or take the edge pixels.
    for (const auto& [x, taperWidth] : {std::pair{6.0, 1.0}, {10.0, 2.0}, {14.0, 3.0}}) {
        SCOPED_TRACE(testing::Message() << "column " << x);
        EXPECT_NEAR(inkInColumn(window, x), 20 + taperWidth * 10, 2);
        EXPECT_EQ(at(window, x, 8.9), kBlack);
        EXPECT_EQ(at(window, x, 9.2), kWhite);
    }
    const std::vector<QPainterPath> svg = svgAreas(d);
    EXPECT_TRUE(inAny(svg, pixelOf(10, 8.9)));
    EXPECT_FALSE(inAny(svg, pixelOf(10, 9.2)));
    EXPECT_TRUE(inAny(svg, pixelOf(14, 3.4)));
    EXPECT_FALSE(inAny(svg, pixelOf(6, 2.7)));

    engine::Drawing arc;
    const Point3 ends[] = {{6, 4, 0}, {14, 4, 0}};
    arc.addCurve(Container::topLevel(), polyline({2, 2, 0, 0}, {-1, 0}), ends);
    const QImage round = draw(arc);
    const double c = std::sqrt(0.5);
    for (const double r : {3.2, 4.0, 4.8}) {
        SCOPED_TRACE(testing::Message() << "radius " << r);
        EXPECT_EQ(at(round, 10, 4 + r), kBlack);
        EXPECT_EQ(at(round, 10 - r * c, 4 + r * c), kBlack);
        EXPECT_EQ(at(round, 10 + r * c, 4 + r * c), kBlack);
    }
    for (const double r : {2.5, 5.5}) EXPECT_EQ(at(round, 10 - r * c, 4 + r * c), kWhite) << r;
    EXPECT_EQ(at(round, 10, 5), kWhite) << "inside the arc";
}

TEST_F(Areas, RedrawsOfALargeDrawingFillWidthsAgain) {
    // Enough graphics for the tile sort, whose redraws reuse the chords of curves.
    for (int i = 0; i < 20000; ++i)
        d.addLine(Container::topLevel(), {0.5, 0.5, 0}, {0.5 + (i % 50) * 0.01, 0.6, 0});
    const Point3 straight[] = {{2, 5, 0}, {18, 5, 0}};
    d.addCurve(Container::topLevel(), polyline({2, 2, 2, 2}), straight);
    const QImage first = draw(d);
    EXPECT_EQ(at(first, 10, 5.8), kBlack);
    EXPECT_EQ(draw(d), first);
}

TEST_F(Areas, CornersOfWideSegmentsAreMitredOrCutAcrossWhenSharp) {
    // An L 2 units wide, its corner at (8, 2) mitred out to (9, 1); a turn back at (12, 2)
    // sharp enough that its mitre would reach far out, cut straight across instead.
    const Point3 l[] = {{2, 2, 0}, {8, 2, 0}, {8, 8, 0}};
    const Point3 back[] = {{2, 2, 0}, {12, 2, 0}, {2, 4, 0}};
    engine::Drawing sharp;
    d.addCurve(Container::topLevel(), polyline({2, 2, 2, 2, 2, 2}), l);
    sharp.addCurve(Container::topLevel(), polyline({2, 2, 2, 2, 2, 2}), back);
    const QImage window = draw(d);
    EXPECT_EQ(at(window, 8.2, 1.5), kBlack);
    EXPECT_EQ(at(window, 8.9, 1.1), kBlack) << "the mitre's tip";
    EXPECT_EQ(at(window, 9.2, 0.8), kWhite);
    EXPECT_EQ(at(window, 6.5, 3.5), kWhite) << "inside the corner";
    EXPECT_EQ(at(window, 7.5, 2.5), kBlack);
    const QImage cut = draw(sharp);
    EXPECT_EQ(at(cut, 11.5, 1.5), kBlack);
    EXPECT_EQ(at(cut, 13, 1.5), kWhite) << "where the mitre would reach";
    const std::vector<QPainterPath> svg = svgAreas(d);
    EXPECT_TRUE(inAny(svg, pixelOf(8.9, 1.1)));
    EXPECT_FALSE(inAny(svg, pixelOf(6.5, 3.5)));
}

}  // namespace
