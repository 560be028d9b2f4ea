// Paper-space layouts drawn one by one: a layout's own graphics and the model through its
// viewports, clipped to them and at their scale; the model's picture without the paper's.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include "quillex/engine/drawing.h"
#include "quillex/render/picture.h"

namespace {

using namespace quillex;
using engine::Container;
using engine::Value;

QGuiApplication& guiApp() {
    static int argc = 1;
    static char arg0[] = "layout_test";
    static char* argv[] = {arg0, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

QImage png(const engine::Drawing& d, render::Picture& picture) {
    picture.pixels = {400, 200};
    picture.rect = picture.extents(d);
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.png(d, file));
    return QImage::fromData(file.data(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// Whether the picture is dark about the point of the drawing it shows (within a pixel).
bool inkAt(const QImage& image, const render::Picture& picture, double x, double y) {
    const engine::WindowPoint w =
        engine::WindowMapping::of(picture.rect, image.width(), image.height()).toWindow(x, y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = static_cast<int>(w.x) + dx, py = static_cast<int>(w.y) + dy;
            if (image.rect().contains(px, py) && qGray(image.pixel(px, py)) < 128) return true;
        }
    return false;
}

class Layouts : public testing::Test {
  protected:
    void SetUp() override {
        guiApp();
        // The model: a long line at y = 5. Layout1's paper: a line along its bottom; its
        // viewport 80 x 60 about (100, 50) shows the model about (0, 5), 30 high: twice its size.
        d.addLine(Container::topLevel(), {-100, 5, 0}, {100, 5, 0});
        const engine::Index paper = d.addLine(Container::topLevel(), {0, 0, 0}, {200, 0, 0});
        d.graphicProperties(paper).set("Layout", Value::string("*Paper_Space"));
        d.setLayouts({{"Layout1", "*Paper_Space", 1, {{{100, 50, 0}, 80, 60, {0, 5, 0}, 30, 0}}},
                      {"Empty", "*Paper_Space0", 2, {}}});
    }
    engine::Drawing d;
};

TEST_F(Layouts, ALayoutShowsItsPaperAndTheModelThroughItsViewport) {
    render::Picture picture;
    picture.layout = "layout1";  // names are found in any case
    const QImage image = png(d, picture);
    EXPECT_TRUE(inkAt(image, picture, 150, 0)) << "the layout's own line";
    EXPECT_TRUE(inkAt(image, picture, 100, 50)) << "the model's line through the viewport";
    EXPECT_TRUE(inkAt(image, picture, 65, 50));
    EXPECT_FALSE(inkAt(image, picture, 50, 50)) << "the model clipped to the viewport";
    EXPECT_FALSE(inkAt(image, picture, 150, 50));
    EXPECT_FALSE(inkAt(image, picture, 100, 45)) << "the model's line at its place";
}

TEST_F(Layouts, TheModelsPictureLeavesThePaperOut) {
    render::Picture picture;
    const QImage image = png(d, picture);
    EXPECT_TRUE(inkAt(image, picture, 50, 5));
    EXPECT_FALSE(inkAt(image, picture, 50, 0)) << "the layout's line is not the model's";
    // Its extents are the model's alone.
    EXPECT_LE(picture.rect.left, -100);
    EXPECT_LT(picture.rect.left + picture.rect.width, 120);
}

TEST_F(Layouts, VectorsClipTheModelToTheViewport) {
    render::Picture picture;
    picture.layout = "Layout1";
    picture.pixels = {400, 200};
    picture.rect = picture.extents(d);
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.svg(d, "layout", file));
    const QByteArray svg = file.data();
    EXPECT_TRUE(svg.contains("<clipPath")) << svg.toStdString();
    EXPECT_EQ(svg.count("<path"), 2) << "the paper's line and the model's through the viewport";
}

}  // namespace
