/*
 * Loads and saves the drafting aids as separate text values in one section of the settings file.
 * Loading starts from the defaults in DraftSettings and replaces a field only when its stored text
 * passes the check for its kind. Both ways spell the key names out, so a key changed in one must
 * be changed in the other or the value falls back to its default.
 */
#include "draftsettings.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

#include "platform/profile.h"
#include "platform/settings.h"

namespace quillex::app {

namespace {

const QString kSection = QStringLiteral("Drafting");

QString file() {
    return platform::settingsFile(QStringLiteral("Quillex"));
}

QString read(const char* key) {
    return platform::getProfileString(kSection, QString::fromLatin1(key), {}, 64, file());
}

void readFlag(const char* key, bool& value) {
    // Anything but exactly "1" or "0", such as "true" or a missing value, leaves the default
    // alone.
    const QString s = read(key);
    if (s == u"1" || s == u"0") value = s == u"1";
}

void readPositive(const char* key, double& value) {
    bool ok = false;
    const double d = read(key).toDouble(&ok);
    // Text such as "inf" or "nan" can parse as a number, hence the test for finite.
    if (ok && std::isfinite(d) && d > 0) value = d;
}

}  // namespace

DraftSettings DraftSettings::load() {
    DraftSettings s;
    readFlag("ObjectSnap", s.objectSnap);
    bool ok = false;
    const uint bits = read("Snaps").toUInt(&ok);
    if (ok) s.snaps = SnapKinds::fromBits(bits);
    readFlag("Ortho", s.ortho);
    readFlag("Polar", s.polar);
    readPositive("PolarAngle", s.polarDegrees);
    readFlag("Grid", s.grid);
    readFlag("GridSnap", s.gridSnap);
    readPositive("GridSpacing", s.gridSpacing);
    readFlag("DarkBackground", s.darkBackground);
    readFlag("Lineweights", s.lineweights);
    return s;
}

void DraftSettings::save() const {
    QDir().mkpath(QFileInfo(file()).absolutePath());
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    // Numbers are written with 17 significant digits, enough for a double to read back unchanged.
    const std::pair<const char*, QString> values[] = {
        {"ObjectSnap", flag(objectSnap)},
        {"Snaps", QString::number(snaps.bits())},
        {"Ortho", flag(ortho)},
        {"Polar", flag(polar)},
        {"PolarAngle", QString::number(polarDegrees, 'g', 17)},
        {"Grid", flag(grid)},
        {"GridSnap", flag(gridSnap)},
        {"GridSpacing", QString::number(gridSpacing, 'g', 17)},
        {"DarkBackground", flag(darkBackground)},
        {"Lineweights", flag(lineweights)},
    };
    for (const auto& [key, value] : values)
        platform::writeProfileString(kSection, QString::fromLatin1(key), value, file());
}

}  // namespace quillex::app
