#include "presetfile.h"

#include <QDir>

#include "platform/format.h"
#include "platform/profile.h"

namespace magnifystep {

namespace {

const QString kSection = QStringLiteral("Zoom_Factors");
const QString kDefault = QStringLiteral("2");
constexpr int kValueBuffer = 50;
constexpr double kDefaultPreset = 2;
constexpr double kPresetLimit = 1e15;

QString presetKey(int index) {
    return QStringLiteral("Zoom") + QString::number(index);
}

}  // namespace

QString presetFilePath(const QString& folder) {
    return folder + QDir::separator() + QStringLiteral("MagnifySteps.ini");
}

bool isUsablePreset(double value) {
    return value > 0 && value < kPresetLimit;  // false for NaN and infinities too
}

double readPreset(const QString& path, int index) {
    const QString text =
        platform::getProfileString(kSection, presetKey(index), kDefault, kValueBuffer, path);
    const std::optional<double> value = platform::parseNumberText(text);
    return value && isUsablePreset(*value) ? *value : kDefaultPreset;
}

bool writePreset(const QString& path, int index, double value) {
    return platform::writeProfileString(kSection, presetKey(index), platform::numberText(value),
                                        path);
}

}  // namespace magnifystep
