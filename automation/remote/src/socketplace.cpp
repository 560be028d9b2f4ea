/*
 * Chooses where a process's private socket is to live and makes sure that the folder around it
 * belongs to this user alone. The path is built first and measured against maxSocketPath, and only
 * the folder that wins is created or checked by privateFolderProblem. Failures travel back as
 * text, so callers test the error or the empty path, and the socket itself is not created here.
 */
#include "socketplace.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace automation::remote {

qsizetype maxSocketPath() {
    // sun_path holds the path and its terminating zero.
    return static_cast<qsizetype>(sizeof(sockaddr_un::sun_path)) - 1;
}

QString privateFolderProblem(const QString& folder, bool make) {
    const QByteArray p = QFile::encodeName(folder);
    // EEXIST passes because a folder that was already there is judged by the checks below, just as
    // a new one is.
    if (make && ::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("cannot make %1: %2")
            .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    // lstat does not follow a link; stat would describe the target, and the link check could not
    // fire.
    if (::lstat(p.constData(), &st) != 0)
        return QStringLiteral("cannot reach %1: %2")
            .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISLNK(st.st_mode)) return folder + QStringLiteral(" is a symbolic link");
    if (!S_ISDIR(st.st_mode)) return folder + QStringLiteral(" is not a folder");
    if (st.st_uid != ::getuid())
        return folder + QStringLiteral(" belongs to user %1").arg(st.st_uid);
    // For example, mode 0750 leaves 050 after the mask, so the folder is refused and reported as
    // 0750.
    if ((st.st_mode & 077) != 0)
        return folder + QStringLiteral(" may be entered by other users (mode %1)")
                            .arg(st.st_mode & 0777, 4, 8, QLatin1Char('0'));
    return {};
}

SocketPlace privateSocketPlace(const QString& runtime, const QString& temp, qint64 pid) {
    const QString file = QStringLiteral("/automation-") + QString::number(pid);
    const auto fits = [](const QString& path) {
        return QFile::encodeName(path).size() <= maxSocketPath();
    };
    QString folder = runtime + QStringLiteral("/quillex");
    if (runtime.isEmpty() || !fits(folder + file))
        folder = temp + QStringLiteral("/quillex-") + QString::number(::getuid());
    if (!fits(folder + file))
        return {{},
                QStringLiteral("no folder for the private socket: %1 is longer than the %2 "
                               "bytes a socket address holds")
                    .arg(folder + file)
                    .arg(maxSocketPath())};
    if (QString problem = privateFolderProblem(folder, true); !problem.isEmpty())
        return {{}, QStringLiteral("no folder for the private socket: ") + problem};
    return {folder + file, {}};
}

}  // namespace automation::remote
