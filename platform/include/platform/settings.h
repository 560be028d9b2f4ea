#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace platform {

// Per-user settings keyed by application, section and key. They live in
// "<config>/<app>.conf" (in QSettings' INI form), where <config> is $XDG_CONFIG_HOME or
// ~/.config, looked up on every call so tests can point it elsewhere. Path separators in an
// application name become '_', so no name reaches outside that folder. Names are matched as
// written (case-sensitively).

// The stored text, or the default when the application, section or key has none.
QString getSetting(const QString& app, const QString& section, const QString& key,
                   const QString& defaultValue = {});
// Stores a value; false when the settings file could not be written.
bool saveSetting(const QString& app, const QString& section, const QString& key,
                 const QString& value);
// Stores several values of one section in one write of the file: all of them, or (false) none.
bool saveSettings(const QString& app, const QString& section,
                  const std::vector<std::pair<QString, QString>>& values);
// Removes one key; nothing happens when it is missing.
void deleteSetting(const QString& app, const QString& section, const QString& key);

// The file that holds an application's settings.
QString settingsFile(const QString& app);

}  // namespace platform
