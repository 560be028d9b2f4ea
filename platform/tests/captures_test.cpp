/*
 * These tests run the platform layer's message boxes, beeps, file and modal dialogs, help, program
 * starts and error reports against capture objects, so that nobody has to answer a window. A test
 * creates a capture, makes the platform call and then reads back what the capture recorded. A
 * capture works for the scope it lives in, so it must exist before the call, and an inner message
 * capture takes over from the outer one until it is destroyed. The program title is shared by the
 * whole process, so the tests that set it clear it again. Some tests leave the capture out to
 * reach the real modal loop, process exit, help or program start.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/filedialog.h"
#include "platform/help.h"
#include "platform/messagebox.h"
#include "platform/process.h"
#include "platform/windowhelpers.h"

namespace {

using platform::Icon;
using platform::MessageRecord;

TEST(MessageCapture, RecordsBoxesWithTheProgramTitleAsDefaultCaption) {
    // While no program title is set, the caption falls back to this name, as the first expected
    // record shows.
    QCoreApplication::setApplicationName("platform-tests");
    platform::MessageCapture capture;
    platform::messageBox("Plain");
    platform::setProgramTitle("Draftbench");
    platform::messageBox("Titled");
    platform::messageBox("Own caption", "Main window", Icon::Information);
    // The title outlives this test, so it is cleared here; otherwise "Draftbench" would turn up in
    // later tests of the same process.
    platform::setProgramTitle({});
    const std::vector<MessageRecord> expected{
        {"Plain", "platform-tests", Icon::None, platform::Buttons::OK},
        {"Titled", "Draftbench", Icon::None, platform::Buttons::OK},
        {"Own caption", "Main window", Icon::Information, platform::Buttons::OK},
    };
    // Comparing the whole list checks the order and the number of boxes as well, and shows that a
    // call without an icon or buttons is recorded as None and OK.
    EXPECT_EQ(capture.boxes(), expected);
}

TEST(MessageCapture, NestsAndSeesTheMomentOfEachBox) {
    platform::MessageCapture outer;
    int seenWhileShowing = 0;
    {
        platform::MessageCapture inner;
        // The handler is called while messageBox runs. The comparison adds 1 for a match and 0
        // otherwise, so the final count of 1 means it saw the "inner" box exactly once.
        inner.onBox([&](const MessageRecord& box) { seenWhileShowing += box.text == "inner"; });
        platform::messageBox("inner");
        EXPECT_EQ(inner.texts(), std::vector<QString>{"inner"});
    }
    // The inner capture ended with its block, so this box goes to the outer one. The outer list
    // holds just "outer", which shows that the inner box was not passed on.
    platform::messageBox("outer");
    EXPECT_EQ(outer.texts(), std::vector<QString>{"outer"});
    EXPECT_EQ(seenWhileShowing, 1);
}

TEST(BeepCapture, CountsBeeps) {
    platform::BeepCapture beeps;
    for (int i = 0; i < 3; ++i) platform::beep();
    EXPECT_EQ(beeps.count(), 3);
}

TEST(FileDialogCapture, AnswersInOrderThenCancels) {
    platform::FileDialogCapture dialogs;
    // Answers are used up in the order they are queued: two are queued for three calls, and the
    // third call gets the same empty result as a cancel.
    dialogs.answer("/tmp/a.qxd");
    dialogs.cancel();
    const platform::OpenFileRequest request{
        "Open", "Quillex drawing Files (*.qxd)|*.qxd", true, {}};
    EXPECT_EQ(platform::getOpenFileName(nullptr, request), "/tmp/a.qxd");
    EXPECT_EQ(platform::getOpenFileName(nullptr, request), QString());
    EXPECT_EQ(platform::getOpenFileName(nullptr, request), QString()) << "no answer left";
    // Cancelled and unanswered calls are recorded too, hence 3. ASSERT stops the test here because
    // the next lines index into the list.
    ASSERT_EQ(dialogs.requests().size(), 3u);
    EXPECT_EQ(dialogs.requests()[0].title, "Open");
    EXPECT_TRUE(dialogs.requests()[0].mustExist);
}

TEST(FileDialog, FilterInTheToolkitForm) {
    // The bar form alternates descriptions and patterns; the toolkit form puts the patterns in
    // parentheses, with blanks for semicolons, and joins the filters with ";;". A description that
    // already ends in its pattern, as in the first row, does not get it a second time.
    struct Case {
        const char* bar;
        const char* toolkit;
    };
    const Case cases[] = {
        {"Quillex drawing Files (*.qxd)|*.qxd", "Quillex drawing Files (*.qxd)"},
        {"Pictures|*.png;*.bmp", "Pictures (*.png *.bmp)"},
        {"Drawings|*.qxd|All Files (*.*)|*.*", "Drawings (*.qxd);;All Files (*.*)"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::toolkitFilter(c.bar), c.toolkit) << c.bar;
}

TEST(ShowModal, ReturnsWhenTheWindowHides) {
    QWidget picker;
    // Declared after its parent, so it is destroyed first and leaves the picker's child list; in
    // the other order the picker would delete an object on the stack.
    QPushButton button("preset", &picker);
    bool pressed = false;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        pressed = true;
        picker.hide();
    });
    // This runs inside showModal, once the window is visible and modal. The click hides the
    // picker, and that is what lets showModal return.
    platform::ModalCapture modal([&](QWidget& window) {
        EXPECT_EQ(&window, &picker);
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.isModal());
        QTest::mouseClick(&button, Qt::LeftButton);
    });
    platform::showModal(picker);
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(modal.count(), 1);

    // A handler that leaves the window open: the capture hides it, so nothing waits.
    platform::ModalCapture idle;
    platform::showModal(picker);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_FALSE(picker.isModal()) << "the modality is restored";
}

TEST(ShowModal, WithoutCaptureHidingFromAnEventEndsIt) {
    QWidget window;
    // The timer is queued before showModal blocks and can fire only once an event loop runs, so
    // the test also proves that showModal runs one and leaves it when the window hides.
    QTimer::singleShot(0, &window, [&] { window.hide(); });
    platform::showModal(window);
    EXPECT_FALSE(window.isVisible());
}

TEST(SkipOnFailure, SwallowsAutomationAndToolkitFailures) {
    // Counts the actions that run to their end. With two failures between the two good calls, a
    // final 2 shows that a swallowed failure does not disturb later work.
    int ran = 0;
    EXPECT_TRUE(platform::skipOnFailure([&] { ++ran; }));
    EXPECT_FALSE(platform::skipOnFailure([&] { throw automation::Error::typeMismatch(); }));
    EXPECT_FALSE(platform::skipOnFailure([&] { throw std::runtime_error("toolkit"); }));
    EXPECT_TRUE(platform::skipOnFailure([&] { ++ran; }));
    EXPECT_EQ(ran, 2);
}

TEST(UnhandledError, ShowsNumberAndDescriptionThenAsksToExit) {
    platform::setProgramTitle("Blocksmith");
    platform::MessageCapture boxes;
    // Takes the exit request in place of the process; without it, the report would end the test
    // program, as the next test shows.
    platform::ExitCapture exits;
    platform::reportUnhandledError(automation::Error(91, "Object variable not set"));
    platform::setProgramTitle({});
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Run-time error '91':\n\nObject variable not set");
    EXPECT_EQ(boxes.boxes()[0].caption, "Blocksmith");
    EXPECT_EQ(exits.statuses(), std::vector<int>{1});
}

TEST(UnhandledError, RealExitEndsTheProcessWithStatusOne) {
    // The block runs in a child process. The box is still captured, so nothing waits for a user,
    // but no exit capture exists and the exit is real. The empty pattern accepts whatever the
    // child prints.
    EXPECT_EXIT(
        {
            platform::MessageCapture boxes;
            platform::reportUnhandledError(automation::Error(5, "Invalid call"));
            QCoreApplication::exec();  // the exit request ends the first loop
        },
        ::testing::ExitedWithCode(1), "");
}

TEST(HelpAndProcessCaptures, RecordAndFailOnRequest) {
    platform::HelpCapture help;
    QWidget window;
    platform::winHelp(&window, "/x/help.hlp", platform::kHelpContents, 0);
    // Set after the first call, so that one succeeds and the next one throws. The failing request
    // is still recorded, which is why two are expected.
    help.failWith(automation::Error(53, "File not found"));
    EXPECT_THROW(platform::winHelp(&window, "/x/help.hlp", platform::kHelpPartialKey, 8),
                 automation::Error);
    ASSERT_EQ(help.requests().size(), 2u);
    // The command is compared as a number, so a changed kHelpPartialKey constant fails here.
    EXPECT_EQ(help.requests()[1].command, 0x105u);
    EXPECT_EQ(help.requests()[1].window, &window);

    platform::ProcessCapture starts;
    platform::startProgram("/usr/bin/msinfo");
    ASSERT_EQ(starts.starts().size(), 1u);
    EXPECT_EQ(starts.starts()[0].program, "/usr/bin/msinfo");
}

TEST(HelpAndProcess, RealFailuresAreErrors) {
    // A try block rather than EXPECT_THROW, because the error number has to be checked too.
    try {
        platform::winHelp(nullptr, "/nonexistent/help.hlp", platform::kHelpContents, 0);
        FAIL() << "no error";
    } catch (const automation::Error& e) {
        EXPECT_EQ(e.number(), 53);
    }
    EXPECT_THROW(platform::startProgram("/nonexistent/MSINFO32.EXE"), automation::Error);
    // Text with blanks and shell characters is one file name, never a command line.
    EXPECT_THROW(platform::startProgram("/bin/true; touch /tmp/x"), automation::Error);
    EXPECT_NO_THROW(platform::startProgram("/bin/true"));
    // Registry texts come quoted and with backslash separators.
    EXPECT_NO_THROW(platform::startProgram("\"\\bin\\true\""));
    // Backslashes count as separators here as well, while a folder such as /bin is not accepted as
    // a file.
    EXPECT_TRUE(platform::fileExists("\\bin\\true"));
    EXPECT_FALSE(platform::fileExists("/bin"));
    EXPECT_THROW(platform::startProgram("/etc/hostname"), automation::Error) << "not a program";
}

}  // namespace
