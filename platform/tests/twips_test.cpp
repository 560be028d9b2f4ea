/*
 * Holds the twips conversions to exact numbers, from the types up to real windows. Compile-time
 * checks keep the two units apart; then bare values, child widgets and top-level windows are
 * converted on a screen of 96 DPI, where a pixel is 15 twips. The window tests tell the outer
 * size, frame included, from the client size, and let pending events run before they read a size
 * that may still change.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <type_traits>

#include "pendingevents.h"
#include "platform/twips.h"

namespace {

using platform::PixelPoint;
using platform::TwipsPoint;
using platform::TwipsRect;
using platform::testing::deliverPendingEvents;

// Pixels and twips never turn into each other, and a point is never made from bare numbers
// without naming its unit.
static_assert(!std::is_convertible_v<PixelPoint, TwipsPoint> &&
              !std::is_convertible_v<TwipsPoint, PixelPoint>);
// Constructibility covers explicit conversions too, which the convertibility checks above would
// let through.
static_assert(!std::is_constructible_v<PixelPoint, TwipsPoint> &&
              !std::is_constructible_v<TwipsPoint, PixelPoint>);
static_assert(!std::is_constructible_v<TwipsRect, QRect> &&
              !std::is_convertible_v<QRect, TwipsRect>);
static_assert(!std::is_convertible_v<QPoint, TwipsPoint> &&
              !std::is_convertible_v<QPoint, PixelPoint>);
template <typename Point>
concept FromBareBraces = requires(void (*take)(Point)) {
    // The braces must initialise the parameter implicitly, so a type passes only if two bare
    // floats become a point without its name. Inside a template, the failure makes the concept
    // false instead of stopping the build.
    take({1.0f, 2.0f});
};
static_assert(!FromBareBraces<PixelPoint> && !FromBareBraces<TwipsPoint>);

TEST(Twips, FifteenPerPixelAt96Dpi) {
    ASSERT_DOUBLE_EQ(platform::twipsPerPixelX(), 15.0) << "the offscreen screen is 96 DPI";
    EXPECT_DOUBLE_EQ(platform::twipsPerPixelY(), 15.0);
    struct Case {
        double twips;
        int pixels;
    };
    // 22.4 / 15 is 1.49 and gives 1, 22.5 / 15 is 1.5 and gives 2; -7.5 goes to -1, away from
    // zero.
    const Case cases[] = {{0, 0},     {15, 1},   {1440, 96}, {7, 0},
                          {8, 1},     {7.5, 1},  // half away
                          {-7.5, -1}, {22.4, 1}, {22.5, 2},  {4245, 283}};
    for (const auto& c : cases) EXPECT_EQ(platform::twipsToPixelsX(c.twips), c.pixels) << c.twips;
    EXPECT_DOUBLE_EQ(platform::pixelsToTwipsY(152), 2280);
    // Points and rectangles convert coordinate by coordinate, by the same rule.
    EXPECT_EQ(platform::toTwips(QPoint(6, -2)), TwipsPoint(90, -30));
    EXPECT_EQ(platform::toTwips(QRect(1, 2, 283, 96)), (TwipsRect{15, 30, 4245, 1440}));
    // Each field is rounded by itself: the right edge, 7.5 + 22.5 = 30 twips, lies at pixel 2, yet
    // the result is x 1 with width 2.
    EXPECT_EQ(platform::toPixels(TwipsRect{7.5, 22.4, 22.5, -7.5}), QRect(1, 1, 2, -1));
}

TEST(Twips, ControlGeometryReadsBackTheRoundedValue) {
    // Declared before the child so that it is destroyed after it; a parent going first would
    // delete a child that lives on the stack.
    QWidget parent;
    QWidget child(&parent);
    struct Case {
        TwipsRect set;
        TwipsRect read;
    };
    // In the second case 100 twips are 6.67 pixels, set as 7 and read as 105, while 7.4 becomes 0.
    const Case cases[] = {
        {{120, 240, 4245, 2280}, {120, 240, 4245, 2280}},  // whole pixels stay exact
        {{100, 7.4, 1000, 22.5}, {105, 0, 1005, 30}},
    };
    for (const auto& c : cases) {
        platform::setGeometryTwips(child, c.set);
        EXPECT_EQ(platform::geometryTwips(child), c.read);
        platform::setGeometryTwips(child, c.read);  // setting what was read changes nothing
        EXPECT_EQ(platform::geometryTwips(child), c.read);
    }
    platform::moveTwips(child, 30, 45);
    platform::resizeTwips(child, 300, 450);
    EXPECT_EQ(child.geometry(), QRect(2, 3, 20, 30));
}

TEST(Twips, WindowOuterWidthAndClientHeight) {
    QWidget window;
    platform::setClientSizeTwips(window, 4140, 5460);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_DOUBLE_EQ(platform::scaleHeightTwips(window), 5460);
    EXPECT_DOUBLE_EQ(platform::scaleWidthTwips(window), 4140);
    // Left and right borders together, in pixels, hence the factor 15 below.
    const int frame = window.frameGeometry().width() - window.width();
    EXPECT_DOUBLE_EQ(platform::windowWidthTwips(window), 4140 + 15.0 * frame);

    platform::setWindowWidthTwips(window, 9000);
    deliverPendingEvents();
    EXPECT_DOUBLE_EQ(platform::windowWidthTwips(window), 9000);
    EXPECT_DOUBLE_EQ(platform::scaleWidthTwips(window), 9000 - 15.0 * frame);
    EXPECT_DOUBLE_EQ(platform::scaleHeightTwips(window), 5460) << "height untouched";
    platform::setWindowHeightTwips(window, 6000);
    deliverPendingEvents();
    EXPECT_DOUBLE_EQ(platform::windowHeightTwips(window), 6000);
}

TEST(Twips, OuterSizeSetBeforeTheFirstShowIsKept) {
    QWidget window;
    platform::setWindowWidthTwips(window, 6000);
    platform::setWindowHeightTwips(window, 4500);
    platform::moveWindowTwips(window, 1500, 750);
    EXPECT_DOUBLE_EQ(platform::windowWidthTwips(window), 6000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    deliverPendingEvents();
    const QSize frame = window.frameGeometry().size() - window.size();
    ASSERT_GT(frame.width(), 0) << "the offscreen platform draws a frame";
    EXPECT_DOUBLE_EQ(platform::windowWidthTwips(window), 6000);
    EXPECT_DOUBLE_EQ(platform::windowHeightTwips(window), 4500);
    // The 400 outer pixels include the frame, so the client area gets what the frame leaves.
    EXPECT_DOUBLE_EQ(platform::scaleWidthTwips(window), 6000 - 15.0 * frame.width());
    EXPECT_DOUBLE_EQ(platform::windowLeftTwips(window), 1500) << "the frame's place";
    EXPECT_DOUBLE_EQ(platform::windowTopTwips(window), 750);
    // Later sizes are the user's: a resize after the show is not undone.
    window.resize(500, 300);
    // Gives a late correction of the outer size its chance to run before the check.
    deliverPendingEvents();
    EXPECT_EQ(window.size(), QSize(500, 300));
}

// A window whose frame stays unknown after the show (no window manager, or a frameless one)
// keeps a size given to it later: the outer size asked for before the show is not put back
// over it at the next resize.
TEST(Twips, ASizeGivenAfterTheShowStandsWhileTheFrameIsUnknown) {
    QWidget window(nullptr, Qt::FramelessWindowHint);
    platform::setWindowWidthTwips(window, 6000);
    platform::setWindowHeightTwips(window, 4500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(window.frameGeometry().size(), window.size()) << "no frame";
    // Without a frame the outer 6000 by 4500 twips are the client size: 400 by 300 pixels.
    EXPECT_EQ(window.size(), QSize(400, 300));
    window.resize(500, 450);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.size(), QSize(500, 450));
    // Follows the new size, 500 * 15 and 450 * 15, not the 6000 and 4500 asked for earlier.
    EXPECT_DOUBLE_EQ(platform::windowWidthTwips(window), 7500);
    EXPECT_DOUBLE_EQ(platform::windowHeightTwips(window), 6750);
}

}  // namespace
