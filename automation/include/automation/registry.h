#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace automation::registry {

// The registry roots. Each is a text file of keys and typed values:
//   CurrentUser  - $QX_REGISTRY_USER, else $XDG_CONFIG_HOME/quillex/registry/user.reg
//                  (~/.config when XDG_CONFIG_HOME is unset)
//   LocalMachine - $QX_REGISTRY_SYSTEM; else, in a build tree, the registry where the build
//                  registers every plug-in (named by the file quillex-build-registry beside
//                  this library); else, installed, two layers found from this library's
//                  folder: the administrator's etc/quillex/system.reg (/etc for the prefix
//                  /usr), read first and the one written, over the installation's own
//                  share/quillex/registry/system.reg, which is only read
//   ClassesRoot  - the "Software\Classes" key of CurrentUser, then of LocalMachine; writes go
//                  to CurrentUser
enum class Root : std::uint32_t {
    ClassesRoot = 0x80000000u,
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
};

// A root file is text a person can read and edit:
//   # comment
//   [Software\Classes\Todaymark.Regen\CLSID]
//   @="{379EF490-5BB4-4B1D-B616-F8792D68F24E}"     the key's default value
//   "Locale"=dword:00000409                        a 32-bit number
// Text values are UTF-8 in quotes with the escapes \\ \" \n \r \t \xHH.

// Value types as the registry numbers them.
enum class ValueType : std::uint32_t { Text = 1, Number = 4 };

struct Value {
    std::variant<std::string, std::uint32_t> data;  // UTF-8 text or a 32-bit number
    ValueType type() const { return data.index() == 0 ? ValueType::Text : ValueType::Number; }

    static Value text(std::string s) { return Value{std::move(s)}; }
    static Value number(std::uint32_t n) { return Value{n}; }
    const std::string* ifText() const noexcept { return std::get_if<std::string>(&data); }
    const std::uint32_t* ifNumber() const noexcept { return std::get_if<std::uint32_t>(&data); }
    bool operator==(const Value&) const = default;
};

// The longest text value a write accepts, so every line of a root file stays readable.
inline constexpr std::size_t kMaxTextLength = 16000;

// Key paths are backslash-separated names ("Software\\Classes\\CLSID"), matched in any case;
// the empty path is the root key. The empty value name is the key's default value.

// Reads one value; nothing when the root file, key or value is missing. A damaged root file
// raises automation::Error naming the file and line.
std::optional<Value> read(Root root, std::string_view keyPath, std::string_view valueName);
// Whether a key exists.
bool keyExists(Root root, std::string_view keyPath);
// The names of the direct subkeys of a key.
std::vector<std::string> subkeys(Root root, std::string_view keyPath);
// Writes one value, creating keys as needed; the root file is replaced atomically and
// concurrent writers in other processes do not lose each other's changes.
void write(Root root, std::string_view keyPath, std::string_view valueName, const Value& value);
// Removes a key and everything below it; nothing happens when it is missing.
void removeKey(Root root, std::string_view keyPath);

// The path of the root's file that writes go to, after the environment overrides
// (ClassesRoot: CurrentUser's).
std::string rootFile(Root root);

}  // namespace automation::registry
