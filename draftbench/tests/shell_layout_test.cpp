// The main window's layout, splitter, settings and the two dialogs' behaviour.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "automation/registry.h"
#include "draftbench/shell/frmabout.h"
#include "draftbench/shell/frmmain.h"
#include "draftbench/shell/frmoptions.h"
#include "draftbench/shell/frmsplash.h"
#include "fakeworld.h"
#include "platform/format.h"
#include "platform/locale.h"
#include "platform/messagebox.h"
#include "platform/process.h"
#include "platform/registrylookup.h"
#include "platform/settings.h"
#include "platform/translations.h"
#include "platform/twips.h"
#include "testsupport/placement.h"

namespace draftbench::testing {
namespace {

using platform::geometryTwips;
using platform::PixelPoint;
using platform::TwipsPoint;

// The drawing area's mouse signals and handlers take pixels, the splitter's take twips;
// neither takes the other's points, nor two bare numbers.
template <auto Handler, typename Owner, typename... Position>
constexpr bool kTakes = std::is_invocable_v<decltype(Handler), Owner&, int, int, Position...>;
// is_invocable also accepts implicit conversions. The two negative terms therefore stop the build
// if one point type ever becomes convertible to the other, or if a handler goes back to two
// separate floats.
template <auto Handler, typename Owner>
constexpr bool kTakesOnlyPixels =
    kTakes<Handler, Owner, PixelPoint> && !kTakes<Handler, Owner, TwipsPoint> &&
    !kTakes<Handler, Owner, float, float>;
// The mirror image of the check above. Mixing the units would compile unnoticed with bare numbers
// and put the splitter off by the number of twips in a pixel.
template <auto Handler, typename Owner>
constexpr bool kTakesOnlyTwips =
    kTakes<Handler, Owner, TwipsPoint> && !kTakes<Handler, Owner, PixelPoint> &&
    !kTakes<Handler, Owner, float, float>;
// These are checked at compile time, so a wrong signature shows up as a build error and not as a
// failing test. The signals can be tested like handlers because Qt declares them as member
// functions.
static_assert(kTakesOnlyPixels<&platform::PictureBox::mouseDown, platform::PictureBox> &&
              kTakesOnlyPixels<&platform::PictureBox::mouseMove, platform::PictureBox> &&
              kTakesOnlyPixels<&platform::PictureBox::mouseUp, platform::PictureBox>);
static_assert(kTakesOnlyPixels<&MainRoutines::picBox_MouseDown, MainRoutines> &&
              kTakesOnlyPixels<&MainRoutines::picBox_MouseMove, MainRoutines>);
static_assert(kTakesOnlyTwips<&frmMain::imgSplitter_MouseDown, frmMain> &&
              kTakesOnlyTwips<&frmMain::imgSplitter_MouseMove, frmMain> &&
              kTakesOnlyTwips<&frmMain::imgSplitter_MouseUp, frmMain>);

// A value in twips as a widget can hold it (whole pixels).
double onPixels(double twips) {
    // At 15 twips a pixel 1500 is 100 pixels and comes back unchanged, while 6500 is 433 1/3
    // pixels and cannot. Expected values that may fall between pixels go through here before they
    // are compared.
    return platform::pixelsToTwipsX(platform::twipsToPixelsX(twips));
}

// Removes the four stored window values. They outlive a form and would otherwise carry one test's
// geometry into the next.
void clearSettings() {
    for (const char* key : {"MainLeft", "MainTop", "MainWidth", "MainHeight"})
        platform::deleteSetting("Draftbench", "Settings", key);
}

struct LayoutFixture : ::testing::Test {
    FakeWorld world;
    EngineModule engine{world.factory()};
    platform::MessageCapture boxes;
    // The settings are cleared before any form exists, because frmMain reads them while it is
    // being constructed. Each test builds its own form on the shared engine.
    void SetUp() override {
        clearSettings();
        engine.StartEngine();
    }
};

// windowWidth and x go in, in twips; expectedX is the splitter position after clamping, which
// SizeControls also writes back into its argument.
struct SizeCase {
    double windowWidth;
    float x;
    double expectedX;
};

// The splitter keeps 1500 twips on either side: 900 rises to 1500, 5000 in a 6000 window falls to
// 6000 - 1500 = 4500, and 7600 in a 9000 window falls to 7500. At 3000 both limits are 1500, so
// one position remains.
TEST_F(LayoutFixture, SizeControlsClampsWritesBackAndPlacesThePanes) {
    frmMain form(engine);
    form.show();
    const SizeCase cases[] = {
        {6000, 2010, 2010},  // inside both bounds
        {6000, 900, 1500},   // palette minimum
        {6000, 5000, 4500},  // minimum left to the right of the splitter
        {3000, 100, 1500},   // both bounds meet at the smallest window
        {9000, 7600, 7500},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.windowWidth);
        SCOPED_TRACE(c.x);
        platform::setWindowWidthTwips(form, c.windowWidth);
        // Lets the window's own resize handling finish first, so that it cannot lay the panes out
        // again after the call under test.
        QCoreApplication::processEvents();
        // A copy, because SizeControls takes its argument by reference and overwrites it with the
        // clamped position.
        float x = c.x;
        form.SizeControls(x);
        EXPECT_EQ(x, c.expectedX);
        const double width = platform::windowWidthTwips(form);
        const auto tree = geometryTwips(*form.tvTreeView);
        const auto area = geometryTwips(*form.picBox);
        EXPECT_EQ(tree.width, onPixels(c.expectedX));
        EXPECT_EQ(geometryTwips(*form.imgSplitter).left, onPixels(c.expectedX));
        // The drawing area starts 40 twips right of the splitter position, and its width is the
        // window's less the tree's and 140. For x = 2010 in a 6000 window that means 2050 and 6000
        // - 2150 = 3850, before rounding to pixels.
        EXPECT_EQ(area.left, onPixels(c.expectedX + 40));
        EXPECT_EQ(area.width, onPixels(width - (tree.width + 140)));
        EXPECT_EQ(geometryTwips(*form.lblTitle[2]).left, onPixels(area.left + 20));
        EXPECT_EQ(geometryTwips(*form.lblTitle[2]).width, onPixels(area.width - 40));
        EXPECT_EQ(geometryTwips(*form.lblTitle[3]).width, tree.width);
        // 420 is the toolbar's share and 300 the title row's. The tree height further down also
        // gives up 270 for the status bar.
        EXPECT_EQ(tree.top, 420 + 300);
        EXPECT_EQ(area.top, tree.top);
        EXPECT_EQ(area.height, tree.height);
        const double scaleHeight = platform::scaleHeightTwips(*form.client);
        EXPECT_EQ(tree.height, onPixels(scaleHeight - (420 + 300) - 270));
        EXPECT_EQ(geometryTwips(*form.cmSpaceMode).left, onPixels(area.left + 2));
        EXPECT_EQ(geometryTwips(*form.imgSplitter).height, tree.height);
    }
}

// Hiding a bar only hides it; the panes keep their places until SizeControls runs again. Then the
// top drops from 720 to 300 and the height no longer gives up the 270 of the status bar.
TEST_F(LayoutFixture, HiddenToolbarAndStatusBarCountAtTheNextLayoutOnly) {
    frmMain form(engine);
    form.show();
    QCoreApplication::processEvents();
    const double before = geometryTwips(*form.tvTreeView).top;
    form.mnuViewToolbar_Click();
    form.mnuViewStatusBar_Click();
    EXPECT_FALSE(form.mnuViewToolbar->isChecked());
    EXPECT_TRUE(form.tbToolBar->isHidden());
    EXPECT_TRUE(form.sbStatusBar->isHidden());
    EXPECT_EQ(geometryTwips(*form.tvTreeView).top, before);  // no re-layout yet
    float x = 2010;
    form.SizeControls(x);
    EXPECT_EQ(geometryTwips(*form.tvTreeView).top, 300);
    EXPECT_EQ(geometryTwips(*form.tvTreeView).height,
              onPixels(platform::scaleHeightTwips(*form.client) - 300));
    form.mnuViewToolbar_Click();
    EXPECT_TRUE(form.mnuViewToolbar->isChecked());
    EXPECT_FALSE(form.tbToolBar->isHidden());
}

// Three languages are tried because the panel texts and number formats differ in length. The
// panels are numbered from 1 to 6, and panel 1 holds the prompt, which is shortened last.
TEST_F(LayoutFixture, StatusPanelsShareTheBarAndThePromptGivesWayLast) {
    const QChar ellipsis(0x2026);
    for (const QLocale& language :
         {QLocale(QLocale::English, QLocale::UnitedStates),
          QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France)}) {
        SCOPED_TRACE(language.name().toStdString());
        platform::installTranslations(language);
        platform::setUserLocale(language);
        frmMain form(engine);
        form.show();
        QCoreApplication::processEvents();
        auto& p = form.sbPanels;
        form.setPanelText(1, "Define the start point of the line");
        form.setPanelText(2, "X = -123.456");
        form.setPanelText(3, "Y = 6.90952380952381");
        QCoreApplication::processEvents();

        // At the default width: side by side inside the bar, each text cut within its own
        // panel, and the prompt whole.
        const int barWidth = form.sbStatusBar->width();
        for (int i = 1; i <= 6; ++i) {
            SCOPED_TRACE(i);
            const QRect g(p[i]->mapTo(form.sbStatusBar, QPoint(0, 0)), p[i]->size());
            EXPECT_GE(g.left(), 0);
            EXPECT_LE(g.right(), barWidth - 1);
            if (i > 1) {
                // The previous panel's width mapped into the bar is the first pixel beyond it, so
                // this condition allows panels to touch but not to overlap.
                EXPECT_GT(g.left(),
                          p[i - 1]->mapTo(form.sbStatusBar, QPoint(p[i - 1]->width(), 0)).x() - 1);
            }
            // Measures the text as shown, with any ellipsis, against the room inside the frame.
            // The tooltip keeps the full text, so a shortened panel can still be read.
            EXPECT_LE(p[i]->fontMetrics().horizontalAdvance(p[i]->shownText()),
                      p[i]->contentsRect().width());
            EXPECT_EQ(p[i]->toolTip(), p[i]->text());
        }
        EXPECT_EQ(p[1]->shownText(), p[1]->text());
        // What gives way shows a letter and the ellipsis at least.
        for (int i = 2; i <= 6; ++i) {
            const QString shown = p[i]->shownText();
            if (shown != p[i]->text()) {
                // At least two characters means one letter before the ellipsis; an ellipsis alone
                // would tell the user nothing.
                EXPECT_TRUE(shown.endsWith(ellipsis) && shown.size() >= 2)
                    << i << " " << shown.toStdString();
            }
        }

        // A wider window: every text whole.
        platform::setWindowWidthTwips(
            form,
            platform::pixelsToTwipsX(QGuiApplication::primaryScreen()->availableSize().width()));
        QCoreApplication::processEvents();
        for (int i = 1; i <= 6; ++i) EXPECT_EQ(p[i]->shownText(), p[i]->text()) << i;
        // The narrowest window: the prompt too gives way, to its first letter and the ellipsis.
        platform::setWindowWidthTwips(form, 3000);
        QCoreApplication::processEvents();
        EXPECT_TRUE(p[1]->shownText().startsWith(u'D')) << p[1]->shownText().toStdString();
    }
    // Translations and locale belong to the whole process, so they are put back for the tests that
    // follow. The checks above are EXPECTs, which do not leave the function, so these lines are
    // reached even after a failed one.
    platform::installTranslations(QLocale(QLocale::English));
    platform::setUserLocale(QLocale::system());
}

// The window corrects itself in its resize handling, so the events have to run before the width of
// 3000 can be read.
TEST_F(LayoutFixture, ResizeKeepsTheMinimumWidth) {
    frmMain form(engine);
    form.show();
    platform::setWindowWidthTwips(form, 1500);
    QCoreApplication::processEvents();
    EXPECT_EQ(platform::windowWidthTwips(form), 3000);
}

// During a drag only the bar moves, held 500 twips from each side; the panes follow on release,
// where SizeControls applies its wider limit of 1500. So a bar dropped at 500 gives a tree of
// 1500, and one at 5500 gives 4500.
TEST_F(LayoutFixture, SplitterDragMovesOnlyTheBarUntilRelease) {
    frmMain form(engine);
    form.show();
    platform::setWindowWidthTwips(form, 6000);
    QCoreApplication::processEvents();
    const double gripLeft = geometryTwips(*form.imgSplitter).left;
    const double treeWidth = geometryTwips(*form.tvTreeView).width;
    form.imgSplitter_MouseDown(1, 0, TwipsPoint(0, 0));
    EXPECT_TRUE(form.SplitterMoving);
    EXPECT_FALSE(form.picSplitter->isHidden());
    EXPECT_EQ(geometryTwips(*form.picSplitter).width, onPixels(75));
    // Mouse positions count from the grip's left edge, so this aims at gripLeft - gripLeft - 300 =
    // -300, beyond the window's edge. The bar stops at 500 and the tree keeps its width.
    form.imgSplitter_MouseMove(1, 0,
                               TwipsPoint(float(-gripLeft - 300), 0));  // far left: the margin
    EXPECT_EQ(geometryTwips(*form.picSplitter).left, onPixels(500));
    EXPECT_EQ(geometryTwips(*form.tvTreeView).width, treeWidth);
    form.imgSplitter_MouseUp(1, 0, TwipsPoint(0, 0));
    EXPECT_FALSE(form.SplitterMoving);
    EXPECT_TRUE(form.picSplitter->isHidden());
    EXPECT_EQ(geometryTwips(*form.tvTreeView).width, 1500);

    form.imgSplitter_MouseMove(1, 0, TwipsPoint(100, 0));  // not dragging: nothing moves
    form.imgSplitter_MouseDown(1, 0, TwipsPoint(0, 0));
    form.imgSplitter_MouseMove(1, 0, TwipsPoint(10000, 0));
    EXPECT_EQ(geometryTwips(*form.picSplitter).left, onPixels(6000 - 500));
    form.imgSplitter_MouseUp(1, 0, TwipsPoint(0, 0));
    EXPECT_EQ(geometryTwips(*form.tvTreeView).width, 6000 - 1500);
}

// Sends real mouse events through the widget, so the conversion from pixels to twips is tested and
// not just the handlers.
TEST_F(LayoutFixture, TheSplitterGripTurnsTheMousePixelsIntoTwips) {
    frmMain form(engine);
    form.show();
    platform::setWindowWidthTwips(form, 6000);
    QCoreApplication::processEvents();
    const double gripLeft = geometryTwips(*form.imgSplitter).left;
    const QPoint press(2, 10);
    // The press offset of 2 pixels is not subtracted later: the bar goes to the pointer itself, 2
    // + 20 = 22 pixels right of the old edge.
    QTest::mousePress(form.imgSplitter, Qt::LeftButton, {}, press);
    ASSERT_TRUE(form.SplitterMoving);
    QTest::mouseMove(form.imgSplitter, press + QPoint(20, 0));
    // 22 pixels right of the grip's edge are 330 twips at 15 twips per pixel.
    EXPECT_EQ(geometryTwips(*form.picSplitter).left, gripLeft + 22 * platform::twipsPerPixelX());
    QTest::mouseRelease(form.imgSplitter, Qt::LeftButton, {}, press + QPoint(20, 0));
    EXPECT_FALSE(form.SplitterMoving);
    EXPECT_EQ(geometryTwips(*form.tvTreeView).width, gripLeft + 22 * platform::twipsPerPixelX());
}

// The blocks destroy each form before the next one loads, as between two runs of the program. 7200
// and 5400 are 480 and 360 whole pixels, so they come back unchanged.
TEST_F(LayoutFixture, SettingsDefaultsRoundTripAndMinimisedClose) {
    {
        frmMain form(engine);
        EXPECT_EQ(platform::windowWidthTwips(form), onPixels(6500));
        EXPECT_EQ(platform::windowHeightTwips(form), onPixels(6500));
        EXPECT_EQ(platform::getSetting("Draftbench", "Settings", "MainWidth"),
                  "");  // nothing written at load
        form.show();
        platform::setWindowWidthTwips(form, 7200);
        platform::setWindowHeightTwips(form, 5400);
        QCoreApplication::processEvents();
        form.close();
    }
    EXPECT_EQ(platform::getSetting("Draftbench", "Settings", "MainWidth"), "7200");
    EXPECT_EQ(platform::getSetting("Draftbench", "Settings", "MainHeight"), "5400");
    {
        frmMain form(engine);
        EXPECT_EQ(platform::windowWidthTwips(form), 7200);
        EXPECT_EQ(platform::windowHeightTwips(form), 5400);
        form.show();
        platform::setWindowWidthTwips(form, 4500);
        // A minimised window saves nothing on close, so the 4500 set just before is dropped and
        // 7200 stays stored.
        form.setWindowState(Qt::WindowMinimized);
        form.close();
    }
    EXPECT_EQ(platform::getSetting("Draftbench", "Settings", "MainWidth"), "7200");
}

// Returns the four stored texts in the order left, top, width, height. Comparing texts and not
// numbers also catches a value that was rewritten in another form.
QStringList storedGeometry() {
    QStringList out;
    for (const char* key : {"MainLeft", "MainTop", "MainWidth", "MainHeight"})
        out << platform::getSetting("Draftbench", "Settings", key);
    return out;
}

// A value the user did not change is saved as it was loaded, not as the pixels hold it. Otherwise
// 6500 would be written back as 6495, although nobody had moved the window.
TEST_F(LayoutFixture, AnUnchangedWindowSavesWhatItLoaded) {
    {  // first run: the defaults, none of which lies on a whole pixel at 15 twips a pixel
        frmMain form(engine);
        form.show();
        QCoreApplication::processEvents();
        form.close();
    }
    EXPECT_EQ(storedGeometry(), (QStringList{"1000", "1000", "6500", "6500"}));
    for (auto [key, value] : {std::pair{"MainLeft", "1234"},
                              {"MainTop", "777.5"},
                              {"MainWidth", "5003"},
                              {"MainHeight", "4001"}})
        platform::saveSetting("Draftbench", "Settings", key, value);
    // The second run would reveal a drift that a single load and save might hide.
    for (int run = 0; run < 2; ++run) {
        frmMain form(engine);
        form.show();
        QCoreApplication::processEvents();
        form.close();
        EXPECT_EQ(storedGeometry(), (QStringList{"1234", "777.5", "5003", "4001"}));
    }
    {  // moved and resized: what the window stands on
        frmMain form(engine);
        form.show();
        QCoreApplication::processEvents();
        platform::moveWindowTwips(form, 1500, 1234);
        // Adds one whole pixel, so the width really changes and is saved from the window. Each
        // value is judged on its own: the height was not touched and keeps its loaded 4001 next to
        // three new values.
        platform::setWindowWidthTwips(form, 5003 + 15);
        QCoreApplication::processEvents();
        form.close();
    }
    EXPECT_EQ(storedGeometry(), (QStringList{"1500", QString::number(onPixels(1234)),
                                             QString::number(onPixels(5018)), "4001"}));
}

// Only the damaged value falls back. 4800 is 320 whole pixels, so it needs no rounding in the
// comparison.
TEST_F(LayoutFixture, ANonNumericStoredValueFallsBackToItsDefault) {
    platform::saveSetting("Draftbench", "Settings", "MainWidth", "wide");
    platform::saveSetting("Draftbench", "Settings", "MainHeight", "4800");
    frmMain form(engine);
    EXPECT_EQ(platform::windowWidthTwips(form), onPixels(6500));
    EXPECT_EQ(platform::windowHeightTwips(form), 4800);
}

// The four values are texts, since that is how they are stored, and they include some that are not
// numbers.
struct StoredGeometryCase {
    const char* name;
    const char* left;
    const char* top;
    const char* width;
    const char* height;
    platform::TwipsRect expected;  // before being kept on the screen
};

// The window's outer rectangle on the screen, in pixels.
QRect outerPixels(const frmMain& form) {
    // Goes through the same twips-to-pixels conversion as the expected places, so the result can
    // be compared with Qt's screen rectangles.
    return platform::toPixels({platform::windowLeftTwips(form), platform::windowTopTwips(form),
                               platform::windowWidthTwips(form),
                               platform::windowHeightTwips(form)});
}

// A stored number has to be finite, within single precision and, for a size, above zero; otherwise
// its default is used: 1000 for the corner, 6500 for the size. For example, 1e39 exceeds the
// largest float, about 3.4e38, and a width of 0 reads as 6500.
TEST_F(LayoutFixture, AStoredValueThatIsNoSoundNumberReadsAsItsDefault) {
    const StoredGeometryCase cases[] = {
        {"damaged file", "1e30", "-99999999", "abc", "", {1000, 1000, 6500, 6500}},
        {"sizes not positive", "1200", "900", "0", "-500", {1200, 900, 6500, 6500}},
        {"beyond single precision", "1e39", "nan", "1e39", "inf", {1000, 1000, 6500, 6500}},
        {"sound values", "1500", "1200", "4500", "3000", {1500, 1200, 4500, 3000}},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const StoredGeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::saveSetting("Draftbench", "Settings", "MainLeft", c.left);
        platform::saveSetting("Draftbench", "Settings", "MainTop", c.top);
        platform::saveSetting("Draftbench", "Settings", "MainWidth", c.width);
        platform::saveSetting("Draftbench", "Settings", "MainHeight", c.height);
        frmMain form(engine);
        form.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(platform::windowWidthTwips(form), onPixels(c.expected.width));
        EXPECT_EQ(platform::windowHeightTwips(form), onPixels(c.expected.height));
        const QRect outer = outerPixels(form);
        EXPECT_TRUE(screen.contains(outer)) << outer.x() << "," << outer.y();
        // For the damaged row only the size and the place on the screen are checked, not the exact
        // corner. The other rows need room for their corner to be kept: 1200 + 6500 = 7700 twips
        // is about 514 pixels.
        if (std::string_view(c.name) != "damaged file") {
            EXPECT_EQ(platform::windowLeftTwips(form), onPixels(c.expected.left));
            EXPECT_EQ(platform::windowTopTwips(form), onPixels(c.expected.top));
        }
        form.setWindowState(Qt::WindowMinimized);  // nothing saved: the next case's values stay
        form.close();
        // Confirms that closing while minimised left the stored text alone, unsound values
        // included.
        EXPECT_EQ(platform::getSetting("Draftbench", "Settings", "MainLeft"), c.left);
    }
}

// The size is limited to the screen first and the corner then moved just far enough: a window
// beyond the right edge ends at right - 4500, and one three times too large fills the screen from
// its corner.
TEST_F(LayoutFixture, ARestoredWindowIsKeptOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const double screenWidth = platform::pixelsToTwipsX(screen.width());
    const double screenHeight = platform::pixelsToTwipsY(screen.height());
    // Adds the width to x because QRect::right() gives the last pixel inside, one less than the
    // edge needed here.
    const double right = platform::pixelsToTwipsX(screen.x() + screen.width());
    const double bottom = platform::pixelsToTwipsY(screen.y() + screen.height());
    struct Case {
        const char* name;
        platform::TwipsRect stored;
        platform::TwipsRect expected;
    };
    const Case cases[] = {
        {"off the right and bottom",
         {right + 20000, bottom + 20000, 4500, 3000},
         {right - 4500, bottom - 3000, 4500, 3000}},
        {"off the left and top",
         {-90000, -90000, 4500, 3000},
         {platform::pixelsToTwipsX(screen.x()), platform::pixelsToTwipsY(screen.y()), 4500, 3000}},
        {"larger than the screen",
         {1000, 1000, screenWidth * 3, screenHeight * 3},
         {platform::pixelsToTwipsX(screen.x()), platform::pixelsToTwipsY(screen.y()), screenWidth,
          screenHeight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::TwipsRect& s = c.stored;
        for (auto [key, value] : {std::pair{"MainLeft", s.left},
                                  {"MainTop", s.top},
                                  {"MainWidth", s.width},
                                  {"MainHeight", s.height}})
            platform::saveSetting("Draftbench", "Settings", key, platform::numberText(value));
        frmMain form(engine);
        // Nothing is written at load, even when the window had to be moved.
        EXPECT_EQ(platform::getSetting("Draftbench", "Settings", "MainLeft"),
                  platform::numberText(s.left));
        form.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(platform::windowLeftTwips(form), onPixels(c.expected.left));
        EXPECT_EQ(platform::windowTopTwips(form), onPixels(c.expected.top));
        EXPECT_EQ(platform::windowWidthTwips(form), onPixels(c.expected.width));
        EXPECT_EQ(platform::windowHeightTwips(form), onPixels(c.expected.height));
        EXPECT_TRUE(screen.contains(outerPixels(form)));
    }
}

// The options dialog has the form as parent and the about window has none, and the latter is never
// shown. Closing the form must find both through the list of loaded forms, not through Qt's parent
// links or visibility.
TEST_F(LayoutFixture, UnloadClosesTheOtherWindowsButNotTheEngine) {
    auto form = std::make_unique<frmMain>(engine);
    auto* options = new frmOptions(form.get());
    auto* about = new frmAbout;
    options->show();
    ASSERT_EQ(Forms::loaded().size(), 3u);
    // The windows delete themselves, so plain pointers would dangle after the close. A QPointer
    // turns null when its object is destroyed, which makes the deletion visible.
    QPointer<frmOptions> optionsAlive(options);
    QPointer<frmAbout> aboutAlive(about);
    world.clearLog();
    form->close();
    // Deferred deletes wait for the event loop, which is not running here, so they are delivered
    // by hand. The form itself belongs to the unique_ptr and remains listed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(optionsAlive.isNull());
    EXPECT_TRUE(aboutAlive.isNull());
    EXPECT_EQ(Forms::loaded(), std::vector<QWidget*>{form.get()});
    EXPECT_TRUE(world.lines().empty());  // closing the window does not stop the engine
    EXPECT_TRUE(engine.EngineApp);
}

// Unlike the menu's New, the toolbar button shows no message. The first case fails before a view
// exists; the second fails at the last step, after the view is bound and the space button is set.
TEST_F(LayoutFixture, ToolbarNewDropsAHostFailureAndSkipsTheRestOfTheCommand) {
    // What ran before the failure stays done; nothing after it runs; nothing is shown.
    struct Case {
        const char* failing;
        std::function<void()> fail;
        bool viewBound;
        QString spaceCaption;
    };
    const Case cases[] = {
        {"Drawings.Add", [&] { world.drawings->fail("Add", "no room for a drawing"); }, false, "M"},
        {"Drawing.Title", [&] { world.drawing->fail("Title", "no title"); }, true, "P"},
    };
    // The button reads "M" on a fresh form, so "P" proves that the step before the failing title
    // did run.
    world.tileMode->property("Value", Variant(std::int16_t(0)));  // paper space: "P"
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        c.fail();
        frmMain form(engine);
        form.tbButtons["New"]->trigger();
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_EQ(bool(engine.CurrentView), c.viewBound);
        EXPECT_EQ(form.cmSpaceMode->text(), c.spaceCaption);
        EXPECT_EQ(form.windowTitle(), "Draftbench");  // the caption comes last, and is skipped
        // The engine outlives the form of each pass. Emptying its references makes the next case
        // start without a drawing, and healing both calls leaves just the case's own failure
        // active.
        engine.CurrentView = {};
        engine.CurrentDrawing = {};
        world.drawings->heal("Add");
        world.drawing->heal("Title");
    }
}

// Constructing the form is enough to reset the state. Here -1 marks the last mouse position as not
// yet known, since 0 would be a real pixel.
TEST_F(LayoutFixture, LoadResetsTheInteractionState) {
    frmMain form(engine);
    const InteractionState& s = form.routines().state();
    EXPECT_FALSE(s.LineToolOn || s.SelectToolOn || s.FirstPointSet || s.SnapToVertexOn ||
                 s.SpaceSwitching);
    EXPECT_EQ(s.LastMouseX, -1);
    EXPECT_EQ(s.LastMouseY, -1);
    EXPECT_EQ(s.LinesAdded, 0);
    EXPECT_EQ(s.SavedSnapMode, 3);  // what the engine reported
    EXPECT_FALSE(form.mnuToolsSnapVertex->isChecked());
}

TEST_F(LayoutFixture, WithoutAnEngineTheDocumentCommandsAreOff) {
    // The factory throws, so StartEngine reports the failure in a box and leaves the module
    // without an engine. The form must still load, with New and Open disabled in the menu and New
    // on the toolbar.
    EngineModule none([]() -> automation::ObjectRef { throw automation::Error(429, "no engine"); });
    none.StartEngine();
    frmMain form(none);
    EXPECT_FALSE(form.mnuFileNew->isEnabled());
    EXPECT_FALSE(form.mnuFileOpen->isEnabled());
    EXPECT_FALSE(form.tbButtons["New"]->isEnabled());
    EXPECT_EQ(form.routines().state().SavedSnapMode, 0);
    form.mnuFileExit_Click();  // stops nothing and reports only the start-up failure
    EXPECT_EQ(boxes.texts(), std::vector<QString>{"no engine"});
}

// ---- Options -------------------------------------------------------------------------------

int shownPage(const frmOptions& options) {
    int shown = -1;
    for (int i = 0; i < 4; ++i) {
        const auto page = geometryTwips(*options.picOptions[i]);
        if (page.left == onPixels(210)) {
            EXPECT_EQ(shown, -1) << "two pages shown";
            EXPECT_TRUE(options.picOptions[i]->isEnabled());
            shown = i;
        } else {
            EXPECT_EQ(page.left, onPixels(-20000));
            EXPECT_FALSE(options.picOptions[i]->isEnabled());
        }
    }
    return shown;
}

// The steps build on one another, so each expected page depends on the row before it. Going
// forward from page 3 wraps to 0 and going back from 0 wraps to 3. Qt reports Shift+Tab as
// Key_Backtab, hence the second key.
TEST(Options, CtrlTabCyclesThroughThePagesBothWays) {
    platform::MessageCapture boxes;
    frmOptions options;
    options.show();
    EXPECT_EQ(shownPage(options), 0);
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
    };
    const Step steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Tab, Qt::ControlModifier | Qt::AltModifier, 2},  // Alt is not looked at
        {Qt::Key_Tab, Qt::ControlModifier, 3},
        {Qt::Key_Tab, Qt::ControlModifier, 0},  // from the last tab to the first
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 3},  // and back round
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {Qt::Key_Tab, Qt::NoModifier, 2},  // plain Tab and Shift+Tab leave the tab alone
        {Qt::Key_Backtab, Qt::ShiftModifier, 2},
        {Qt::Key_A, Qt::ControlModifier, 2},
    };
    for (const Step& s : steps) {
        // The key goes to a button and not to the dialog, so the test also shows that the dialog
        // sees Ctrl+Tab while a child has the focus.
        QTest::keyClick(options.cmdApply, s.key, s.modifiers);
        EXPECT_EQ(options.tbsOptions->currentIndex(), s.page);
        EXPECT_EQ(shownPage(options), s.page);
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(Options, ApplyStaysOpenOkAndCancelClose) {
    platform::MessageCapture boxes;
    frmOptions options;
    options.show();
    options.cmdApply->click();
    EXPECT_TRUE(options.isVisible());
    options.cmdOK->click();
    EXPECT_FALSE(options.isVisible());
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "Apply Code goes here to set options w/o closing dialog!");
    EXPECT_EQ(boxes.boxes()[1].text, "Code goes here to set options and close dialog!");
    EXPECT_EQ(boxes.boxes()[1].caption, "Draftbench");
    options.show();
    // Escape closes the dialog without running the OK code, so the number of boxes stays at 2.
    QTest::keyClick(&options, Qt::Key_Escape);
    EXPECT_FALSE(options.isVisible());
    EXPECT_EQ(boxes.boxes().size(), 2u);
}

// ---- About and System Info -----------------------------------------------------------------

struct SysInfoCase {
    const char* name;
    bool firstKey;
    bool secondKey;
    bool programInFolder;
    bool starts;
};

// The first key names the program itself, while the second names only a folder, to which
// MSINFO32.EXE is added. The folder counts only if that file exists there; otherwise the click
// ends in the message.
TEST(About, SystemInfoLooksUpEitherKey) {
    const SysInfoCase cases[] = {
        {"neither", false, false, false, false},
        {"first", true, false, false, true},
        {"second with the program", false, true, true, true},
        {"second without the program", false, true, false, false},
    };
    for (const SysInfoCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case means a new registry file, so keys written for one case
        // cannot be found by the next. setenv copies the text, so the string need not outlive the
        // call.
        QTemporaryDir dir;
        const std::string registry = dir.filePath("system.reg").toStdString();
        setenv("QX_REGISTRY_SYSTEM", registry.c_str(), 1);
        using automation::registry::Root;
        using automation::registry::Value;
        const QString tool = dir.filePath("msinfo");
        // The file named here is not created, yet a start is expected: the path from the first key
        // is used without looking for the file.
        if (c.firstKey)
            automation::registry::write(Root::LocalMachine,
                                        "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH",
                                        Value::text(tool.toStdString()));
        if (c.secondKey)
            automation::registry::write(Root::LocalMachine,
                                        "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO",
                                        Value::text(dir.path().toStdString()));
        // Opening for writing is enough to create the file; its content plays no part.
        if (c.programInFolder) {
            QFile f(dir.filePath("MSINFO32.EXE"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        platform::MessageCapture boxes;
        platform::ProcessCapture starts;
        frmAbout about;
        about.cmdSysInfo->click();
        if (c.starts) {
            ASSERT_EQ(starts.starts().size(), 1u);
            EXPECT_EQ(starts.starts()[0].program, c.firstKey ? tool : dir.filePath("MSINFO32.EXE"));
            EXPECT_TRUE(boxes.boxes().empty());
        } else {
            EXPECT_TRUE(starts.starts().empty());
            EXPECT_EQ(boxes.texts(),
                      std::vector<QString>{"System Information Is Unavailable At This Time"});
        }
        // A failed lookup returns false and also empties the output, so a caller cannot mistake an
        // old value for the one it asked for.
        QString value = "kept";
        EXPECT_EQ(
            about.GetKeyValue(platform::kHkeyLocalMachine, "SOFTWARE\\Nowhere", "PATH", value),
            false);
        EXPECT_EQ(value, "");
    }
    unsetenv("QX_REGISTRY_SYSTEM");
}

// Here the key is found, so the lookup succeeds and the error comes from the start itself.
// StartSysInfo has to catch it and show the same message as for a missing key.
TEST(About, AFailingStartShowsTheSameMessage) {
    QTemporaryDir dir;
    setenv("QX_REGISTRY_SYSTEM", dir.filePath("system.reg").toStdString().c_str(), 1);
    automation::registry::write(automation::registry::Root::LocalMachine,
                                "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH",
                                automation::registry::Value::text("/nonexistent/msinfo"));
    platform::MessageCapture boxes;
    platform::ProcessCapture starts;
    starts.failWith(automation::Error(53, "File not found"));
    frmAbout about;
    about.StartSysInfo();
    EXPECT_EQ(boxes.texts(),
              std::vector<QString>{"System Information Is Unavailable At This Time"});
    unsetenv("QX_REGISTRY_SYSTEM");
}

// ---- Designed places ------------------------------------------------------------------------

// The splash, Options and About windows and the main window's fixed controls, at their
// designed sizes and places (labels that size to their text keep their designed corner).
TEST_F(LayoutFixture, EveryWindowsControlsStandAtTheirDesignedPlaces) {
    using testsupport::DesignedPlace;
    // For labels that size to their text: only the corner is compared with the design, since the
    // text's size depends on the fonts present. The size must instead equal the label's own size
    // hint.
    auto cornerOnly = [](const QWidget& control, double left, double top) {
        SCOPED_TRACE(control.objectName().toStdString());
        EXPECT_EQ(control.pos(), platform::toPixels({left, top, 0, 0}).topLeft());
        EXPECT_EQ(control.size(), control.sizeHint());
    };
    {
        SCOPED_TRACE("frmSplash");
        frmSplash w;
        EXPECT_EQ(w.size(), platform::toPixels({0, 0, 7455, 4710}).size());
        const DesignedPlace frame[] = {{w.fraMainFrame, {45, -15, 7380, 4590}}};
        testsupport::expectDesignedPlaces(w, frame);
        // These places count from the frame and not from the window, because the frame is the
        // parent of the controls.
        const DesignedPlace inFrame[] = {
            {w.picLogo, {510, 855, 1815, 2385}},       {w.lblLicenseTo, {270, 300, 6855, 255}},
            {w.lblCopyright, {4710, 3120, 2415, 255}}, {w.lblCompany, {4710, 3330, 2415, 255}},
            {w.lblWarning, {300, 3720, 6855, 195}},
        };
        testsupport::expectDesignedPlaces(*w.fraMainFrame, inFrame);
        cornerOnly(*w.lblCompanyProduct, 2505, 765);
        cornerOnly(*w.lblProductName, 2670, 1200);
        cornerOnly(*w.lblPlatform, 5865, 2400);
        cornerOnly(*w.lblVersion, 6075, 2760);
    }
    {
        SCOPED_TRACE("frmOptions");
        frmOptions w;
        EXPECT_EQ(w.size(), platform::toPixels({0, 0, 6150, 5040}).size());
        // Two of the pages are enough here: page 0 is current and stands at 210, and page 1 is
        // parked at -20000 with the same top and size.
        const DesignedPlace controls[] = {
            {w.tbsOptions, {105, 120, 5895, 4245}},       {w.picOptions[0], {210, 480, 5685, 3780}},
            {w.picOptions[1], {-20000, 480, 5685, 3780}}, {w.cmdOK, {2490, 4455, 1095, 375}},
            {w.cmdCancel, {3720, 4455, 1095, 375}},       {w.cmdApply, {4920, 4455, 1095, 375}},
        };
        testsupport::expectDesignedPlaces(w, controls);
    }
    {
        SCOPED_TRACE("frmAbout");
        frmAbout w;
        EXPECT_EQ(w.size(), platform::toPixels({0, 0, 5865, 3630}).size());
        const DesignedPlace controls[] = {
            {w.picIcon, {240, 240, 540, 540}},         {w.lblTitle, {1050, 240, 4092, 480}},
            {w.lblVersion, {1050, 780, 4092, 225}},    {w.lblDescription, {1050, 1125, 4092, 1170}},
            {w.lblDisclaimer, {255, 2625, 3870, 825}}, {w.cmdOK, {4245, 2625, 1467, 345}},
            {w.cmdSysInfo, {4260, 3075, 1452, 345}},
        };
        testsupport::expectDesignedPlaces(w, controls);
        // The etched separator: gray over white.
        const QImage picture = w.grab().toImage();
        const int x = platform::twipsToPixelsX(3000);
        EXPECT_EQ(picture.pixelColor(x, platform::twipsToPixelsY(2430)), QColor(128, 128, 128));
        EXPECT_EQ(picture.pixelColor(x, platform::twipsToPixelsY(2445)), QColor(Qt::white));
    }
    {
        SCOPED_TRACE("frmMain");
        frmMain form(engine);
        form.show();
        for (QLabel* title : {form.lblTitle[2], form.lblTitle[3]}) {
            EXPECT_EQ(geometryTwips(*title).top, onPixels(12));
            EXPECT_EQ(geometryTwips(*title).height, onPixels(270));
        }
        EXPECT_EQ(geometryTwips(*form.lblTitle[3]).left, 0);
        EXPECT_EQ(form.cmSpaceMode->size(), platform::toPixels({0, 0, 255, 255}).size());
        // The bar is hidden until a drag begins, so the press brings it up for the picture, and
        // the release ends the drag again.
        form.imgSplitter_MouseDown(1, 0, TwipsPoint(0, 0));
        const QImage bar = form.picSplitter->grab().toImage();
        EXPECT_EQ(bar.pixelColor(bar.width() / 2, bar.height() / 2), QColor(128, 128, 128));
        form.imgSplitter_MouseUp(1, 0, TwipsPoint(0, 0));
    }
}

}  // namespace
}  // namespace draftbench::testing
