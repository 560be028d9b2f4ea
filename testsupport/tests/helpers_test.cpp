// The shared test helpers where a test relies on more than their names say: what a missing
// file reads as, how a crashed or failing program reports, and that waiting for a host that
// ends without coming up fails at once.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "automation/error.h"
#include "testsupport/files.h"
#include "testsupport/hostprocess.h"
#include "testsupport/programrun.h"
#include "testsupport/qtapp.h"

namespace {

using testsupport::runProgram;

TEST(Files, WriteThenReadGivesTheBytesAndAMissingFileReadsEmpty) {
    QTemporaryDir dir;
    const std::filesystem::path file = dir.filePath(QStringLiteral("f")).toStdString();
    const std::string bytes("a\r\n\0b", 5);
    testsupport::writeFile(file, bytes);
    EXPECT_EQ(testsupport::readFile(file), bytes);
    EXPECT_EQ(testsupport::readFile(file.string() + ".missing"), "");
}

TEST(ProgramRun, ReportsTheExitCodeOutputsCrashesAndWhereItRan) {
    testsupport::coreApplication();
    const QString sh = QStringLiteral("/bin/sh");
    const testsupport::ProgramRun failed = runProgram(sh, {"-c", "echo out; echo err >&2; exit 3"});
    EXPECT_EQ(failed.status, 3);
    EXPECT_EQ(failed.out, "out\n");
    EXPECT_EQ(failed.err, "err\n");

    EXPECT_EQ(runProgram(sh, {"-c", "kill -SEGV $$"}).status, -1) << "a crash is no exit code";
    EXPECT_EQ(runProgram(QStringLiteral("/nonexistent/program"), {}).status, -1);

    QTemporaryDir dir;
    QProcessEnvironment env;
    env.insert(QStringLiteral("GREETING"), QStringLiteral("hello"));
    const testsupport::ProgramRun where =
        runProgram(sh, {"-c", "echo $GREETING; pwd -P"}, env, dir.path());
    EXPECT_EQ(where.status, 0);
    EXPECT_EQ(where.out, "hello\n" + QDir(dir.path()).canonicalPath() + "\n");
}

// A process that ends without publishing the host fails the wait as soon as it has ended.
TEST(AttachWhenUp, FailsWhenTheProcessEndsWithoutComingUp) {
    testsupport::coreApplication();
    QProcess notAHost;
    notAHost.start(QStringLiteral("/bin/true"), {});
    ASSERT_TRUE(notAHost.waitForFinished(10000));
    EXPECT_THROW(testsupport::attachWhenUp(notAHost, std::chrono::hours(1)), automation::Error);
}

}  // namespace
