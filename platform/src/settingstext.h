#pragma once

// The text form of names and values in a settings file, as QSettings writes and reads its INI
// form, so files stay readable both ways. Only text values are stored.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace platform::detail {

// Where QSettings keeps the key `section/key`: the file section and the key within it, both in
// their written form. Nothing for a name of no parts (all '/').
struct SettingsPlace {
    std::string section;
    std::string key;
};
std::optional<SettingsPlace> settingsPlace(const QString& section, const QString& key);

// A text value in its written form (escaped, quoted where QSettings would read it otherwise).
std::string encodeSettingsValue(const QString& value);
// A written value as text; nothing for one that stands for "no value" (@Invalid()).
std::optional<QString> decodeSettingsValue(std::string_view written);

}  // namespace platform::detail
