// Texts drawn as DXF places them: their height the capitals', hung on their point as their
// alignment says, MTEXT wrapped at its width. Checked on the ink of an offscreen surface.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <string>

#include "quillex/engine/drawing.h"
#include "quillex/render/render.h"

namespace {

using namespace quillex;
using engine::Container;
using engine::Index;
using engine::Point3;
using engine::TextAlign;
using engine::TextBaseline;
using engine::TextFormat;

// 400 x 200 pixels showing (0,0)-(40,20): 10 pixels per unit, y up.
constexpr double kScale = 10;
double px(double x) {
    return x * kScale;
}
double py(double y) {
    return 200 - y * kScale;
}

// The box of the pixels darker than mid grey.
QRect inkOf(const engine::Drawing& d) {
    engine::View v;
    v.pixelWidth = 400;
    v.pixelHeight = 200;
    v.rect = {0, 20, 40, 20};
    QImage img(400, 200, QImage::Format_RGB32);
    render::renderView(d, v, img);
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return box;
}

class Text : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char arg0[] = "text_test";
        static char* argv[] = {arg0, nullptr};
        if (QGuiApplication::instance() == nullptr) app = new QGuiApplication(argc, argv);
    }
    static inline QGuiApplication* app = nullptr;
};

// The height is the capitals' (Qt's pixel size is the em, which is taller): 5 units of
// capitals are 50 pixels, standing on the baseline.
TEST_F(Text, HeightIsTheHeightOfTheCapitals) {
    engine::Drawing d;
    d.addText(Container::topLevel(), "HEH", {5, 5, 0}, 5, 0);
    const QRect ink = inkOf(d);
    EXPECT_NEAR(ink.height(), 50, 2);
    EXPECT_NEAR(ink.bottom() + 1, py(5), 1.5);
    EXPECT_NEAR(ink.left(), px(5), 10);  // the first letter's side bearing
}

// Each alignment puts its point where DXF says: the ink's left, centre or right end, its
// bottom, middle or top; aligned and fitted texts run from the point to their second one.
TEST_F(Text, AlignmentsHangTheTextOnItsPoint) {
    struct Case {
        const char* name;
        TextAlign align;
        TextBaseline baseline;
        double x, y;  // where the point should be: 0 start, 0.5 middle, 1 end of the ink
    };
    const Case cases[] = {
        {"left", TextAlign::Left, TextBaseline::Baseline, 0, 1},
        {"centre", TextAlign::Center, TextBaseline::Baseline, 0.5, 1},
        {"right", TextAlign::Right, TextBaseline::Baseline, 1, 1},
        {"middle", TextAlign::Middle, TextBaseline::Baseline, 0.5, 0.5},
        {"top right", TextAlign::Right, TextBaseline::Top, 1, 0},
        {"middle left", TextAlign::Left, TextBaseline::Middle, 0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Drawing d;
        const Index g = d.addText(Container::topLevel(), "HIH", {20, 10, 0}, 4, 0);
        TextFormat f;
        f.align = c.align;
        f.baseline = c.baseline;
        d.setTextFormat(g, f);
        const QRect ink = inkOf(d);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.left() + c.x * ink.width(), px(20), 8);
        EXPECT_NEAR(ink.top() + c.y * ink.height(), py(10), 1.5);
        EXPECT_NEAR(ink.height(), 40, 2);
    }
    for (const TextAlign align : {TextAlign::Fit, TextAlign::Aligned}) {
        SCOPED_TRACE(static_cast<int>(align));
        engine::Drawing d;
        const Index g = d.addText(Container::topLevel(), "HIH", {5, 5, 0}, 2, 0);
        TextFormat f;
        f.align = align;
        f.alignPoint = {35, 5, 0};
        d.setTextFormat(g, f);
        const QRect ink = inkOf(d);
        // The letters' side bearings, stretched alike at both ends, inside the two points.
        EXPECT_GE(ink.left(), px(5));
        EXPECT_LE(ink.right() + 1, px(35));
        EXPECT_NEAR(ink.left() - px(5), px(35) - (ink.right() + 1), 3);
        EXPECT_GT(ink.width(), 0.85 * (px(35) - px(5)));
        EXPECT_NEAR(ink.bottom() + 1, py(5), 1.5);
        // Fitted, the height stays; aligned, it grows with the width.
        if (align == TextAlign::Fit)
            EXPECT_NEAR(ink.height(), 20, 2);
        else
            EXPECT_GT(ink.height(), 60);
    }
}

// An MTEXT wraps its words at its reference width, hanging from its top left corner here.
TEST_F(Text, ParagraphsWrapAtTheirWidth) {
    for (const double width : {8.0, 0.0}) {
        SCOPED_TRACE(width);
        engine::Drawing d;
        const std::string words = "HHH HHH HHH HHH HHH";
        const Index g = d.addText(Container::topLevel(), words, {2, 18, 0}, 1, 0);
        TextFormat f;
        f.paragraphs = true;
        f.attachment = 1;
        f.referenceWidth = width;
        f.content = words;
        d.setTextFormat(g, f);
        const QRect ink = inkOf(d);
        EXPECT_NEAR(ink.top(), py(18), 1.5);
        if (width > 0) {
            EXPECT_LE(ink.right() + 1, px(2 + width));
            EXPECT_GT(ink.height(), 40);  // at least three lines, 5/3 of the height apart
        } else {
            EXPECT_GT(ink.right() + 1, px(2 + 8));
            EXPECT_NEAR(ink.height(), 10, 2);
        }
    }
}

}  // namespace
