#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace platform {
namespace {

// Section and key are the program's own names; QSettings nests on '/'.
QString settingsKey(const QString& section, const QString& key) {
    return section + u'/' + key;
}

}  // namespace

QString settingsFile(const QString& app) {
    QString name = app.isEmpty() ? QStringLiteral("default") : app;
    name.replace(u'/', u'_');
    name.replace(u'\\', u'_');
    if (name == u"." || name == u"..") name = QStringLiteral("_");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + name +
           QStringLiteral(".conf");
}

QString getSetting(const QString& app, const QString& section, const QString& key,
                   const QString& defaultValue) {
    QSettings settings(settingsFile(app), QSettings::IniFormat);
    const QVariant value = settings.value(settingsKey(section, key));
    return value.isValid() ? value.toString() : defaultValue;
}

bool saveSetting(const QString& app, const QString& section, const QString& key,
                 const QString& value) {
    const QString file = settingsFile(app);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(settingsKey(section, key), value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void deleteSetting(const QString& app, const QString& section, const QString& key) {
    QSettings settings(settingsFile(app), QSettings::IniFormat);
    settings.remove(settingsKey(section, key));
    settings.sync();
}

}  // namespace platform
