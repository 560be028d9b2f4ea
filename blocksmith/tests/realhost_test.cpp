// Blocksmith against the real host program: a second process on the test's private session
// bus, attached by its registered name, inspected through automation afterwards.

#include <gtest/gtest.h>

#include <qpa/qwindowsysteminterface.h>
#include <QTest>
#include <QTimer>

#include "form1.h"
#include "platform/messagebox.h"
#include "platform/windowhelpers.h"
#include "testsupport/hostprocess.h"
#include "testsupport/programrun.h"

namespace blocksmith {
namespace {

using automation::Ref;
using automation::Variant;
using testsupport::HostProcess;

const QString kSample = QStringLiteral(QUILLEX_SAMPLES "/model.qxd");

Ref activeDrawing(const HostProcess& host) {
    return Ref(host.application().get("ActiveDrawing"));
}

// The block of the active drawing with that name, or none.
Ref findBlock(const HostProcess& host, std::u16string_view name) {
    const Ref blocks(activeDrawing(host).get("Blocks"));
    const std::int32_t n = blocks.get("Count").toI4();
    for (std::int32_t i = 0; i < n; ++i) {
        Ref block(blocks.get("Item", i));
        if (block.get("Name").toString() == name) return block;
    }
    return {};
}

// The graphic holding the star's vertices: the first graphic that has vertices, depth first.
Ref starOf(const Ref& graphic) {
    if (Ref(graphic.get("Vertices")).get("Count").toI4() > 0) return graphic;
    const Ref children(graphic.get("Graphics"));
    for (std::int32_t i = 0; i < children.get("Count").toI4(); ++i)
        if (Ref star = starOf(Ref(children.get("Item", i)))) return star;
    return {};
}

std::int32_t count(const Ref& object, std::string_view collection) {
    return Ref(object.get(collection)).get("Count").toI4();
}

// The click driver run to its end: a click on Form1's button in a process of its own.
testsupport::ProgramRun clickOnce() {
    return testsupport::runProgram(QStringLiteral(CLICK_DRIVER), {});
}

TEST(RealHostTest, MakeBlockBuildsTheStarBlockAndProperty) {
    HostProcess host({kSample});
    ASSERT_TRUE(host.application());
    const Ref drawing = activeDrawing(host);
    const std::int32_t graphicsBefore = count(drawing, "Graphics");
    const std::int32_t blocksBefore = count(drawing, "Blocks");

    platform::MessageCapture messages;
    Form1 form;
    form.show();
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    EXPECT_TRUE(messages.boxes().empty());

    EXPECT_EQ(count(drawing, "Graphics"), graphicsBefore + 1) << "the group stays in the drawing";
    EXPECT_EQ(count(drawing, "Blocks"), blocksBefore + 1);
    const Ref block = findBlock(host, u"MyBlock");
    ASSERT_TRUE(block);
    const Ref first(Ref(block.get("Graphics")).get("Item", std::int16_t{0}));
    const Variant value =
        Ref(Ref(first.get("Properties")).get("Item", u"MyProperty")).get("Value", std::int16_t{0});
    EXPECT_EQ(value, Variant(u"1500")) << automation::describe(value);

    const Ref star = starOf(first);
    ASSERT_TRUE(star);
    const Ref vertices(star.get("Vertices"));
    ASSERT_EQ(vertices.get("Count").toI4(), 5);
    const double expected[5][3] = {
        {2.35, 4.8, 0}, {4.25, 0, 0}, {0, 3, 0}, {4.75, 3, 0}, {1, 0, 0}};
    for (std::int32_t i = 0; i < 5; ++i) {
        const Ref v(vertices.get("Item", i));
        EXPECT_EQ(v.get("X").toR8(), expected[i][0]) << "vertex " << i;
        EXPECT_EQ(v.get("Y").toR8(), expected[i][1]) << "vertex " << i;
        EXPECT_EQ(v.get("Z").toR8(), expected[i][2]) << "vertex " << i;
    }

    // The same name again: another star, the message, and no second block.
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), std::vector<QString>{"Block with that name already exists"});
    EXPECT_EQ(count(drawing, "Graphics"), graphicsBefore + 2);
    EXPECT_EQ(count(drawing, "Blocks"), blocksBefore + 1);
}

// A click on the button as the window system delivers it, queued behind what is already there.
void queueClick(QWidget& button) {
    QWindow* window = button.window()->windowHandle();
    const QPointF local = button.mapTo(button.window(), button.rect().center());
    const QPointF global = button.mapToGlobal(button.rect().center());
    using Queued = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, Qt::LeftButton,
                                                     Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, Qt::NoButton,
                                                     Qt::LeftButton, QEvent::MouseButtonRelease);
}

// The user clicks again while Make Block waits for a busy host. The wait serves no input, so
// the first build is never entered again half-way; the second click comes after it as a click
// of its own and finds the name taken.
TEST(RealHostTest, AClickWhileTheHostIsBusyWaitsForTheBuildInProgress) {
    HostProcess host({kSample});
    ASSERT_TRUE(host.application());
    const Ref drawing = activeDrawing(host);
    const std::int32_t graphicsBefore = count(drawing, "Graphics");
    const std::int32_t blocksBefore = count(drawing, "Blocks");

    platform::MessageCapture messages;
    Form1 form;
    form.show();
    host.pause();
    // Timers run only once the click below waits for the paused host.
    bool waited = false;
    QTimer::singleShot(0, &form, [&] {
        waited = true;
        fprintf(stderr, "TIMER\n");
        queueClick(*form.Command1);
        QTimer::singleShot(0, &form, [&] {
            fprintf(stderr, "RESUME %d\n", QWindowSystemInterface::windowSystemEventsQueued());
            host.resume();
        });
    });
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    ASSERT_TRUE(waited);

    EXPECT_TRUE(messages.boxes().empty());
    EXPECT_EQ(count(drawing, "Graphics"), graphicsBefore + 1) << "one star group, not two";
    EXPECT_EQ(count(drawing, "Blocks"), blocksBefore + 1);
    const Ref block = findBlock(host, u"MyBlock");
    ASSERT_TRUE(block);
    const Ref star = starOf(Ref(Ref(block.get("Graphics")).get("Item", std::int16_t{0})));
    ASSERT_TRUE(star);
    EXPECT_EQ(Ref(star.get("Vertices")).get("Count").toI4(), 5) << "a star of its own points";

    while (QWindowSystemInterface::windowSystemEventsQueued() > 0)
        QCoreApplication::processEvents();
    EXPECT_EQ(messages.texts(), std::vector<QString>{"Block with that name already exists"});
    EXPECT_EQ(count(drawing, "Blocks"), blocksBefore + 1);
}

TEST(RealHostTest, WithoutAHostTheProgramReportsAndEnds) {
    const testsupport::ProgramRun run = clickOnce();
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.out.startsWith("[Blocksmith] Run-time error '462':")) << run.out.toStdString();
}

TEST(RealHostTest, AHostWithoutAnActiveDrawingReportsAndEndsWithNothingChanged) {
    HostProcess host;
    ASSERT_TRUE(host.application());
    ASSERT_FALSE(activeDrawing(host));
    const testsupport::ProgramRun run = clickOnce();
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.out.startsWith("[Blocksmith] Run-time error '91':")) << run.out.toStdString();
    EXPECT_EQ(count(host.application(), "Drawings"), 0);
    EXPECT_TRUE(host.running());
}

}  // namespace
}  // namespace blocksmith
