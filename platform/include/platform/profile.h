#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// INI profile files read and written key by key. Section and key names compare
// case-insensitively, and names and values are trimmed of surrounding blanks. Lines end in
// CR, LF or CRLF alike. Files are UTF-8 (a leading byte-order mark is skipped on reading and
// kept on writing); lines that do not decode are kept byte for byte.

// An INI document kept line by line, so that writing one value keeps every other line,
// comment and blank line exactly as it was.
class ProfileDocument {
  public:
    enum class Names { AnyCase, ExactCase };

    // Reads any bytes; never fails (lines that are neither a section nor "key=value" are kept
    // and ignored). Names compare as `names` says.
    static ProfileDocument parse(std::string_view bytes, Names names = Names::AnyCase);

    // The trimmed value of the first matching key of the first matching section.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // Replaces the key's line in place, or adds "key=value" after the section's last entry,
    // or appends the section with the key at the end. Refuses (false, nothing changed) an
    // empty section or key, a line break in any of the three, '=' in the key or ']' in the
    // section: each would write a line that reads back as something else.
    bool setValue(std::string_view section, std::string_view key, std::string_view value);
    // Removes the key's lines from the first matching section; false when it has none.
    bool remove(std::string_view section, std::string_view key);
    // The document's bytes; unchanged lines are exactly as they were read. New lines use the
    // document's line ending ("\n" when it has none).
    std::string bytes() const;

  private:
    struct Line {
        std::string text;  // without its line ending
        std::string eol;   // "\n", "\r\n", "\r" or nothing (a last line without one)
    };
    bool sameName(std::string_view a, std::string_view b) const;
    // The first line of the first matching section.
    std::optional<std::size_t> findSection(std::string_view section) const;

    std::vector<Line> lines_;
    std::string eol_ = "\n";  // for new lines: the first line ending the document has
    bool bom_ = false;        // the bytes began with a UTF-8 byte-order mark
    Names names_ = Names::AnyCase;
};

// Reads a profile file, lets `change` edit it, and replaces the file whole when `change`
// returns true, all under the writers' lock of that file, so concurrent writers in any process
// keep each other's keys. A missing file reads as empty. False (never throws) when the file
// cannot be read, locked or written, or when `change` returns false; the file is then as it
// was, and `failure` (when given) names the file and the system's reason, except for a change
// refused.
bool editProfile(const std::string& file, ProfileDocument::Names names,
                 const std::function<bool(ProfileDocument&)>& change,
                 std::string* failure = nullptr);

// A path that calling code built with backslash separators, with this platform's separator.
QString nativeProfilePath(const QString& path);

// Like GetPrivateProfileString: the value of a key without one pair of enclosing quotation
// marks (" or '), else the default (for a missing file, section or key; its trailing blanks
// dropped), cut to at most bufferSize - 1 characters (nothing for bufferSize < 1). An
// unreadable file reads as missing.
QString getProfileString(const QString& section, const QString& key, const QString& defaultValue,
                         int bufferSize, const QString& path);

// Like WritePrivateProfileString: writes one value, creating the file and section when
// missing, replacing an existing key in place and keeping every other line (editProfile).
// Returns false (never throws) when it cannot be read or written.
bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& path);

}  // namespace platform
