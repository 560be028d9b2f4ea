#include "presetfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

#include "hostrefs/zoomfactor.h"
#include "platform/format.h"
#include "platform/profile.h"

namespace magnifystep {

namespace {

const QString kSection = QStringLiteral("Zoom_Factors");
const QString kDefault = QStringLiteral("2");
constexpr int kValueBuffer = 50;
constexpr double kDefaultPreset = 2;

QString presetKey(int index) {
    return QStringLiteral("Zoom") + QString::number(index);
}

enum class Folder { Writable, ReadOnly, Unknown };

// The installation folder of the preset file `path`. A host that could not name its folder
// (an empty or relative Path) hands over "/MagnifySteps.ini" or a name in the current folder:
// neither is an installation folder.
Folder installationFolder(const QString& path) {
    const QFileInfo file(path);
    if (file.isRelative() || file.path() == QLatin1String("/")) return Folder::Unknown;
    return ::access(QFile::encodeName(file.path()).constData(), W_OK) == 0 ? Folder::Writable
                                                                           : Folder::ReadOnly;
}

// Where the preset file `path` is read from: its per-user copy when its folder cannot be
// written and the copy exists (or there is no folder), else the file itself.
QString readablePresetFile(const QString& path) {
    const Folder folder = installationFolder(path);
    if (folder == Folder::Writable) return path;
    const QString copy = userPresetFilePath();
    return folder == Folder::Unknown || QFile::exists(copy) ? copy : path;
}

// Where a write of `path` goes, the per-user copy made first when the write needs it; empty
// when it cannot be made.
QString writablePresetFile(const QString& path) {
    const Folder folder = installationFolder(path);
    if (folder == Folder::Writable) return path;
    const QString copy = userPresetFilePath();
    if (QFile::exists(copy)) return copy;
    if (!QDir().mkpath(QFileInfo(copy).absolutePath())) return {};
    if (folder == Folder::ReadOnly && QFile::exists(path)) {
        if (!QFile::copy(path, copy)) return {};
        // The installation's file may be read-only; the user's copy is the user's.
        QFile::setPermissions(
            copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return copy;
}

}  // namespace

QString userPresetFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quillex/MagnifySteps.ini");
}

QString presetFilePath(const QString& folder) {
    return folder + QDir::separator() + QStringLiteral("MagnifySteps.ini");
}

double readPreset(const QString& path, int index) {
    const QString text = platform::getProfileString(kSection, presetKey(index), kDefault,
                                                    kValueBuffer, readablePresetFile(path));
    const std::optional<double> value = platform::parseNumberText(text);
    return value && host::isZoomFactor(*value) ? *value : kDefaultPreset;
}

bool writePreset(const QString& path, int index, double value) {
    const QString file = writablePresetFile(path);
    return !file.isEmpty() && platform::writeProfileString(kSection, presetKey(index),
                                                           platform::numberText(value), file);
}

}  // namespace magnifystep
