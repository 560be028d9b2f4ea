// An installation into a fresh prefix works on its own: from an environment that names no
// build tree, no registry and no library path, the installed host opens a drawing, a client
// adds a date graphic through automation and sees its text, and the Draftbench tour runs.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include "automation/error.h"
#include "automation/ref.h"
#include "testsupport/files.h"
#include "testsupport/hostprocess.h"
#include "testsupport/programrun.h"
#include "testsupport/qtapp.h"

namespace {

using automation::Ref;

struct Installation {
    QTemporaryDir dir;
    QString prefix = dir.filePath(QStringLiteral("prefix"));
    QString home = dir.filePath(QStringLiteral("home"));
    QString output;  // of the installation run

    bool install() {
        QProcess cmake;
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        cmake.start(QStringLiteral(QX_CMAKE),
                    {QStringLiteral("--install"), QStringLiteral(QX_BUILD_DIR),
                     QStringLiteral("--prefix"), prefix});
        const bool ok = cmake.waitForFinished(300000) && cmake.exitCode() == 0;
        output = QString::fromUtf8(cmake.readAll());
        return ok && QDir().mkpath(home);
    }
    QString bin(const char* program) const { return prefix + QStringLiteral("/bin/") + program; }
    QString sample(const char* name) const {
        return prefix + QStringLiteral("/" QX_INSTALL_DATADIR "/samples/") + name;
    }

    // What a user's session holds, and nothing of the build: the session bus of this test,
    // a home of its own, offscreen for want of a display.
    QProcessEnvironment environment() const {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QProcessEnvironment mine = QProcessEnvironment::systemEnvironment();
        // The bus, and the sanitizers' settings of a sanitizer build: neither names the build.
        for (const char* kept :
             {"DBUS_SESSION_BUS_ADDRESS", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (mine.contains(QString::fromUtf8(kept)))
                env.insert(QString::fromUtf8(kept), mine.value(QString::fromUtf8(kept)));
        return env;
    }
};

class Installed : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        testsupport::coreApplication();
        installation = new Installation;
        ASSERT_TRUE(installation->install()) << installation->output.toStdString();
    }
    static void TearDownTestSuite() {
        delete installation;
        installation = nullptr;
    }
    static Installation* installation;
};
Installation* Installed::installation = nullptr;

TEST_F(Installed, HostOpensADrawingAndRegeneratesADateGraphic) {
    QProcess host;
    host.setProcessEnvironment(installation->environment());
    host.setProcessChannelMode(QProcess::ForwardedChannels);
    host.start(installation->bin("quillex"),
               {QStringLiteral("--headless"), installation->sample("model.qxd")});
    ASSERT_TRUE(host.waitForStarted(10000));
    {
        Ref app = testsupport::attachWhenUp(host, std::chrono::seconds(60));
        Ref drawing(app.get("ActiveDrawing"));
        ASSERT_TRUE(drawing) << "the drawing named on the command line is open";
        EXPECT_EQ(drawing.get("Title").toUtf8(), "model.qxd");

        // The date method comes from the installed plug-in, found through the installed
        // registry.
        Ref date(Ref(drawing.get("Graphics"))
                     .call("Add", automation::Variant(), automation::Variant(u"Todaymark.Regen")));
        date.call("Regenerate");
        const Ref children(date.get("Graphics"));
        ASSERT_EQ(children.get("Count").toI4(), 1);
        const Ref text(children.call("Item", 0));
        EXPECT_FALSE(text.get("Text").toUtf8().empty());

        // Everything the host mapped is the installation's: nothing of the build tree.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(host.processId()));
        ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
        const QString mapped = QString::fromUtf8(maps.readAll());
        EXPECT_TRUE(mapped.contains(installation->prefix +
                                    QStringLiteral("/" QX_INSTALL_PLUGINDIR "/libdayglyph.so")));
        EXPECT_FALSE(mapped.contains(QStringLiteral(QX_BUILD_DIR "/"))) << mapped.toStdString();
        app.call("Quit");
    }
    EXPECT_TRUE(host.waitForFinished(30000));
    EXPECT_EQ(host.exitCode(), 0);
}

TEST_F(Installed, DraftbenchTourRuns) {
    const QString shots = installation->dir.filePath(QStringLiteral("tour"));
    QTemporaryDir cwd;
    const testsupport::ProgramRun tour =
        testsupport::runProgram(installation->bin("draftbench_tour"),
                                {QStringLiteral("--drawing"), installation->sample("model.qxd"),
                                 QStringLiteral("--output"), shots},
                                installation->environment(), cwd.path());
    const QString log = tour.out + tour.err;
    EXPECT_EQ(tour.status, 0) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("lines added: 2, messages: 0"))) << log.toStdString();
    EXPECT_TRUE(QFile::exists(shots + QStringLiteral("/5-selected.png")));
    EXPECT_TRUE(QDir(cwd.path()).isEmpty()) << "the tour wrote only where it was told";
    EXPECT_FALSE(QFile::exists(installation->home + QStringLiteral("/.config/Draftbench.conf")))
        << "nor into the user's settings";
}

// A plug-in registered by a user goes into that user's registry, not the installation's.
TEST_F(Installed, QxregsvrRegistersIntoTheUsersRegistry) {
    const QString plugin =
        installation->prefix + QStringLiteral("/" QX_INSTALL_PLUGINDIR "/libdayglyph.so");
    const testsupport::ProgramRun reg = testsupport::runProgram(
        installation->bin("qxregsvr"), {plugin}, installation->environment());
    EXPECT_EQ(reg.status, 0) << (reg.out + reg.err).toStdString();
    EXPECT_TRUE(
        QFile::exists(installation->home + QStringLiteral("/.config/quillex/registry/user.reg")));
}

// The processes running the program file `exe`.
QList<pid_t> processesOf(const QString& exe) {
    QList<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget() == exe)
            found << pid;
    }
    return found;
}

// Started by name through PATH, or through its desktop entry, from another folder (one holding
// a "quillex" folder, where a name resolved against the current folder would land), the host
// names its own bin folder.
TEST_F(Installed, HostStartedThroughPathOrItsDesktopEntryKnowsItsFolder) {
    const QString bin = QDir(installation->bin("")).canonicalPath();
    const QString entry =
        installation->prefix + QStringLiteral("/share/applications/quillex.desktop");
    struct Case {
        const char* name;
        QString command;  // the shell stays while the host runs, so attaching can tell it failed
    };
    const Case cases[] = {
        {"PATH", QStringLiteral("exec quillex --headless")},
        {"desktop entry", QStringLiteral("gio launch '%1' && exec sleep 120").arg(entry)},
    };
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir(elsewhere.path()).mkdir(QStringLiteral("quillex")));
    QProcessEnvironment env = installation->environment();
    env.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/bin:/bin"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess shell;
        shell.setProcessEnvironment(env);
        shell.setWorkingDirectory(elsewhere.path());
        shell.setProcessChannelMode(QProcess::ForwardedChannels);
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), c.command});
        ASSERT_TRUE(shell.waitForStarted(10000));
        try {
            Ref app = testsupport::attachWhenUp(shell, std::chrono::seconds(60));
            EXPECT_EQ(app.get("Path").toUtf8(), bin.toStdString());
            app.call("Quit");
        } catch (const automation::Error& e) {
            ADD_FAILURE() << e.description();
        }
        const QString host = bin + QStringLiteral("/quillex");
        QElapsedTimer waited;
        waited.start();
        while (!processesOf(host).isEmpty() && waited.elapsed() < 30000) QThread::msleep(50);
        for (const pid_t pid : processesOf(host)) {
            ADD_FAILURE() << "the host did not quit";
            ::kill(pid, SIGKILL);
        }
        shell.kill();
        shell.waitForFinished(5000);
    }
}

// An administrator's registrations go to the prefix's etc and are read over the installation's
// own registry, which no program changes; unregistering uncovers the installation's entry.
TEST_F(Installed, SystemRegistrationsGoToEtcAndAreReadFirst) {
    const QString shipped =
        installation->prefix + QStringLiteral("/" QX_INSTALL_DATADIR "/registry/system.reg");
    const QString admin = installation->prefix + QStringLiteral("/etc/quillex/system.reg");
    const QString plugin =
        installation->prefix + QStringLiteral("/" QX_INSTALL_PLUGINDIR "/libdayglyph.so");
    // A second copy beside the plug-ins' folder, so it finds the same libraries.
    const QString moved =
        installation->prefix + QStringLiteral("/" QX_INSTALL_PLUGINDIR "/../extra/libdayglyph.so");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).path()));
    ASSERT_TRUE(QFile::copy(plugin, moved));
    const QByteArray before = testsupport::readFile(shipped.toStdString()).c_str();
    ASSERT_TRUE(before.contains(plugin.toUtf8()));

    QTemporaryDir home;  // no user registrations in the way
    QProcessEnvironment env = installation->environment();
    env.insert(QStringLiteral("HOME"), home.path());
    const auto qxregsvr = [&](const QStringList& args, int status = 0) {
        const testsupport::ProgramRun run =
            testsupport::runProgram(installation->bin("qxregsvr"), args, env);
        EXPECT_EQ(run.status, status) << (run.out + run.err).toStdString();
        return run.out + run.err;
    };
    const QString library = QStringLiteral("  library ");
    const QString canonicalMoved = QFileInfo(moved).canonicalFilePath();
    qxregsvr({QStringLiteral("--system"), moved});
    EXPECT_TRUE(testsupport::readFile(admin.toStdString()).find(canonicalMoved.toStdString()) !=
                std::string::npos);
    EXPECT_TRUE(qxregsvr({QStringLiteral("-l")}).contains(library + canonicalMoved));
    qxregsvr({QStringLiteral("--system"), QStringLiteral("-u"), moved});
    EXPECT_TRUE(qxregsvr({QStringLiteral("-l")}).contains(library + plugin));
    // The installation's own registration cannot be undone, and that is no success.
    EXPECT_TRUE(qxregsvr({QStringLiteral("--system"), QStringLiteral("-u"), plugin}, 1)
                    .contains(QStringLiteral("Todaymark.Regen")));

    EXPECT_EQ(QByteArray(testsupport::readFile(shipped.toStdString()).c_str()), before);
    EXPECT_EQ(QDir(QFileInfo(shipped).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("system.reg")})
        << "no lock file beside the installation's registry";
}

}  // namespace
