// PNG pictures, drawn in bands and encoded row by row: decoded, they are the picture the
// renderer draws whole, pixel for pixel, in every band and its edges.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>

#include "quillex/engine/drawing.h"
#include "quillex/render/picture.h"
#include "quillex/render/render.h"

namespace {

using namespace quillex;
using engine::Color;
using engine::Container;

QGuiApplication& guiApp() {
    static int argc = 1;
    static char arg0[] = "picture_test";
    static char* argv[] = {arg0, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);  // texts need fonts
    return *app;
}

TEST(Picture, PngIsThePictureDrawnWhole) {
    guiApp();
    engine::Drawing d;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> pos(0, 100);
    for (int i = 0; i < 300; ++i)
        d.addLine(Container::topLevel(), {pos(rng), pos(rng), 0}, {pos(rng), pos(rng), 0});
    d.addText(Container::topLevel(), "Across the bands", {5, 50, 0}, 12, 0.3);
    const struct {
        const char* name;
        QSize pixels;
        QColor background;
    } cases[] = {
        {"opaque, a short last band", {1500, 900}, Qt::white},
        {"transparent", {700, 1300}, Qt::transparent},
        {"coloured, one band", {64, 48}, QColor(0x10, 0x20, 0x30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        render::Picture picture;
        picture.background = c.background;
        picture.foreground = QColor(200, 100, 50);
        picture.pixels = c.pixels;
        picture.rect = picture.extents(d);
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.png(d, file));
        const QImage png = QImage::fromData(file.data(), "PNG");
        ASSERT_EQ(png.size(), c.pixels);

        engine::View v;
        v.space = d.tileMode();
        v.pixelWidth = c.pixels.width();
        v.pixelHeight = c.pixels.height();
        v.rect = picture.rect;
        render::RenderOptions o;
        o.background = c.background.rgba();
        o.foreground = picture.foreground.rgba();
        QImage whole(c.pixels,
                     c.background.alpha() < 255 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        render::renderView(d, v, whole, o);
        EXPECT_EQ(png.convertToFormat(whole.format()), whole);
    }
}

// The vector pictures draw what the raster one does in the same colours and dashes: each path
// of the SVG in its graphic's colour (the drawing's ink where it is colour 7), a dashed line
// with its pattern in pixels, a circle as a curve of many chords, nothing of a layer turned off;
// and painted through the painter a PDF and a printer take, the same colours land where the
// lines are.
// Block references are drawn in vector pictures as on the screen: their block's graphics where
// they place them, ByBlock in the reference's colour, an array cell by cell.
TEST(Picture, VectorPicturesDrawBlockReferences) {
    guiApp();
    engine::Drawing d;
    const engine::Index block = d.addEmptyBlock("Bar");
    d.setStyle(d.addLine(Container::block(block), {0, 0, 0}, {10, 0, 0}),
               {.color = Color::byBlock()});
    const engine::Index turned = d.addReference(
        Container::topLevel(), {.block = block, .rotation = 1.5707963267948966}, {50, 10, 0});
    d.setStyle(turned, {.color = Color::index(1)});
    const engine::Index array = d.addReference(
        Container::topLevel(), {.block = block, .columns = 2, .columnSpacing = 20}, {0, 50, 0});
    d.setStyle(array, {.color = Color::index(3)});
    render::Picture picture;
    picture.pixels = {200, 160};
    picture.rect = {-25, 100, 150, 120};  // 4/3 pixels a unit
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.svg(d, "references", svg));
    std::map<std::string, int> paths;  // by stroke
    QXmlStreamReader xml(svg.data());
    QString ink;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto a = xml.attributes();
        if (xml.name() == u"g") ink = a.value("stroke").toString();
        if (xml.name() != u"path") continue;
        ++paths[(a.hasAttribute("stroke") ? a.value("stroke").toString() : ink).toStdString()];
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(paths, (std::map<std::string, int>{{"#ff0000", 1}, {"#00ff00", 2}}));
}

TEST(Picture, VectorPicturesCarryColoursAndDashes) {
    guiApp();
    engine::Drawing d;
    const engine::Index red = d.addLayer(engine::Layer{.name = "Red", .color = Color::index(1)});
    const engine::Index off =
        d.addLayer(engine::Layer{.name = "Off", .color = Color::index(3), .on = false});
    const engine::Index dashed =
        d.addLinetype(engine::Linetype{.name = "DASHED", .pattern = {6.0, -3.0}});
    auto line = [&](double y, engine::GraphicStyle s) {
        d.setStyle(d.addLine(Container::topLevel(), {0, y, 0}, {100, y, 0}), s);
    };
    line(10, {.layer = red});
    line(20, {.layer = red, .color = Color::rgb(0x1020f0)});
    line(30, {.layer = off});
    line(40, {.linetype = dashed});
    line(50, {});
    const engine::Point3 centre{50, 70, 0};
    d.setStyle(d.addCurve(Container::topLevel(), {.radius = 10}, std::span(&centre, 1)),
               {.color = Color::index(5)});
    render::Picture picture;
    picture.background = Qt::black;
    picture.foreground = Qt::white;
    picture.pixels = {200, 160};
    picture.rect = {-25, 100, 150, 120};  // 4/3 pixels a unit

    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.svg(d, "colours", svg));
    std::map<std::string, int> paths;  // by stroke
    std::map<std::string, std::string> dashes;
    std::map<std::string, int> longest;  // the most segments of one path, by stroke
    QXmlStreamReader xml(svg.data());
    QString ink;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto a = xml.attributes();
        if (xml.name() == u"g") ink = a.value("stroke").toString();
        if (xml.name() != u"path") continue;
        const std::string stroke =
            (a.hasAttribute("stroke") ? a.value("stroke").toString() : ink).toStdString();
        ++paths[stroke];
        if (a.hasAttribute("stroke-dasharray"))
            dashes[stroke] = a.value("stroke-dasharray").toString().toStdString();
        longest[stroke] = std::max<int>(longest[stroke], a.value("d").count(u'L'));
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(ink, "#ffffff");
    EXPECT_EQ(paths, (std::map<std::string, int>{
                         {"#ff0000", 1}, {"#1020f0", 1}, {"#ffffff", 2}, {"#0000ff", 1}}));
    EXPECT_EQ(dashes, (std::map<std::string, std::string>{{"#ffffff", "8 4"}}));
    EXPECT_GT(longest["#0000ff"], 12);

    QImage painted(picture.pixels, QImage::Format_RGB32);
    {
        QPainter p(&painted);
        picture.paint(d, p);
    }
    // World y = 10 is pixel row 120, y = 20 row 106.7, y = 30 row 93.3. Painted smooth, a
    // line's pixels are its colour blended with the black background.
    auto rowHas = [&](int row, QRgb colour) {
        auto blend = [&](QRgb p) {
            const double a =
                std::max({qRed(p), qGreen(p), qBlue(p)}) /
                static_cast<double>(std::max({qRed(colour), qGreen(colour), qBlue(colour)}));
            return a > 0.3 && std::abs(qRed(p) - a * qRed(colour)) < 10 &&
                   std::abs(qGreen(p) - a * qGreen(colour)) < 10 &&
                   std::abs(qBlue(p) - a * qBlue(colour)) < 10;
        };
        int n = 0;
        for (int x = 40; x < 160; ++x)
            for (int y = row - 1; y <= row + 1; ++y) n += blend(painted.pixel(x, y));
        return n > 100;
    };
    EXPECT_TRUE(rowHas(120, 0xFFFF0000));
    EXPECT_TRUE(rowHas(107, 0xFF1020F0));
    EXPECT_FALSE(rowHas(93, 0xFF00FF00));
    EXPECT_TRUE(rowHas(67, 0xFFFFFFFF));
}

}  // namespace
