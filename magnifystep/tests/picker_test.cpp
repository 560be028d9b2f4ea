// The zoom factor picker driven by real input events on the offscreen platform.

#include <gtest/gtest.h>

#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "form1.h"
#include "platform/twips.h"
#include "presetfolder.h"
#include "testsupport/placement.h"

namespace magnifystep {
namespace {

using testing::PresetFolder;

// Shared helpers and a preset folder for each test. The tests build the form themselves, because
// most write the preset file first and the presets are read when the form becomes active.
class PickerTest : public ::testing::Test {
  protected:
    // Shows the picker for `folder` and waits until it is the active window.
    static void open(Form1& form, const QString& folder) {
        // The tag must be set before the form is shown, since activation reads the presets from
        // the folder it names. Pressing a preset overwrites the tag, so a test that shows the same
        // form again comes back through here.
        form.setTag(folder);
        form.show();
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    static QStringList captions(const Form1& form) {
        QStringList out;
        for (const QPushButton* b : form.cmd) out << b->text();
        return out;
    }
    static QStringList boxes(const Form1& form) {
        QStringList out;
        for (const QLineEdit* b : form.Text1) out << b->text();
        return out;
    }
    // Three signs together mean configuration mode: the width has grown from 735 to 3420 twips, Ok
    // is enabled and the Config. label is hidden.
    static bool configuring(const Form1& form) {
        return platform::windowWidthTwips(form) == 3420 && form.cmdOk->isEnabled() &&
               !form.Label2->isVisibleTo(&form);
    }

    // Replaces a box's text by typing, as a user would: erase, then type.
    static void retype(QLineEdit* box, const QString& text) {
        box->setFocus();
        // Backspace erases to the left of the cursor, so the cursor has to be at the end or the
        // loop below would never empty the box.
        QTest::keyClick(box, Qt::Key_End);
        while (!box->text().isEmpty()) QTest::keyClick(box, Qt::Key_Backspace);
        // Typed as key events so that the key filter sees each character; setText would bypass it.
        QTest::keyClicks(box, text);
    }

    // Makes another window active, then the picker again.
    static void reactivate(Form1& form) {
        // The picker gets a new activation only if it lost the last one, so the other window must
        // really become active first. It is destroyed when the helper returns.
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    PresetFolder folder;
};

// The form is never shown here, so these are the values its construction leaves, before any preset
// is read.
TEST_F(PickerTest, LoadsCollapsedAtItsPlaceWithItsControls) {
    Form1 form;
    EXPECT_EQ(form.windowTitle(), "Zoom");
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.windowFlags() & Qt::WindowType_Mask, Qt::Tool);  // not in the task bar
    EXPECT_EQ(platform::windowWidthTwips(form), 735);
    // The expected height goes through whole pixels and back, because a window cannot be a
    // fraction of a pixel high.
    EXPECT_EQ(platform::windowHeightTwips(form),
              platform::pixelsToTwipsY(platform::twipsToPixelsY(2610)));
    EXPECT_EQ(form.pos(), QPoint(platform::twipsToPixelsX(3990), platform::twipsToPixelsY(3570)));

    // An empty text means that the text is not compared in the loop; the credit label uses this
    // and is checked by a fragment further down.
    struct Placement {
        const QWidget* control;
        platform::TwipsRect twips;
        QString text;
    };
    // The boxes start at 840 twips, past the collapsed width of 735, which is why the checks on
    // x() below hold.
    const Placement placements[] = {
        {form.Label3, {120, 125, 615, 375}, "Label3"},
        {form.cmd[0], {60, 413, 615, 375}, "0"},
        {form.cmd[1], {60, 773, 615, 375}, "1"},
        {form.cmd[2], {60, 1133, 615, 375}, "2"},
        {form.cmd[3], {60, 1493, 615, 375}, "3"},
        {form.cmd[4], {60, 1853, 615, 375}, "4"},
        {form.Label2, {120, 2303, 615, 255}, "Config."},
        {form.Text1[0], {840, 443, 1000, 375}, "Text1"},
        {form.Text1[1], {840, 773, 1000, 375}, "Text1"},
        {form.Text1[2], {840, 1133, 1000, 375}, "Text1"},
        {form.Text1[3], {840, 1493, 1000, 375}, "Text1"},
        {form.Text1[4], {840, 1853, 1000, 375}, "Text1"},
        {form.cmdOk, {2280, 1823, 735, 375}, "Ok"},
        {form.Label1, {2040, 383, 1215, 1335}, {}},
    };
    // In its place; as large as designed, or wider where this platform's font needs it.
    std::vector<testsupport::DesignedPlace> designed;
    for (const Placement& p : placements) {
        designed.push_back({p.control, p.twips});
        if (!p.text.isEmpty()) {
            // The text is read as a Qt property because QWidget has no text() that labels, buttons
            // and line edits share.
            EXPECT_EQ(p.control->property("text").toString(), p.text)
                << p.control->objectName().toStdString();
        }
    }
    testsupport::expectFittedPlaces(form, designed);
    // Collapsed, the boxes, Ok and the credit lie beyond the right edge.
    EXPECT_GE(form.Text1[0]->x(), form.width());
    EXPECT_GE(form.Label1->x(), form.width());
    EXPECT_TRUE(form.Label1->wordWrap());
    EXPECT_TRUE(form.Label1->text().contains(u"Quillex\u00AE"));
    for (const QLineEdit* box : form.Text1) EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(form.cmdOk->isEnabled());
    EXPECT_TRUE(form.Label2->isVisibleTo(&form));
}

TEST_F(PickerTest, FocusStartsOnTheFirstPresetAndFollowsTheButtonsThenTheBoxesThenOk) {
    Form1 form;
    open(form, folder.path());
    EXPECT_EQ(QApplication::focusWidget(), form.cmd[0]);
    QTest::mouseDClick(form.Label2, Qt::LeftButton);

    std::vector<QWidget*> expected(form.cmd.begin(), form.cmd.end());
    expected.insert(expected.end(), form.Text1.begin(), form.Text1.end());
    expected.push_back(form.cmdOk);
    std::vector<QWidget*> order{form.cmd[0]};
    // The focus chain is a ring, so the walk ends when it is back at the first button. It also
    // passes widgets that Tab does not stop at, which the policy test leaves out; 5 buttons, 5
    // boxes and Ok remain.
    for (QWidget* w = form.cmd[0]->nextInFocusChain(); w != form.cmd[0]; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) order.push_back(w);
    EXPECT_EQ(order, expected);
}

TEST_F(PickerTest, WithoutAFileEveryPresetIsTwo) {
    Form1 form;
    open(form, folder.path());
    EXPECT_EQ(captions(form), QStringList(5, "2.00"));
    QTest::mouseClick(form.cmd[3], Qt::LeftButton);
    // The caption has two decimals, but Tag gets plain number text: "2", not "2.00".
    EXPECT_EQ(form.Tag(), "2");
    EXPECT_FALSE(form.isVisible());
    // Reading presets and choosing one must not create the file.
    EXPECT_FALSE(folder.exists());

    // From the keyboard: Enter presses the preset that has the focus.
    open(form, folder.path());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Tag(), "2");
}

TEST_F(PickerTest, StoredPresetsShowTwoDecimalsAndHandOverTheStoredValue) {
    // A value that is not a number (an empty one included) reads like a missing one.
    folder.write("[Zoom_Factors]\nZoom0=1.25\nZoom1=1.333\nZoom2=abc\nZoom3=\nZoom4=0.5\n");
    Form1 form;
    open(form, folder.path());
    EXPECT_EQ(captions(form), (QStringList{"1.25", "1.33", "2.00", "2.00", "0.50"}));
    QTest::mouseClick(form.cmd[1], Qt::LeftButton);
    // The value comes from the stored preset; taken from the caption it would be 1.33.
    EXPECT_EQ(form.Tag(), "1.333");
}

TEST_F(PickerTest, AStoredValueThatIsNoZoomFactorReadsAsTwo) {
    // Negative, zero and huge values would flip, collapse or overflow the host's view; a huge
    // one would also give its button a caption hundreds of digits long.
    folder.write("[Zoom_Factors]\nZoom0=-5\nZoom1=0\nZoom2=1e308\nZoom3=-0\nZoom4=1e-300\n");
    Form1 form;
    open(form, folder.path());
    // Minus zero is refused like zero, while 1e-300 is accepted and merely rounds to "0.00" in the
    // caption.
    EXPECT_EQ(captions(form), (QStringList{"2.00", "2.00", "2.00", "2.00", "0.00"}));
    for (int i : {0, 1, 2}) {
        SCOPED_TRACE(i);
        // Each press hides the form and replaces its tag, so it is opened afresh for every preset.
        open(form, folder.path());
        QTest::mouseClick(form.cmd[i], Qt::LeftButton);
        EXPECT_EQ(form.Tag(), "2");
    }
    open(form, folder.path());
    QTest::mouseClick(form.cmd[4], Qt::LeftButton);
    EXPECT_EQ(form.Tag(), "1E-300");  // tiny but positive: a zoom factor all the same
}

// The reader passes a buffer of 50 characters, which leaves 49 for the value itself.
TEST_F(PickerTest, AValueLongerThan49CharactersIsReadCut) {
    // 48 zeros, then "1", then "5": cut at 49 characters it reads 1, whole it would read 15.
    folder.write("[Zoom_Factors]\nZoom0=" + QByteArray(48, '0') + "15\n");
    Form1 form;
    open(form, folder.path());
    EXPECT_EQ(captions(form)[0], "1.00");
    QTest::mouseClick(form.cmd[0], Qt::LeftButton);
    EXPECT_EQ(form.Tag(), "1");
}

TEST_F(PickerTest, ConfigurationModeByDoubleClickOnConfigOrTheBackgroundOnly) {
    folder.write("[Zoom_Factors]\nZoom2=1.333\n");
    Form1 form;
    open(form, folder.path());
    QTest::mouseDClick(form.Label3, Qt::LeftButton);
    EXPECT_FALSE(configuring(form)) << "the current factor's label is not the background";

    QTest::mouseDClick(form.Label2, Qt::LeftButton);
    ASSERT_TRUE(configuring(form));
    // The boxes show two decimals, so the stored 1.333 appears as 1.33.
    EXPECT_EQ(boxes(form), (QStringList{"2.00", "2.00", "1.33", "2.00", "2.00"}));
    for (const QLineEdit* box : form.Text1) EXPECT_TRUE(box->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), form.Text1[0]);

    // Again, on the background: the boxes are refilled and the edit is dropped.
    retype(form.Text1[1], "7");
    // One pixel from the left edge is clear of the buttons, which start at 60 twips, so the double
    // click lands on the form itself.
    QTest::mouseDClick(&form, Qt::LeftButton, {}, QPoint(1, platform::twipsToPixelsY(1000)));
    EXPECT_TRUE(configuring(form));
    EXPECT_EQ(form.Text1[1]->text(), "2.00");
}

// The expected file shows how keys are written: Zoom1 exists and is replaced where it stands, the
// four missing keys follow it in index order, and the comment line stays.
TEST_F(PickerTest, OkWritesEveryKeyFromTheBoxes) {
    folder.write("; presets\n[Zoom_Factors]\nZoom1=1.333\n");
    Form1 form;
    open(form, folder.path());
    QTest::mouseDClick(form.Label2, Qt::LeftButton);
    retype(form.Text1[0], "1.5");
    QTest::mouseClick(form.cmdOk, Qt::LeftButton);

    // The untouched 1.333 comes back from its two-decimal box text as 1.33.
    EXPECT_EQ(folder.read(),
              "; presets\n[Zoom_Factors]\nZoom1=1.33\nZoom0=1.5\nZoom2=2\nZoom3=2\nZoom4=2\n");
    EXPECT_EQ(captions(form), (QStringList{"1.50", "1.33", "2.00", "2.00", "2.00"}));
    EXPECT_EQ(platform::windowWidthTwips(form), 735);
    for (const QLineEdit* box : form.Text1) EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(form.cmdOk->isEnabled());
    EXPECT_TRUE(form.Label2->isVisibleTo(&form));

    QTest::mouseClick(form.cmd[0], Qt::LeftButton);
    // The saved value is in force at once, without another activation.
    EXPECT_EQ(form.Tag(), "1.5");
}

// An empty box and a lone point do not parse, so presets 0 and 1 stay at 2. They are still
// written, since Ok writes all five keys.
TEST_F(PickerTest, OkCreatesTheFileAndKeepsThePresetOfABoxThatIsNotANumber) {
    Form1 form;
    open(form, folder.path());
    QTest::mouseDClick(form.Label2, Qt::LeftButton);
    retype(form.Text1[0], "");
    retype(form.Text1[1], ".");
    retype(form.Text1[2], "3");
    QTest::mouseClick(form.cmdOk, Qt::LeftButton);
    EXPECT_EQ(folder.read(), "[Zoom_Factors]\nZoom0=2\nZoom1=2\nZoom2=3\nZoom3=2\nZoom4=2\n");
    EXPECT_EQ(captions(form), (QStringList{"2.00", "2.00", "3.00", "2.00", "2.00"}));
}

// Zero and oversized numbers parse but are no zoom factors. Each box is judged by itself: the
// first three keep 1.5, 0.75 and 3, while the 4 in the fourth is saved.
TEST_F(PickerTest, OkKeepsThePresetOfABoxThatIsNoZoomFactor) {
    folder.write("[Zoom_Factors]\nZoom0=1.5\nZoom1=0.75\nZoom2=3\n");
    Form1 form;
    open(form, folder.path());
    QTest::mouseDClick(form.Label2, Qt::LeftButton);
    retype(form.Text1[0], "0");
    retype(form.Text1[1], "0.00");
    retype(form.Text1[2], QString(16, '9'));  // more digits than a preset holds
    retype(form.Text1[3], "4");
    QTest::mouseClick(form.cmdOk, Qt::LeftButton);
    EXPECT_EQ(folder.read(), "[Zoom_Factors]\nZoom0=1.5\nZoom1=0.75\nZoom2=3\nZoom3=4\nZoom4=2\n");
    EXPECT_EQ(captions(form), (QStringList{"1.50", "0.75", "3.00", "4.00", "2.00"}));
}

TEST_F(PickerTest, APresetPressedWhileConfiguringHandsOverTheStoredValue) {
    const QByteArray stored = "[Zoom_Factors]\nZoom2=3\n";
    folder.write(stored);
    Form1 form;
    open(form, folder.path());
    QTest::mouseDClick(form.Label2, Qt::LeftButton);
    retype(form.Text1[2], "9");
    QTest::mouseClick(form.cmd[2], Qt::LeftButton);
    EXPECT_EQ(form.Tag(), "3");
    EXPECT_FALSE(form.isVisible());
    // Comparing the whole text shows that nothing was written: a save would also have added the
    // four missing keys.
    EXPECT_EQ(folder.read(), stored);
}

TEST_F(PickerTest, EveryActivationRereadsTheFileButLeavesTheBoxes) {
    folder.write("[Zoom_Factors]\nZoom0=1.25\n");
    Form1 form;
    open(form, folder.path());
    QTest::mouseDClick(form.Label2, Qt::LeftButton);
    retype(form.Text1[0], "4");
    // Changes the file behind the open form, so the old and new values can be told apart: 1.25
    // before, 3.5 after the next activation.
    folder.write("[Zoom_Factors]\nZoom0=3.5\n");
    reactivate(form);
    EXPECT_EQ(captions(form)[0], "3.50");
    // The unsaved edit survives, because activation refreshes the captions and not the boxes.
    EXPECT_EQ(form.Text1[0]->text(), "4");
    // Still the text from construction: the current factor is filled in by StepTool::Run, not by
    // the form.
    EXPECT_EQ(form.Label3->text(), "Label3");
}

TEST_F(PickerTest, AFailedWriteGoesUnnoticedUntilTheNextActivation) {
    // A folder that is a plain file: nobody, not even root, can create the preset file in it,
    // nor the per-user copy in the configuration folder below it.
    const QString notAFolder = folder.file();
    // Creates the plain file whose path then serves as the folder.
    folder.write("");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(notAFolder + QStringLiteral("/config")));
    Form1 form;
    open(form, notAFolder);
    QTest::mouseDClick(form.Label2, Qt::LeftButton);
    retype(form.Text1[0], "3");
    QTest::mouseClick(form.cmdOk, Qt::LeftButton);
    // The caption comes from the presets held in memory, so it shows 3.00 although nothing reached
    // the disk.
    EXPECT_EQ(captions(form)[0], "3.00");
    reactivate(form);
    // Activation reads again, finds no file and falls back to 2.
    EXPECT_EQ(captions(form)[0], "2.00");
    // The variable belongs to the whole process, so it is put back for the tests that follow.
    qputenv("XDG_CONFIG_HOME", config);
}

// One row of the key filter table: the box's starting text, whether it is selected, the keys typed
// and the text expected. The name becomes part of the test's name, so it must be unique and made
// of letters, digits and underscores.
struct KeyCase {
    const char* name;
    QString before;
    bool selectAll;
    QString typed;  // "\b" is backspace
    QString after;
};

// GoogleTest finds this by its name and prints the row's name instead of the bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class PickerKeyFilterTest : public PickerTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PickerKeyFilterTest, KeepsDigitsOneDecimalPointAndBackspace) {
    const KeyCase& c = GetParam();
    Form1 form;
    open(form, folder.path());
    QTest::mouseDClick(form.Label2, Qt::LeftButton);
    QLineEdit* box = form.Text1[3];
    retype(box, "");
    // Set directly, so the starting text does not depend on the filter under test; the cursor ends
    // up behind it.
    box->setText(c.before);
    if (c.selectAll) box->selectAll();
    for (const QChar ch : c.typed) {
        // Backspace is sent as its own key; the other characters go one at a time, so each meets
        // the box as the previous one left it.
        if (ch == u'\b')
            QTest::keyClick(box, Qt::Key_Backspace);
        else
            QTest::keyClicks(box, QString(ch));
    }
    EXPECT_EQ(box->text(), c.after);
}

// In "second_point" the box holds 1.5, so both typed points are dropped and only the 2 is added,
// giving 1.52. In "selected_point_still_counts" the point is refused although it would replace the
// selection, so 1.5 stays. In "backspace" two erasures turn 1.25 into "1.", and the 7 makes 1.7.
INSTANTIATE_TEST_SUITE_P(
    Keys, PickerKeyFilterTest,
    ::testing::Values(KeyCase{"digits_and_a_point", "", false, "1.25", "1.25"},
                      KeyCase{"second_point", "1.5", false, ".2.", "1.52"},
                      KeyCase{"selected_point_still_counts", "1.5", true, ".", "1.5"},
                      KeyCase{"letters_signs_blanks", "", false, "a-+ e,E3", "3"},
                      KeyCase{"backspace", "1.25", false, "\b\b7", "1.7"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PickerTest, KeyFilterControlCharactersAreDiscardedButEditingKeysWork) {
    Form1 form;
    open(form, folder.path());
    QTest::mouseDClick(form.Label2, Qt::LeftButton);
    QLineEdit* box = form.Text1[0];
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);
    // Delete took the 2 from "2.00", so the filter does not swallow editing keys.
    EXPECT_EQ(box->text(), ".00");
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Escape);
    // Return and Escape neither add a character nor change the text.
    EXPECT_EQ(box->text(), ".00");
}

// A plain test rather than one on the fixture, because its folder is made with a locale; it
// therefore sets the tag and shows the form itself.
TEST(PickerLocaleTest, CommaDecimalLocaleUsesTheCommaThroughout) {
    PresetFolder folder(QLocale(QLocale::German, QLocale::Germany));
    folder.write("[Zoom_Factors]\nZoom0=1,25\n");
    Form1 form;
    form.setTag(folder.path());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(form.cmd[0]->text(), "1,25");
    QTest::mouseDClick(form.Label2, Qt::LeftButton);
    EXPECT_EQ(form.Text1[0]->text(), "1,25");
    // Only the user's own separator can be typed, so what is typed reads as the user means it.
    QLineEdit* box = form.Text1[1];
    QTest::keyClick(box, Qt::Key_End);
    while (!box->text().isEmpty()) QTest::keyClick(box, Qt::Key_Backspace);
    // The point is dropped as a foreign character, the first comma is kept and the second refused,
    // which leaves 15,7.
    QTest::keyClicks(box, "1.5,7,");
    EXPECT_EQ(box->text(), "15,7");
    QTest::mouseClick(form.cmdOk, Qt::LeftButton);
    // The file is written with the comma too, matching how 1,25 was read from it above.
    EXPECT_EQ(folder.read(), "[Zoom_Factors]\nZoom0=1,25\nZoom1=15,7\nZoom2=2\nZoom3=2\nZoom4=2\n");
    QTest::mouseClick(form.cmd[1], Qt::LeftButton);
    EXPECT_EQ(form.Tag(), "15,7");
}

}  // namespace
}  // namespace magnifystep
