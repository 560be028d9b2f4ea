/*
 * Reads, writes and removes text settings in one .conf file for each application name. A call
 * turns section and key into their written form with detail::settingsPlace, converts the value
 * with its encode or decode partner, and hands the line work to ProfileDocument, always with
 * exact-case names. No state is kept between calls, so each one works from the file as it stands
 * on disk.
 */
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/profile.h"
#include "settingstext.h"

namespace platform {

// The file is read and edited line by line rather than through QSettings: a write keeps every
// line it does not understand, changes nothing on disk when it fails, and never reports
// success for a file that is not on disk whole. Names and values keep QSettings' INI form.

namespace {

std::string nativeName(const QString& file) {
    return QFile::encodeName(file).toStdString();
}

}  // namespace

QString settingsFile(const QString& app) {
    QString name = app.isEmpty() ? QStringLiteral("default") : app;
    // Separators become '_' so the name stays one file in the config directory: "a/b" gives
    // "a_b.conf", the same file that "a_b" gives.
    name.replace(u'/', u'_');
    name.replace(u'\\', u'_');
    if (name == u"." || name == u"..") name = QStringLiteral("_");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + name +
           QStringLiteral(".conf");
}

QString getSetting(const QString& app, const QString& section, const QString& key,
                   const QString& defaultValue) {
    const auto place = detail::settingsPlace(section, key);
    QFile file(settingsFile(app));
    if (!place || !file.open(QIODevice::ReadOnly)) return defaultValue;
    const QByteArray bytes = file.readAll();
    const auto doc = ProfileDocument::parse(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
        ProfileDocument::Names::ExactCase);
    const auto written = doc.value(place->section, place->key);
    if (!written) return defaultValue;
    // An entry that is present but empty returns empty text; the default stands in only when the
    // entry is absent or decodes to no value.
    return detail::decodeSettingsValue(*written).value_or(defaultValue);
}

bool saveSetting(const QString& app, const QString& section, const QString& key,
                 const QString& value) {
    return saveSettings(app, section, {{key, value}});
}

bool saveSettings(const QString& app, const QString& section,
                  const std::vector<std::pair<QString, QString>>& values) {
    // Every name is checked before the file is touched, so one bad key rejects the whole batch and
    // leaves the disk as it was.
    std::vector<std::pair<detail::SettingsPlace, std::string>> lines;
    for (const auto& [key, value] : values) {
        auto place = detail::settingsPlace(section, key);
        if (!place) return false;
        lines.emplace_back(std::move(*place), detail::encodeSettingsValue(value));
    }
    const QString file = settingsFile(app);
    QDir().mkpath(QFileInfo(file).absolutePath());
    return editProfile(nativeName(file), ProfileDocument::Names::ExactCase,
                       [&](ProfileDocument& doc) {
                           for (const auto& [place, text] : lines)
                               if (!doc.setValue(place.section, place.key, text)) return false;
                           return true;
                       });
}

void deleteSetting(const QString& app, const QString& section, const QString& key) {
    const auto place = detail::settingsPlace(section, key);
    const QString file = settingsFile(app);
    // The callback below dereferences place, which holds only because a name of no parts returns
    // here.
    if (!place || !QFileInfo::exists(file)) return;
    editProfile(nativeName(file), ProfileDocument::Names::ExactCase,
                [&](ProfileDocument& doc) { return doc.remove(place->section, place->key); });
}

}  // namespace platform
