// PNG pictures, drawn in bands and encoded row by row: decoded, they are the picture the
// renderer draws whole, pixel for pixel, in every band and its edges.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <random>

#include "quillex/engine/drawing.h"
#include "quillex/render/picture.h"
#include "quillex/render/render.h"

namespace {

using namespace quillex;
using engine::Container;

TEST(Picture, PngIsThePictureDrawnWhole) {
    static int argc = 1;
    static char arg0[] = "picture_test";
    static char* argv[] = {arg0, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);  // texts need fonts
    (void)app;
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

}  // namespace
