// Where the private socket goes: the runtime folder while the socket's path fits in a socket
// address, a short folder of the user's own otherwise, and a clear refusal where neither can be
// made safely.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "socketplace.h"

using namespace automation::remote;

namespace {

// QFile::permissions() reports the owner's bits and the current user's bits separately, so an
// exact comparison with mode 0700 needs both sets.
QFileDevice::Permissions ownerOnly() {
    return QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
           QFile::WriteUser | QFile::ExeUser;
}

// A folder below base whose path is at least length characters long.
QString deepFolder(const QString& base, int length) {
    // One round adds 26 characters, so a base of 30 with length 120 grows through 56, 82 and 108
    // to 134.
    QString path = base;
    while (path.size() < length) path += QStringLiteral("/a-rather-long-folder-name");
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(QDir().mkpath(path));
    return path;
}

TEST(SocketPlace, TheRuntimeFolderWhileThePathFitsElseAShortFolderOfTheUsersOwn) {
    const QTemporaryDir runtime;
    const QTemporaryDir temp;
    const QString shortFolder =
        temp.path() + QStringLiteral("/quillex-") + QString::number(::getuid());
    struct Case {
        const char* name;
        QString runtime;
        QString folder;  // where the socket goes
    };
    // The last two cases share shortFolder: the second makes it and the third finds it there, so
    // an existing folder with the right mode must be accepted too.
    const Case cases[] = {
        {"short runtime folder", runtime.path(), runtime.path() + QStringLiteral("/quillex")},
        {"runtime folder too deep", deepFolder(runtime.path(), 120), shortFolder},
        {"no runtime folder", QString(), shortFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SocketPlace place = privateSocketPlace(c.runtime, temp.path(), 4194304);
        EXPECT_EQ(place.error, QString());
        EXPECT_EQ(place.path, c.folder + QStringLiteral("/automation-4194304"));
        // The limit counts bytes, so the path is measured in its encoded form and not in QString
        // characters.
        EXPECT_LE(QFile::encodeName(place.path).size(), maxSocketPath());
        EXPECT_EQ(QFile(c.folder).permissions(), ownerOnly());
    }
}

TEST(SocketPlace, AFolderThatIsNotTheUsersAloneOrTooLongIsRefusedWithTheReason) {
    const QTemporaryDir runtime;
    const QString deep = deepFolder(runtime.path(), 120);
    struct Case {
        const char* name;
        // Puts the obstacle at the exact path the fallback folder would take, before the call
        // under test.
        std::function<void(const QString& folder)> plant;
        const char* reason;
    };
    const Case cases[] = {
        {"a link to a folder of the user's",
         [](const QString& folder) {
             // The link's target is itself owner-only, so the link is the one thing left to object
             // to.
             QDir().mkdir(folder + QStringLiteral(".real"), ownerOnly());
             QFile::link(folder + QStringLiteral(".real"), folder);
         },
         "is a symbolic link"},
        {"open to others",
         [](const QString& folder) {
             QDir().mkdir(folder);
             // Set separately because the umask can strip bits from a new folder's mode. 0700 plus
             // read (4) and enter (1) for others gives the 0705 in the expected message.
             QFile::setPermissions(folder, ownerOnly() | QFile::ReadOther | QFile::ExeOther);
         },
         "may be entered by other users (mode 0705)"},
        {"a file", [](const QString& folder) { QFile(folder).open(QIODevice::WriteOnly); },
         "is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new parent for each case, since every plant uses the same folder name.
        const QTemporaryDir temp;
        const QString folder =
            temp.path() + QStringLiteral("/quillex-") + QString::number(::getuid());
        c.plant(folder);
        // The deep runtime folder doesn't fit, which forces the choice onto the planted folder.
        const SocketPlace place = privateSocketPlace(deep, temp.path(), 77);
        EXPECT_EQ(place.path, QString());
        EXPECT_NE(place.error.indexOf(folder + QStringLiteral(" ") + QLatin1String(c.reason)), -1)
            << place.error.toStdString();
    }
    // Giving a folder to another user takes root, so other users skip this check. The mode stays
    // owner-only, which leaves ownership as the reason for refusal.
    if (::getuid() == 0) {
        const QTemporaryDir temp;
        const QString folder = temp.path() + QStringLiteral("/quillex-0");
        QDir().mkdir(folder, ownerOnly());
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        EXPECT_NE(privateSocketPlace(deep, temp.path(), 77)
                      .error.indexOf(QStringLiteral("belongs to user 65534")),
                  -1);
    }
    // Both folders too deep: nothing is made, and the path is named.
    const SocketPlace place = privateSocketPlace(deep, deep, 77);
    EXPECT_EQ(place.path, QString());
    EXPECT_NE(place.error.indexOf(QStringLiteral("bytes a socket address holds")), -1)
        << place.error.toStdString();
    // The length has to be checked before any folder is made, or a refused call would leave one
    // behind.
    EXPECT_FALSE(QFile::exists(deep + QStringLiteral("/quillex-") + QString::number(::getuid())));
}

}  // namespace
