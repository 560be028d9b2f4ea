#pragma once

// The in-memory form of one registry root file, its reader and its writer. Kept apart from the
// file handling so the reader can be exercised on raw bytes.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "automation/registry.h"

namespace automation::registry::detail {

// Limits that keep a damaged or hostile file from exhausting the reader.
inline constexpr std::size_t kMaxFileSize = 16u << 20;
inline constexpr std::size_t kMaxLineLength = 64u << 10;
inline constexpr std::size_t kMaxKeyDepth = 32;
inline constexpr std::size_t kMaxNameLength = 255;

// ASCII case-insensitive ordering: key and value names match in any case.
struct NameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};

struct Key {
    std::string name;  // as first written
    std::map<std::string, Value, NameLess> values;
    std::map<std::string, std::unique_ptr<Key>, NameLess> children;

    Key* child(std::string_view childName) const;
    Key& childOrAdd(std::string_view childName);
};

// Splits "A\B\C" into its names; raises automation::Error for an empty name, a control
// character, a name or a depth over the limits. The empty path is the root.
std::vector<std::string> splitPath(std::string_view path);

// The key at `path` below `root`, or nullptr.
const Key* find(const Key& root, const std::vector<std::string>& path);
Key* find(Key& root, const std::vector<std::string>& path);
Key& findOrAdd(Key& root, const std::vector<std::string>& path);

// Reads a root file's text. A damaged text raises automation::Error
// "Damaged registry file <file>:<line>: expected ...".
Key parse(std::string_view text, std::string_view fileName);
std::string serialize(const Key& root);

}  // namespace automation::registry::detail
