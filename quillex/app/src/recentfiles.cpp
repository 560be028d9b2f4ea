#include "recentfiles.h"

#include <QDir>
#include <QFileInfo>

#include "platform/profile.h"
#include "platform/settings.h"

namespace quillex::app {

namespace {

const QString kSection = QStringLiteral("RecentFiles");
constexpr int kLongest = 1 << 16;

// The program's own settings file, written line by line as its plug-in lists are.
QString file() {
    return platform::settingsFile(QStringLiteral("Quillex"));
}

QString read(const QString& section, const QString& key) {
    return platform::getProfileString(section, key, {}, kLongest, file());
}

void write(const QString& section, const QString& key, const QString& value) {
    QDir().mkpath(QFileInfo(file()).absolutePath());
    platform::writeProfileString(section, key, value, file());
}

QString key(int i) {
    return QStringLiteral("File%1").arg(i + 1);
}

// Slots past the end of the list get a null string, so a shortened list leaves no old path behind:
// with three files, that is File4 to File8.
void store(const QStringList& files) {
    for (int i = 0; i < kRecentFilesKept; ++i)
        write(kSection, key(i), i < files.size() ? files[i] : QString());
}

// One spelling per file, so the same drawing reached two ways is listed once.
QString canonical(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

}  // namespace

QStringList recentFiles() {
    QStringList files;
    for (int i = 0; i < kRecentFilesKept; ++i) {
        const QString f = read(kSection, key(i));
        // Gaps close up here, and of two equal entries the earlier, newer one stays.
        if (!f.isEmpty() && !files.contains(f)) files << f;
    }
    return files;
}

void rememberRecentFile(const QString& path) {
    const QString file = canonical(path);
    // The settings file holds text: a name whose bytes are no UTF-8 would come back as another.
    if (QString::fromUtf8(file.toUtf8()) != file) return;
    QStringList files = recentFiles();
    files.removeAll(file);
    files.prepend(file);
    store(files.mid(0, kRecentFilesKept));
}

void forgetRecentFile(const QString& path) {
    QStringList files = recentFiles();
    // A path that was not listed causes no write.
    if (files.removeAll(canonical(path)) > 0) store(files);
}

QString lastSaveFolder() {
    return read(QStringLiteral("Files"), QStringLiteral("LastSaveFolder"));
}

void rememberSaveFolder(const QString& folder) {
    write(QStringLiteral("Files"), QStringLiteral("LastSaveFolder"), folder);
}

}  // namespace quillex::app
