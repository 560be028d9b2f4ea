// The host program driven from a second process over a private session bus: open a sample,
// add a line, read it back, quit.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include "automation/error.h"
#include "automation/ref.h"
#include "automation/remote/running.h"

namespace {

using automation::Ref;

QCoreApplication& qtApp() {
    static int argc = 1;
    static char arg0[] = "host_dbus_test";
    static char* argv[] = {arg0, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Attaches to the running host, waiting for it to come up.
Ref attach(QProcess& host) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        try {
            return Ref(automation::getActiveObject("Quillex.Application"));
        } catch (const automation::Error& e) {
            if (clock.elapsed() > 20000 || host.state() == QProcess::NotRunning) throw;
            QThread::msleep(50);
        }
    }
}

class HostProgram : public testing::Test {
  protected:
    void SetUp() override {
        qtApp();
        host.setProcessChannelMode(QProcess::ForwardedChannels);
        host.start(QStringLiteral(QUILLEX_PROGRAM),
                   {QStringLiteral("--headless"), QStringLiteral(QUILLEX_SAMPLES "/model.qxd")});
        ASSERT_TRUE(host.waitForStarted(10000));
    }
    void TearDown() override {
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished(5000);
        }
    }
    QProcess host;
};

TEST_F(HostProgram, OpensAddsReadsBackAndQuits) {
    Ref app = attach(host);
    // The drawing named on the command line is open and active.
    Ref active(app.get("ActiveDrawing"));
    ASSERT_TRUE(active);
    EXPECT_EQ(active.get("Title").toUtf8(), "model.qxd");

    // A second one, opened by the client; a bad path fails and the host goes on.
    Ref drawings(app.get("Drawings"));
    try {
        drawings.call("Open", u"/nonexistent/x.qxd");
        FAIL() << "opening a missing file succeeded";
    } catch (const automation::Error& e) {
        EXPECT_NE(e.description().find("/nonexistent/x.qxd"), std::string::npos) << e.description();
    }
    Ref drawing(drawings.call("Open", automation::toUtf16(QUILLEX_SAMPLES "/paper.qxd")));
    EXPECT_EQ(drawing.get("Title").toUtf8(), "paper.qxd");
    const automation::Variant tileMode =
        Ref(Ref(drawing.get("Properties")).get("Item", u"TileMode")).get("Value", std::int32_t{0});
    EXPECT_EQ(tileMode, automation::Variant(std::int16_t{0})) << automation::describe(tileMode);

    Ref graphics(drawing.get("Graphics"));
    const std::int32_t before = graphics.get("Count").toI4();
    EXPECT_EQ(before, 6);
    Ref line(graphics.call("AddLineSingle", 1.5, 2.5, 0.0, 30.25, 40.125, 0.0));
    EXPECT_EQ(graphics.get("Count").toI4(), before + 1);

    // Read back through a fresh path from the application, not the returned object.
    Ref again(Ref(Ref(app.get("ActiveDrawing")).get("Graphics")).call("Item", before));
    EXPECT_EQ(again.get("ID").toI4(), line.get("ID").toI4());
    Ref vertices(again.get("Vertices"));
    ASSERT_EQ(vertices.get("Count").toI4(), 2);
    Ref end(vertices.call("Item", std::int32_t{1}));
    EXPECT_EQ(end.get("X").toR8(), 30.25);
    EXPECT_EQ(end.get("Y").toR8(), 40.125);

    app.call("Quit");
    ASSERT_TRUE(host.waitForFinished(10000)) << "the host did not end after Quit";
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0);
}

// The program with its window (offscreen): the window follows a client's opening, adding and
// closing without a message of its own in the way, and Quit still ends it without a question.
TEST(HostWindow, FollowsAClientAndQuits) {
    qtApp();
    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedChannels);
    host.start(QStringLiteral(QUILLEX_PROGRAM), {QStringLiteral(QUILLEX_SAMPLES "/model.qxd")});
    ASSERT_TRUE(host.waitForStarted(10000));
    Ref app = attach(host);
    Ref drawings(app.get("Drawings"));
    auto settle = [] { QThread::msleep(250); };  // past the window's look at the engine
    Ref(Ref(app.get("ActiveDrawing")).get("Graphics"))
        .call("AddLineSingle", 1.0, 1.0, 0.0, 9.0, 9.0, 0.0);
    settle();
    Ref(drawings.call("Add")).call("Activate");
    settle();
    Ref(app.get("ActiveDrawing")).call("Close", false);
    settle();
    drawings.call("Open", automation::toUtf16(QUILLEX_SAMPLES "/paper.qxd"));
    settle();
    drawings.call("CloseAll");
    settle();
    // Still answering: nothing modal is waiting in the window.
    EXPECT_EQ(drawings.get("Count").toI4(), 0);
    Ref(drawings.call("Add")).get("Title");
    app.call("Quit");
    ASSERT_TRUE(host.waitForFinished(10000)) << "the host did not end after Quit";
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0);
}

}  // namespace
