// The plug-in lists in the settings: what hand-written files read as, what is written, and
// which names the command line takes.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <memory>
#include <vector>

#include "automation/classregistry.h"
#include "config.h"
#include "platform/settings.h"
#include "testsupport/programrun.h"
#include "testsupport/qtapp.h"
#include "testsupport/qtfiles.h"

namespace {

using quillex::app::PluginConfig;

QString settingsPath() {
    return platform::settingsFile(QStringLiteral("Quillex"));
}

void writeSettings(const QByteArray& text) {
    QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
    testsupport::writeFile(settingsPath(), text);
}

QByteArray readSettings() {
    return testsupport::readFile(settingsPath());
}

class Config : public testing::Test {
  protected:
    void SetUp() override {
        testsupport::coreApplication();
        QFile::remove(settingsPath());
    }
    void TearDown() override { QFile::remove(settingsPath()); }
};

// A hand-written "Tools=A;B;C" used to keep only "A": INI readers of QSettings' kind take
// the ';' for a comment.
TEST_F(Config, HandWrittenListsReadAsWritten) {
    struct Case {
        const char* text;
        QStringList expected;
    };
    const Case cases[] = {
        {"Tools=A;B;C\n", {"A", "B", "C"}},
        {"Tools=A, B, C\n", {"A", "B", "C"}},
        {"Tools = A,B ;C,, A\n", {"A", "B", "C"}},
        {"Tools=\"A;B\"\n", {"A", "B"}},  // as earlier versions wrote a list
        {"Tools=-\n", {}},
        {"Tools=\n", {}},
        {"Other=1\n", {quillex::app::kDefaultTool}},  // nothing stored: the default
    };
    for (const Case& c : cases) {
        writeSettings(QByteArray("[Plugins]\n") + c.text);
        EXPECT_EQ(PluginConfig::load().tools, c.expected) << c.text;
    }
}

// Lists are written "A, B, C": readable by hand and a list to QSettings too; an empty list is
// written as such, not as "nothing stored".
TEST_F(Config, ListsRoundTripInAReadableForm) {
    PluginConfig config;
    config.regenMethods = {};
    config.tools = {"A.Tool", "B.Tool", "C.Tool"};
    ASSERT_TRUE(config.save());
    EXPECT_TRUE(readSettings().contains("Tools=A.Tool, B.Tool, C.Tool")) << readSettings().data();
    const PluginConfig back = PluginConfig::load();
    EXPECT_EQ(back.tools, config.tools);
    EXPECT_TRUE(back.regenMethods.isEmpty());
    QSettings settings(settingsPath(), QSettings::IniFormat);
    EXPECT_EQ(settings.value("Plugins/Tools").toStringList(), config.tools);
}

TEST(NameProblem, TakesRegisteredNamesOnly) {
    for (const char* good : {"Todaymark.Regen", "MagnifyStep.StepTool", "x"})
        EXPECT_TRUE(quillex::app::nameProblem(QString::fromUtf8(good)).isEmpty()) << good;
    for (const char* bad : {"", " ", "a;b", "a,b", "a b", "\tA", "\"A\"", "-"})
        EXPECT_FALSE(quillex::app::nameProblem(QString::fromUtf8(bad)).isEmpty()) << bad;
}

using testsupport::ProgramRun;

ProgramRun quillex(const QStringList& args) {
    return testsupport::runProgram(QStringLiteral(QUILLEX_PROGRAM), args);
}

// The command line refuses what is no name, and a name no class is registered under, and
// stores nothing then.
TEST_F(Config, TheCommandLineChecksNames) {
    struct Case {
        QStringList args;
        int code;
        const char* message;  // in the error output
    };
    const Case cases[] = {
        {{"--add-tool", "a;b"}, 2, "\"a;b\" is not a registered name"},
        {{"--add-tool", " "}, 2, "\" \" is not a registered name"},
        {{"--add-regen", ""}, 2, "is not a registered name"},
        {{"--add-tool", "Good.One", "--add-tool", "a,b"}, 2, "\"a,b\""},
    };
    for (const Case& c : cases) {
        const ProgramRun r = quillex(c.args);
        EXPECT_EQ(r.status, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(settingsPath())) << "nothing is stored";
    }
    // A name no class is registered under is not added: the host could never create it.
    const ProgramRun refused = quillex({"--add-tool", "No.Such.Tool", "--list"});
    EXPECT_EQ(refused.status, 1) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("no class is registered as \"No.Such.Tool\""))
        << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(settingsPath())) << "nothing is stored";
    // A registered one is.
    ASSERT_EQ(quillex({"--remove-tool", quillex::app::kDefaultTool}).status, 0);
    const ProgramRun added = quillex({"--add-tool", quillex::app::kDefaultTool, "--list"});
    EXPECT_EQ(added.status, 0) << added.err.toStdString();
    EXPECT_FALSE(added.err.contains("not added")) << added.err.toStdString();
    EXPECT_EQ(PluginConfig::load().tools, QStringList{quillex::app::kDefaultTool});
}

// A disk that fills while the lists are stored: the program says so, naming the file and the
// reason, and the file is as it was.
TEST_F(Config, AFullDiskLeavesTheListsAsTheyWere) {
    const QByteArray before = "[Plugins]\nRegenMethods=Todaymark.Regen\nTools=-\n";
    writeSettings(before);
    QProcess p;
    p.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &cap);
    });
    p.start(QStringLiteral(QUILLEX_PROGRAM), {"--add-tool", quillex::app::kDefaultTool});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(settingsPath()) &&
                err.contains(QString::fromUtf8(std::strerror(EFBIG))))
        << err.toStdString();
    EXPECT_EQ(readSettings(), before);
}

// Programs editing the lists at once keep each other's edits.
TEST_F(Config, ConcurrentAddsAreAllKept) {
    constexpr int kPrograms = 10;
    // Names are taken only when a class is registered under them; the library is never loaded.
    for (int i = 0; i < kPrograms; ++i)
        automation::classes::add(
            {.progId = "Tool.Number" + std::to_string(i),
             .classId = "{5B0E6A20-00A0-4C6B-9A57-3B1D2E4F6A" + std::to_string(10 + i) + "}",
             .className = "StepTool",
             .library = "/nonexistent/libtool.so"});
    std::vector<std::unique_ptr<QProcess>> programs;
    for (int i = 0; i < kPrograms; ++i) {
        programs.push_back(std::make_unique<QProcess>());
        programs.back()->start(QStringLiteral(QUILLEX_PROGRAM),
                               {"--add-tool", QString("Tool.Number%1").arg(i)});
    }
    for (const auto& p : programs) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    const QStringList tools = PluginConfig::load().tools;
    for (int i = 0; i < kPrograms; ++i)
        EXPECT_TRUE(tools.contains(QString("Tool.Number%1").arg(i)))
            << i << " lost; stored: " << tools.join(", ").toStdString();
    for (int i = 0; i < kPrograms; ++i)
        automation::classes::remove("Tool.Number" + std::to_string(i));
}

}  // namespace
