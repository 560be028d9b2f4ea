// The date format page: loading from and saving into a graphic, the modal showing, the
// window's life, and its layout.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <thread>

#include "call.h"
#include "pagewindow.h"
#include "platform/locale.h"
#include "platform/translations.h"
#include "platform/twips.h"
#include "platform/windowhelpers.h"
#include "testsupport/fakehost.h"
#include "testsupport/placement.h"

namespace dayglyph::test {
namespace {

using testsupport::FakeHost;
using testsupport::FakeObject;

// A graphic of the fake host whose two properties hold values that puts replace.
struct PageGraphic {
    // Must stay the first member: the initialisers below call fake.object, and members are
    // initialised in the order they are declared.
    FakeHost fake;
    std::shared_ptr<FakeObject> method = fake.object("RegenMethod");
    std::shared_ptr<FakeObject> graphic = fake.object("Graphic");
    std::shared_ptr<FakeObject> properties = fake.object("Properties");
    std::shared_ptr<FakeObject> coordType = fake.object("CoordType");
    std::shared_ptr<FakeObject> textHeight = fake.object("TextHeight");

    // The defaults describe a graphic the page accepts, with style 0 and height 0.3, so a test
    // names only the values it depends on.
    explicit PageGraphic(Variant style = i4(0), Variant height = Variant(0.3),
                         std::u16string type = u"Todaymark.Regen") {
        method->returns("Name", Variant(u"Todaymark.Regen"));
        graphic->returns("Type", Variant(std::move(type)))
            .returns("Properties", Variant(properties));
        // The handler holds this object's address, so a PageGraphic must stay in place while its
        // fake objects are in use. Any name but the two known ones raises an error, which catches
        // a misspelt property.
        properties->on("Item", [this](std::span<Variant> a) {
            if (a[0] == Variant(u"CoordType")) return Variant(coordType);
            if (a[0] == Variant(u"TextHeight")) return Variant(textHeight);
            throw automation::Error(1000, "Property not found: " + a[0].toUtf8());
        });
        coordType->property("Value", std::move(style));
        textHeight->property("Value", std::move(height));
    }

    // Loading and saving go through the same PageControls member; only the last argument tells
    // them apart, False to load and True to save.
    Variant pageControls(Regen& regen, bool saving) {
        return call(regen, "PageControls",
                    {Variant(method), Variant(graphic), i4(1), Variant(saving)})
            .result;
    }
    Variant load(Regen& regen) { return pageControls(regen, false); }
    Variant save(Regen& regen) { return pageControls(regen, true); }
    // Narrows the log to lines about Value and then to writes. "CoordType.Value[I4(0)] = I2(1)"
    // stays, while the read "CoordType.Value[I4(0)]" has no " = " and is dropped.
    std::vector<std::string> puts() { return fake.log().linesOf("Value") | filterPuts(); }

  private:
    struct filterPuts {
        // Found through its filterPuts operand, so this pipe applies to nothing else. The lines
        // come by value and are erased in place.
        friend std::vector<std::string> operator|(std::vector<std::string> lines, filterPuts) {
            std::erase_if(lines, [](const std::string& l) { return l.find(" = ") == l.npos; });
            return lines;
        }
    };
};

// What the window shows: the checked option (-1 for none) and the height text.
struct Shown {
    int style = -1;
    QString height;
    bool operator==(const Shown&) const = default;
};
// GoogleTest finds this operator by argument type and uses it to print both sides when a
// comparison of Shown values fails.
std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << "{style " << s.style << ", \"" << s.height.toStdString() << "\"}";
}
// Looks without creating a window. Style -2 keeps a missing window from comparing equal to an
// empty one, which gives -1 and no text.
Shown shown() {
    const frmCoordText* w = page::find();
    if (!w) return {-2, QStringLiteral("<no window>")};
    return {w->CheckedStyle(), w->TxtHeight->text()};
}

// Puts the window into the state the user left it in.
void enter(int style, const QString& height) {
    // Creates the window if there is none, so a test can type values without loading a graphic
    // first.
    frmCoordText& w = page::ensure();
    // A negative style checks nothing but does not uncheck an option either, so "no option" needs
    // a fresh window.
    if (style >= 0) w.CoordType[static_cast<std::size_t>(style)]->setChecked(true);
    w.TxtHeight->setText(height);
}

// Runs the modal showing. The result is False after Cancel and True otherwise, including when the
// window was closed through its frame.
Variant showPage(Regen& regen) {
    return call(regen, "PropertyPages", {Variant()}).result;
}
Variant pageDone(Regen& regen) {
    return call(regen, "PageDone", {Variant(), i4(1)}).result;
}

// The window belongs to the process and not to a Regen object, so it would outlive a test. It is
// therefore discarded both before and after each one, and the locale is pinned because the height
// text depends on it.
class PageTest : public testing::Test {
  protected:
    void SetUp() override {
        platform::setUserLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        page::discard();
    }
    void TearDown() override {
        page::discard();
        platform::setUserLocale(QLocale::system());
    }
    Regen regen;
};

TEST_F(PageTest, LoadFillsTheWindowWithWhatConverts) {
    struct Case {
        // Held as variants so that the cases can mix integers, doubles, strings, Empty and Null,
        // as a host property might.
        Variant style;
        Variant height;
        Shown expected;
    };
    const Case cases[] = {
        {i2(1), Variant(0.3), {1, "0.3"}},
        {i4(2), Variant(-1.5), {2, "-1.5"}},
        {i2(0), i2(2), {0, "2"}},
        // Halves round to even.
        {Variant(0.5), Variant(0.3), {0, "0.3"}},
        {Variant(1.5), Variant(0.3), {2, "0.3"}},
        {Variant(u"2"), Variant(u"big"), {2, "big"}},
        // No style to check: the height still loads.
        {i2(7), Variant(0.3), {-1, "0.3"}},
        {i4(-1), Variant(0.3), {-1, "0.3"}},
        {Variant(), Variant(), {-1, ""}},
        {Variant(u"abc"), Variant(0.3), {-1, "0.3"}},
        {Variant::null(), Variant::null(), {-1, ""}},
        {Variant(1e9), Variant(0.3), {-1, "0.3"}},
    };
    // The window is discarded after each case; otherwise an option checked by an earlier case
    // would still be checked where -1 is expected.
    for (const Case& c : cases) {
        PageGraphic g(c.style, c.height);
        // Loading answers True even when the style names no option or does not convert; only the
        // window's content shows the difference.
        EXPECT_EQ(g.load(regen), Variant(true)) << automation::describe(c.style);
        EXPECT_EQ(shown(), c.expected) << automation::describe(c.style);
        page::discard();
    }
}

TEST_F(PageTest, LoadReadsTypeNameAndBothProperties) {
    PageGraphic g(i2(1));
    g.load(regen);
    // The exact sequence: the type and name are read before any property, the style comes before
    // the height, and Properties is fetched anew for each. The whole log is compared, so an extra
    // read or a write would fail too.
    const std::vector<std::string> expected{
        "Graphic.Type",
        "RegenMethod.Name",
        "Graphic.Properties",
        "Properties.Item[String(\"CoordType\")]",
        "CoordType.Value[I4(0)]",
        "Graphic.Properties",
        "Properties.Item[String(\"TextHeight\")]",
        "TextHeight.Value[I4(0)]",
    };
    EXPECT_EQ(g.fake.log().lines(), expected);
}

TEST_F(PageTest, LoadUsesTheUsersDecimalSeparator) {
    // Set before loading, since the separator matters in both directions: 0.3 is shown as "0,3",
    // and saving must parse that text back to the number 0.3.
    platform::setUserLocale(QLocale(QLocale::German, QLocale::Germany));
    PageGraphic g(i2(0), Variant(0.3));
    g.load(regen);
    EXPECT_EQ(shown(), (Shown{0, "0,3"}));
    g.save(regen);
    EXPECT_EQ(g.textHeight->value("Value"), Variant(0.3));
}

TEST_F(PageTest, LoadThatCannotReadLeavesTheWindowAsItWas) {
    PageGraphic first(i2(1), Variant(0.3));
    first.load(regen);

    // Both graphics have height 0.3, so it is the option, 1 from the first against 0 here, that
    // shows nothing was taken from this one.
    PageGraphic unreadable;
    unreadable.properties->fail("Item", "Properties.Item: refused");
    EXPECT_EQ(unreadable.load(regen), Variant(true));
    EXPECT_EQ(shown(), (Shown{1, "0.3"}));

    // A style that does not convert leaves the checked option alone, too.
    PageGraphic noStyle(i2(9), Variant(2.0));
    // Style 9 names no option, so option 1 stays checked from the first load, while the height 2.0
    // replaces "0.3" and appears as "2".
    EXPECT_EQ(noStyle.load(regen), Variant(true));
    EXPECT_EQ(shown(), (Shown{1, "2"}));
}

TEST_F(PageTest, SaveWritesTheWindowUntilTheFirstFailure) {
    struct Case {
        int style;
        QString height;
        Variant result;
        // Expected writes in order: the style as a 16-bit integer, then the height as a double. A
        // list with only the style means the height text was no number, and an empty list means no
        // option was checked.
        std::vector<std::string> puts;
    };
    const Case cases[] = {
        {1,
         "0.3",
         Variant(true),
         {"CoordType.Value[I4(0)] = I2(1)", "TextHeight.Value[I4(0)] = R8(0.3)"}},
        // No range check on the height.
        {2,
         "0",
         Variant(true),
         {"CoordType.Value[I4(0)] = I2(2)", "TextHeight.Value[I4(0)] = R8(0)"}},
        {0,
         " -2.5 ",
         Variant(true),
         {"CoordType.Value[I4(0)] = I2(0)", "TextHeight.Value[I4(0)] = R8(-2.5)"}},
        // The style is written before the height fails.
        {0, "abc", Variant(false), {"CoordType.Value[I4(0)] = I2(0)"}},
        {2, "", Variant(false), {"CoordType.Value[I4(0)] = I2(2)"}},
        {-1, "0.3", Variant(false), {}},
    };
    for (const Case& c : cases) {
        PageGraphic g;
        // Relies on the window being discarded at the end of each round; the case with style -1
        // would otherwise save the option of the case before it.
        enter(c.style, c.height);
        EXPECT_EQ(g.save(regen), c.result) << c.height.toStdString();
        EXPECT_EQ(g.puts(), c.puts) << c.height.toStdString();
        // Saving neither hides nor discards the window.
        EXPECT_NE(page::find(), nullptr);
        page::discard();
    }
}

TEST_F(PageTest, SaveStopsAtARefusedStyle) {
    PageGraphic g;
    // Makes the style's own write fail, although the window holds a valid option and height.
    g.coordType->fail("Value", "CoordType: read-only");
    enter(1, "0.3");
    EXPECT_EQ(g.save(regen), Variant(false));
    // The log must not mention the height at all, so a refused style ends the save before the
    // second property is touched.
    EXPECT_TRUE(g.fake.log().linesOf("TextHeight.Value").empty());
}

TEST_F(PageTest, UnchangedValuesGoBackAsTheyCame) {
    PageGraphic g(i2(2), Variant(0.3));
    g.load(regen);
    EXPECT_EQ(g.save(regen), Variant(true));
    // The style returns as the same 16-bit 2 and the height as the double 0.3, although the latter
    // passed through the window as text.
    EXPECT_EQ(g.coordType->value("Value"), i2(2));
    EXPECT_EQ(g.textHeight->value("Value"), Variant(0.3));
}

TEST_F(PageTest, LoadedStyleThatIsNoOptionSavesNothing) {
    PageGraphic g(i2(7), Variant(0.3));
    // In a fresh window style 7 leaves every option unchecked. The save then fails on the missing
    // style before it reaches the height, although "0.3" is valid.
    EXPECT_EQ(g.load(regen), Variant(true));
    EXPECT_EQ(g.save(regen), Variant(false));
    EXPECT_TRUE(g.puts().empty());
}

TEST_F(PageTest, SaveWithNoWindowCreatesItEmpty) {
    PageGraphic g;
    ASSERT_EQ(page::find(), nullptr);
    // The save creates the window it needs, finds no option checked and answers False. The new
    // window stays, but hidden.
    EXPECT_EQ(g.save(regen), Variant(false));
    EXPECT_EQ(shown(), (Shown{-1, ""}));
    EXPECT_FALSE(page::find()->isVisible());
    EXPECT_TRUE(g.puts().empty());
}

TEST_F(PageTest, OnlyForPlainGraphicsAndThisMethodsGraphics) {
    struct Case {
        std::u16string type;
        bool applies;
    };
    // The comparison is case-sensitive, as the two lower-case names show. "Todaymark.Regen"
    // applies because it equals the Name that the fake method returns.
    const Case cases[] = {
        {u"GRAPHIC", true},  {u"Todaymark.Regen", true},  {u"TEXT", false},
        {u"graphic", false}, {u"todaymark.regen", false}, {u"", false},
    };
    for (const Case& c : cases) {
        for (const bool saving : {false, true}) {
            page::discard();
            PageGraphic g(i2(1), Variant(0.3), c.type);
            // Fills the window with values that differ from the graphic's 1 and 0.3, so a load
            // that should have been refused would be visible.
            enter(2, "9");
            const Variant result = g.pageControls(regen, saving);
            const auto label = automation::toUtf8(c.type) + (saving ? " save" : " load");
            if (c.applies) {
                EXPECT_EQ(result, Variant(true)) << label;
                continue;
            }
            EXPECT_EQ(result, Variant(false)) << label;
            EXPECT_EQ(shown(), (Shown{2, "9"})) << label;
            // A refused type ends the call before Properties is even fetched, for loading and
            // saving alike.
            EXPECT_TRUE(g.fake.log().linesOf("Properties").empty()) << label;
        }
    }

    // Not applicable: an absent window stays absent.
    page::discard();
    PageGraphic text(i2(1), Variant(0.3), u"TEXT");
    EXPECT_EQ(text.load(regen), Variant(false));
    EXPECT_EQ(page::find(), nullptr);
}

TEST_F(PageTest, FailingTypeOrNameAnswersFalse) {
    // Both names are needed to decide whether the page applies. If either read fails, the answer
    // is False and no window is created.
    for (const bool typeFails : {true, false}) {
        PageGraphic g;
        if (typeFails)
            g.graphic->fail("Type", "Graphic.Type: gone");
        else
            g.method->fail("Name", "RegenMethod.Name: gone");
        EXPECT_EQ(g.load(regen), Variant(false));
        EXPECT_EQ(page::find(), nullptr);
    }
}

TEST_F(PageTest, CancelThenOk) {
    PageGraphic g(i2(1), Variant(0.3));
    g.load(regen);
    int showings = 0;
    // The callback plays the user in each showing and must end it with a button. The cast to a
    // reference throws if some other window is shown.
    platform::ModalCapture capture([&](QWidget& window) {
        auto& w = dynamic_cast<frmCoordText&>(window);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(w.parentWidget(), nullptr);
        // The values shown are those loaded, and a cancelled showing keeps what was typed.
        EXPECT_EQ(shown(), (Shown{1, showings == 0 ? "0.3" : "typed"}));
        // The counter goes up after the test, so the first showing types and cancels, and the
        // second checks option 2 and accepts.
        if (showings++ == 0) {
            w.TxtHeight->setText("typed");
            w.cmdCancel->click();
        } else {
            w.CoordType[2]->setChecked(true);
            w.cmdOK->click();
        }
        // Either button hides the window at once but does not discard it, which is why the second
        // showing still finds "typed".
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(showPage(regen), Variant(false));
    EXPECT_EQ(page::find()->DialogCanceled(), true);
    EXPECT_EQ(showPage(regen), Variant(true));
    EXPECT_EQ(page::find()->DialogCanceled(), false);
    EXPECT_EQ(capture.count(), 2);
    EXPECT_TRUE(g.puts().empty()) << "the buttons write nothing";
    EXPECT_EQ(shown(), (Shown{2, "typed"}));
    EXPECT_EQ(g.save(regen), Variant(false));  // "typed" is no number
    // Option 2 was checked before OK and is written; the save then stops at the height.
    EXPECT_EQ(g.puts(), (std::vector<std::string>{"CoordType.Value[I4(0)] = I2(2)"}));
}

TEST_F(PageTest, ShowingWithNoWindowCreatesItEmpty) {
    platform::ModalCapture capture([](QWidget& window) {
        EXPECT_EQ(dynamic_cast<frmCoordText&>(window).CheckedStyle(), -1);
        dynamic_cast<frmCoordText&>(window).cmdOK->click();
    });
    // OK is accepted with no option checked and no height: the showing validates nothing, and it
    // is the later save that refuses.
    EXPECT_EQ(showPage(regen), Variant(true));
    EXPECT_EQ(capture.count(), 1);
    EXPECT_NE(page::find(), nullptr);
}

TEST_F(PageTest, EnterAndEscapeDoNothingSpecial) {
    platform::ModalCapture capture([](QWidget& window) {
        auto& w = dynamic_cast<frmCoordText&>(window);
        // A default or auto-default button would be pressed by Return inside a dialog, so both
        // settings must be off.
        EXPECT_FALSE(w.cmdOK->isDefault() || w.cmdOK->autoDefault());
        EXPECT_FALSE(w.cmdCancel->isDefault() || w.cmdCancel->autoDefault());
        // Sent to the height field, from where an unhandled key passes up to the parent widgets. A
        // plain QDialog would close on Escape, so the window must still be visible after both
        // keys.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w.TxtHeight, &escape);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w.TxtHeight, &enter);
        EXPECT_TRUE(w.isVisible());
        w.cmdCancel->click();
    });
    EXPECT_EQ(showPage(regen), Variant(false));
}

// Closing through the frame discards the window while DialogCanceled stays False; the saving
// call that follows finds an empty window and writes nothing.
TEST_F(PageTest, ClosingThroughTheFrameDiscardsTheValues) {
    PageGraphic g(i2(1), Variant(0.3));
    g.load(regen);
    platform::ModalCapture capture([](QWidget& window) { window.close(); });
    EXPECT_EQ(showPage(regen), Variant(true));
    EXPECT_EQ(page::find(), nullptr);
    EXPECT_EQ(g.save(regen), Variant(false));
    EXPECT_TRUE(g.puts().empty());
    // This is the empty window that the save just created, not the one that was closed.
    EXPECT_EQ(shown(), (Shown{-1, ""}));
}

// Calls the host might make while the page is shown must neither free the window under the
// showing nor nest a second showing.
TEST_F(PageTest, MembersCalledDuringTheShowing) {
    for (const std::string_view member : {"PageDone", "GetPageInfo", "PropertyPages"}) {
        page::discard();
        platform::ModalCapture capture([&](QWidget& window) {
            // A second object, because the window is shared: the calls must behave even when they
            // come from another Regen than the one showing it.
            Regen other;
            if (member == "PropertyPages") {
                // A nested showing is refused with an error and leaves the first one open, so OK
                // is still needed to end it.
                EXPECT_THROW(showPage(other), automation::Error);
                EXPECT_TRUE(window.isVisible());
                dynamic_cast<frmCoordText&>(window).cmdOK->click();
            } else if (member == "PageDone") {
                pageDone(other);
            } else {
                call(other, "GetPageInfo", {Variant(), i4(0), Variant()});
            }
        });
        // For PageDone and GetPageInfo no button is clicked, yet the outer call answers True, as
        // after closing through the frame.
        EXPECT_EQ(showPage(regen), Variant(true)) << member;
        EXPECT_EQ(capture.count(), 1) << member;
        // Only the refused nested showing leaves a window behind; the other two members discard
        // it.
        EXPECT_EQ(page::find() != nullptr, member == "PropertyPages") << member;
    }
}

// Widgets live on the toolkit's thread; a call from elsewhere must not touch them.
TEST_F(PageTest, CallsOffTheToolkitThreadLeaveTheWindowAlone) {
    PageGraphic g(i2(1), Variant(0.3));
    g.load(regen);
    Variant loaded, saved;
    bool showFailed = false, doneFailed = false;
    // Results are stored in locals and checked after the join. The errors must be caught inside
    // the thread, since an exception leaving it would terminate the program.
    std::thread other([&] {
        PageGraphic second(i2(2), Variant(9.0));
        loaded = second.load(regen);
        saved = second.save(regen);
        try {
            showPage(regen);
        } catch (const automation::Error&) {
            showFailed = true;
        }
        try {
            pageDone(regen);
        } catch (const automation::Error&) {
            doneFailed = true;
        }
    });
    other.join();
    // The two kinds of call refuse differently: loading and saving answer False, while
    // PropertyPages and PageDone raise an error.
    EXPECT_EQ(loaded, Variant(false));
    EXPECT_EQ(saved, Variant(false));
    EXPECT_TRUE(showFailed);
    EXPECT_TRUE(doneFailed);
    // Still the values of the first load; the second graphic's 2 and 9 never reached the window.
    EXPECT_EQ(shown(), (Shown{1, "0.3"}));
}

TEST_F(PageTest, PageDoneDiscardsTheWindow) {
    PageGraphic g(i2(1), Variant(0.3));
    g.load(regen);
    EXPECT_EQ(pageDone(regen), Variant());
    EXPECT_EQ(page::find(), nullptr);
    // With no window left, PageDone is a harmless repeat, and the next call shows that its second
    // argument may be omitted.
    EXPECT_EQ(pageDone(regen), Variant());
    EXPECT_EQ(call(regen, "PageDone", {Variant()}).result, Variant());
}

TEST_F(PageTest, GetPageInfoBetweenLoadAndSaveThrowsTheValuesAway) {
    PageGraphic g(i2(1), Variant(0.3));
    g.load(regen);
    // GetPageInfo discards the window, so the save that follows works on a new, empty one and
    // writes nothing. A host must not call it between loading and saving.
    call(regen, "GetPageInfo", {Variant(g.graphic), i4(0), Variant()});
    EXPECT_EQ(page::find(), nullptr);
    EXPECT_EQ(g.save(regen), Variant(false));
    EXPECT_TRUE(g.puts().empty());
}

TEST_F(PageTest, OneWindowForAllRegenObjects) {
    PageGraphic g(i2(1), Variant(0.3));
    Regen second;
    g.load(regen);
    platform::ModalCapture capture([](QWidget& window) {
        EXPECT_EQ(shown(), (Shown{1, "0.3"}));
        dynamic_cast<frmCoordText&>(window).cmdOK->click();
    });
    // Loaded through one object, then shown, saved and discarded through another: the values live
    // in the window and not in the Regen.
    EXPECT_EQ(showPage(second), Variant(true));
    EXPECT_EQ(g.save(second), Variant(true));
    pageDone(second);
    EXPECT_EQ(page::find(), nullptr);
}

TEST_F(PageTest, WindowLayout) {
    frmCoordText& w = page::ensure();
    EXPECT_EQ(w.windowTitle(), "Date Format");
    EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // At 96 dots per inch a pixel is 15 twips, so the client area of 4245 by 2280 twips is 283 by
    // 152 pixels.
    EXPECT_EQ(platform::scaleWidthTwips(w), 4245);
    EXPECT_EQ(platform::scaleHeightTwips(w), 2280);

    struct Control {
        QWidget* widget;
        QString caption;
        platform::TwipsRect place;  // in the window's client area
    };
    const Control controls[] = {
        {w.Frame1, "Style", {120, 120, 2055, 1575}},
        {w.CoordType[0], "5/30/2002", {360, 480, 1215, 255}},
        {w.CoordType[1], "May 30,2002", {360, 840, 1695, 255}},
        {w.CoordType[2], "30-05-2002", {360, 1200, 1695, 255}},
        {w.Label1, "Text Height", {2400, 600, 975, 255}},
        {w.TxtHeight, "", {2400, 960, 1335, 375}},
        {w.cmdOK, "OK", {495, 1800, 1335, 375}},
        {w.cmdCancel, "Cancel", {2535, 1800, 1215, 375}},
    };
    for (const Control& c : controls) {
        QString caption;
        // Each cast gives null for a widget of another class, so the caption comes from whichever
        // text property the control has.
        if (auto* b = qobject_cast<QAbstractButton*>(c.widget)) caption = b->text();
        if (auto* l = qobject_cast<QLabel*>(c.widget)) caption = l->text();
        if (auto* e = qobject_cast<QLineEdit*>(c.widget)) caption = e->text();
        if (auto* f = qobject_cast<QGroupBox*>(c.widget)) caption = f->title();
        EXPECT_EQ(caption, c.caption) << c.widget->objectName().toStdString();
    }

    // Focus order, and one group of options.
    const QWidget* expected[] = {w.cmdOK,        w.cmdCancel,    w.CoordType[0],
                                 w.CoordType[1], w.CoordType[2], w.TxtHeight};
    const QWidget* at = w.cmdOK;
    // Follows the focus chain from OK, skipping widgets that take no focus, and expects OK,
    // Cancel, the three options and then the height.
    for (const QWidget* next : expected) {
        while (at->focusPolicy() == Qt::NoFocus) at = at->nextInFocusChain();
        EXPECT_EQ(at, next) << next->objectName().toStdString();
        at = at->nextInFocusChain();
    }
    // Checking option 2 must uncheck option 0, which holds only while the options exclude one
    // another.
    w.CoordType[0]->setChecked(true);
    w.CoordType[2]->setChecked(true);
    EXPECT_EQ(w.CheckedStyle(), 2);
    EXPECT_FALSE(w.CoordType[0]->isChecked());
}

TEST_F(PageTest, OkHoldsTheFocusWhenTheWindowOpens) {
    platform::ModalCapture capture([](QWidget& window) {
        auto& w = dynamic_cast<frmCoordText&>(window);
        // Asks the window for its own focus child, which does not depend on the window being
        // active on the desktop.
        EXPECT_EQ(w.focusWidget(), w.cmdOK);
        w.cmdOK->click();
    });
    showPage(regen);
}

// Each control in its designed place, widened only where its text needs it: under each
// language, and under a font small enough for every text, where every width is as designed.
TEST_F(PageTest, ControlsStandWhereDesignedAndWidenOnlyForTheirTexts) {
    // The application font is shared by the whole process, so it is kept here and put back at the
    // end, along with English texts.
    const QFont font = QApplication::font();
    QFont tiny = font;
    tiny.setPixelSize(6);
    for (const QLocale& language :
         {QLocale(QLocale::English, QLocale::UnitedStates),
          QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France)}) {
        for (const QFont& f : {font, tiny}) {
            SCOPED_TRACE(language.name().toStdString() + (f == tiny ? ", tiny font" : ""));
            // Language and font are set before the window is built, so that its captions and
            // widths come from them. Three languages and two fonts make six windows.
            platform::installTranslations(language);
            QApplication::setFont(f);
            frmCoordText w;
            const testsupport::DesignedPlace controls[] = {
                {w.Frame1, {120, 120, 2055, 1575}},      {w.CoordType[0], {360, 480, 1215, 255}},
                {w.CoordType[1], {360, 840, 1695, 255}}, {w.CoordType[2], {360, 1200, 1695, 255}},
                {w.Label1, {2400, 600, 975, 255}},       {w.TxtHeight, {2400, 960, 1335, 375}},
                {w.cmdOK, {495, 1800, 1335, 375}},       {w.cmdCancel, {2535, 1800, 1215, 375}},
            };
            // The fitted check runs for both fonts; the strict one below only for the tiny font,
            // where no text is wide enough to stretch its control.
            testsupport::expectFittedPlaces(w, controls);
            if (f == tiny) testsupport::expectDesignedPlaces(w, controls);
        }
    }
    QApplication::setFont(font);
    platform::installTranslations(QLocale(QLocale::English));
}

}  // namespace
}  // namespace dayglyph::test
