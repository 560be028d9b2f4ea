// Dayglyph in the real stand-in host: the host creates the engine by its registered name,
// loads the plug-in by "Todaymark.Regen" and calls it by member name. This test reaches the
// host and the plug-in only through automation and the page only through the toolkit.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include "automation/classregistry.h"
#include "hostrefs/objects.h"
#include "platform/locale.h"
#include "platform/windowhelpers.h"

namespace {

using automation::Variant;

// A 32-bit zero, used both as the first index of collections and as the third argument of
// `PageControls`.
constexpr std::int32_t kIndex0 = 0;

// Takes the same `Properties.Item(key).Value(0)` path as the plug-in, but written out here so the
// test does not lean on the plug-in's own helper.
Variant valueOf(const host::Graphic& g, std::u16string_view key) {
    return g.Properties().Item(Variant(key)).get("Value", kIndex0);
}

// Today's date in a style under US English settings, for the days around the call so a test
// running over midnight still passes.
std::vector<std::u16string> todayIn(int style) {
    std::vector<std::u16string> out;
    const QDate today = QDate::currentDate();
    for (const QDate& d : {today.addDays(-1), today, today.addDays(1)}) {
        QString text;
        // Neither month nor day is padded: May 30, 2002 gives 5/30/2002.
        if (style == 0) text = QStringLiteral("%1/%2/%3").arg(d.month()).arg(d.day()).arg(d.year());
        // Only the month is padded to two digits: May 3, 2002 gives 3-05-2002.
        if (style == 2)
            text = QStringLiteral("%1-%2-%3")
                       .arg(d.day())
                       .arg(d.month(), 2, 10, QChar('0'))
                       .arg(d.year());
        out.push_back(text.toStdU16String());
    }
    return out;
}

bool oneOf(const std::u16string& text, const std::vector<std::u16string>& choices) {
    return std::find(choices.begin(), choices.end(), text) != choices.end();
}

// Hidden windows are top-level widgets too, so a null result means the page was freed or never
// made, not merely hidden.
QWidget* pageWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("frmCoordText")) return w;
    return nullptr;
}

// Gives each test its own host application with one empty drawing, under a fixed locale.
class RealHost : public testing::Test {
  protected:
    void SetUp() override {
        // Set before any graphic exists, because the date text is formatted with the user locale
        // at the moment it is rebuilt.
        platform::setUserLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        app = host::Application(automation::Ref(automation::createObject("Quillex.Application")));
        drawing = app.Drawings().Add();
    }
    void TearDown() override {
        // `TearDown` also runs when `SetUp` fails, and then there may be no application to quit.
        if (!app.isNone()) app.Quit();
        platform::setUserLocale(QLocale::system());
    }
    host::Graphic addDateGraphic() {
        // The first argument is left out; the second names the regen method that will own the
        // graphic.
        return drawing.Graphics().Add(Variant::missing(), Variant(u"Todaymark.Regen"));
    }

    host::Application app;
    host::Drawing drawing;
};

TEST_F(RealHost, NewDateGraphicShowsTodayAtItsFirstVertex) {
    const host::Graphic g = addDateGraphic();
    EXPECT_EQ(g.Type(), u"Todaymark.Regen");
    // An ASSERT, since the next check reads vertex 0 and makes no sense without it.
    ASSERT_EQ(g.Vertices().Count(), 1);
    EXPECT_EQ(g.Vertices().Item(kIndex0).X(), 0.0);
    EXPECT_EQ(valueOf(g, u"LimitVertices").toBool(), true);
    // These are the defaults announced by `GetPropertyInfo`: style 0 and height 0.3.
    EXPECT_EQ(valueOf(g, u"CoordType").toI4(), 0);
    EXPECT_EQ(valueOf(g, u"TextHeight"), Variant(0.3));

    ASSERT_EQ(g.Graphics().Count(), 1);
    const host::Graphic text = g.Graphics().Item(kIndex0);
    EXPECT_EQ(text.Type(), u"TEXT");
    EXPECT_TRUE(text.Cosmetic());
    EXPECT_TRUE(oneOf(text.get("Text").toString(), todayIn(0))) << text.get("Text").toUtf8();
    EXPECT_EQ(text.get("TextHeight"), Variant(0.3));
}

// Moves the vertex to (3, 4, 5) and regenerates twice. A single child afterwards shows that each
// rebuild clears the old text before adding its own.
TEST_F(RealHost, RegenerationFollowsTheVertexAndReplacesTheText) {
    const host::Graphic g = addDateGraphic();
    const host::Vertex first = g.Vertices().Item(kIndex0);
    first.setX(3.0);
    first.setY(4.0);
    first.setZ(5.0);
    g.Regenerate();
    g.Regenerate();
    ASSERT_EQ(g.Graphics().Count(), 1);
    const host::Vertex at = g.Graphics().Item(kIndex0).Vertices().Item(kIndex0);
    EXPECT_EQ(at.X(), 3.0);
    EXPECT_EQ(at.Y(), 4.0);
    // The rebuild passes 0.0 as the text's Z, so the vertex's 5.0 is not followed.
    EXPECT_EQ(at.Z(), 0.0);
}

// Walks the page through its contract order of load, show, save and discard. The Regen object made
// here shares the library's one page window, which carries the edits between the calls.
TEST_F(RealHost, PageEditsTheGraphicsProperties) {
    const host::Graphic g = addDateGraphic();
    const automation::Ref regen(automation::createObject("Todaymark.Regen"));
    const Variant method = g.get("RegenMethod");
    EXPECT_EQ(regen.call("PageControls", method, g.asVariant(), kIndex0, false), Variant(true));

    // Set up before `PropertyPages`, which returns only once the window is hidden; the click on OK
    // at the end of the handler does that.
    platform::ModalCapture capture([](QWidget& window) {
        EXPECT_EQ(window.windowTitle(), "Date Format");
        EXPECT_TRUE(window.findChild<QRadioButton*>("CoordType0")->isChecked());
        EXPECT_EQ(window.findChild<QLineEdit*>("TxtHeight")->text(), "0.3");
        // The options are exclusive, so this unchecks CoordType0 and the save finds style 2.
        window.findChild<QRadioButton*>("CoordType2")->setChecked(true);
        window.findChild<QLineEdit*>("TxtHeight")->setText("1.5");
        window.findChild<QPushButton*>("cmdOK")->click();
    });
    // True means the showing was not canceled.
    EXPECT_EQ(regen.call("PropertyPages", method, Variant::missing()), Variant(true));
    // Saving converts the edited text "1.5" to a number before storing it.
    EXPECT_EQ(regen.call("PageControls", method, g.asVariant(), kIndex0, true), Variant(true));
    EXPECT_EQ(regen.call("PageDone", method, Variant::missing()), Variant());
    EXPECT_EQ(pageWindow(), nullptr);

    EXPECT_EQ(valueOf(g, u"CoordType").toI4(), 2);
    EXPECT_EQ(valueOf(g, u"TextHeight"), Variant(1.5));
    g.Regenerate();
    // Fetched after the regeneration, because the rebuild replaces the child text.
    const host::Graphic text = g.Graphics().Item(kIndex0);
    EXPECT_TRUE(oneOf(text.get("Text").toString(), todayIn(2))) << text.get("Text").toUtf8();
    EXPECT_EQ(text.get("TextHeight"), Variant(1.5));
}

// A text's type is TEXT, neither GRAPHIC nor the method's name, so `PageControls` answers False
// before it would create the window.
TEST_F(RealHost, PageIsNotForTexts) {
    const host::Graphic g = addDateGraphic();
    const automation::Ref regen(automation::createObject("Todaymark.Regen"));
    const host::Graphic text = g.Graphics().Item(kIndex0);
    EXPECT_EQ(regen.call("PageControls", g.get("RegenMethod"), text.asVariant(), kIndex0, false),
              Variant(false));
    EXPECT_EQ(pageWindow(), nullptr);
}

}  // namespace
