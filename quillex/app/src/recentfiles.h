#pragma once

// The drawings opened or saved last, newest first, kept in the host program's per-user
// settings (section "RecentFiles", keys File1 to File8), and the folder last saved to.

#include <QString>
#include <QStringList>

namespace quillex::app {

inline constexpr int kRecentFilesKept = 8;

// The stored list, newest first; at most kRecentFilesKept.
QStringList recentFiles();
// Puts `path` first (once), keeps the newest kRecentFilesKept and stores them.
void rememberRecentFile(const QString& path);
// Takes `path` out of the list (a file that could not be opened again).
void forgetRecentFile(const QString& path);

// The folder of the last drawing saved; empty when none was.
QString lastSaveFolder();
void rememberSaveFolder(const QString& folder);

}  // namespace quillex::app
