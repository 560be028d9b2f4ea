// The preset file under an installation folder the user cannot write: reads and writes go to
// a per-user copy made from the installation's file on the first write; a writable folder is
// used as it is.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "presetfile.h"
#include "presetfolder.h"

namespace magnifystep {
namespace {

using testing::PresetFolder;

// Each test's own per-user configuration folder.
class UserCopy : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", saved); }

    QString copy() const { return config.path() + QStringLiteral("/quillex/MagnifySteps.ini"); }

    QTemporaryDir config;
    QByteArray saved;
    PresetFolder folder;
};

TEST_F(UserCopy, IsWhereTheUserWritesWhenTheFolderCannotBeWritten) {
    ASSERT_EQ(userPresetFilePath(), copy());
    // Below a regular file: nobody, not even root, can write there.
    folder.write("");
    const QString installed = presetFilePath(folder.file() + QStringLiteral("/host"));

    EXPECT_EQ(readPreset(installed, 0), 2);
    EXPECT_FALSE(QFile::exists(copy())) << "reading makes no copy";
    ASSERT_TRUE(writePreset(installed, 0, 3.5));
    ASSERT_TRUE(writePreset(installed, 4, 0.25));
    EXPECT_EQ(testsupport::readFile(copy()), "[Zoom_Factors]\nZoom0=3.5\nZoom4=0.25\n");
    EXPECT_EQ(readPreset(installed, 0), 3.5);
    EXPECT_EQ(readPreset(installed, 4), 0.25);
}

TEST_F(UserCopy, IsLeftAloneWhenTheFolderCanBeWritten) {
    QDir().mkpath(QFileInfo(copy()).absolutePath());
    testsupport::writeFile(copy(), "[Zoom_Factors]\nZoom0=9\n");
    folder.write("[Zoom_Factors]\nZoom0=1.5\n");

    EXPECT_EQ(readPreset(folder.file(), 0), 1.5);
    ASSERT_TRUE(writePreset(folder.file(), 1, 4));
    EXPECT_EQ(folder.read(), "[Zoom_Factors]\nZoom0=1.5\nZoom1=4\n");
    EXPECT_EQ(testsupport::readFile(copy()), "[Zoom_Factors]\nZoom0=9\n");
}

// A host that cannot name its folder gives an empty or relative one: the presets go to the
// user's copy, never to / or the current folder, even where those can be written.
TEST_F(UserCopy, IsTheFileWhenTheHostNamesNoFolder) {
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    QDir().mkdir(QStringLiteral("quillex"));
    for (const QString& hostPath : {QString(), QStringLiteral("quillex"), QStringLiteral(".")}) {
        SCOPED_TRACE(hostPath.toStdString());
        QFile::remove(copy());
        const QString file = presetFilePath(hostPath);
        ASSERT_TRUE(writePreset(file, 2, 1.25));
        EXPECT_EQ(testsupport::readFile(copy()), "[Zoom_Factors]\nZoom2=1.25\n");
        EXPECT_EQ(readPreset(file, 2), 1.25);
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/MagnifySteps.ini")));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::AllDirs),
              QStringList{QStringLiteral("quillex")});
    EXPECT_TRUE(QDir(folder.path() + QStringLiteral("/quillex")).isEmpty());
    QDir::setCurrent(cwd);
}

// An installation folder that holds a preset file but is not the user's to write: as root the
// case runs in a child that has given up root.
TEST_F(UserCopy, StartsFromTheInstallationsFileAndThenReadsInItsPlace) {
    folder.write("; shipped\n[Zoom_Factors]\nZoom0=1.5\nZoom1=0.75\n");
    const QString installed = folder.file();
    const auto run = [&] {
        EXPECT_EQ(readPreset(installed, 1), 0.75)
            << "read from the installation until a copy exists";
        EXPECT_TRUE(writePreset(installed, 0, 3));
        EXPECT_EQ(testsupport::readFile(copy()),
                  "; shipped\n[Zoom_Factors]\nZoom0=3\nZoom1=0.75\n");
        EXPECT_EQ(testsupport::readFile(installed),
                  "; shipped\n[Zoom_Factors]\nZoom0=1.5\nZoom1=0.75\n");
        EXPECT_EQ(readPreset(installed, 0), 3);
    };
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0555), 0);
    if (::geteuid() != 0) {
        run();
    } else {
        const uid_t nobody = 65534;
        ASSERT_EQ(::chmod(QFile::encodeName(config.path()).constData(), 0777), 0);
        EXPECT_EXIT(
            {
                if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) std::_Exit(3);
                run();
                std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), "");
    }
    ::chmod(QFile::encodeName(folder.path()).constData(), 0700);
}

}  // namespace
}  // namespace magnifystep
