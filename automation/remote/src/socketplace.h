#pragma once

#include <QString>

namespace automation::remote {

// Where a process's private socket lives: <runtime>/quillex/automation-<pid> when that path fits
// in a socket address, otherwise <temp>/quillex-<uid>/automation-<pid> (a checkout or home
// deep enough makes the runtime folder too long). Either folder must be this user's alone.
struct SocketPlace {
    QString path;   // the socket's file; empty when no place can be made
    QString error;  // why not, when path is empty
};
SocketPlace privateSocketPlace(const QString& runtime, const QString& temp, qint64 pid);

// Why a folder is not this user's alone (a real folder, not a link, the user's own, entered by
// no one else), or empty when it is. With make, a missing folder is made 0700 first.
QString privateFolderProblem(const QString& folder, bool make);

// The longest socket path a D-Bus address takes, in bytes.
qsizetype maxSocketPath();

}  // namespace automation::remote
