#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Read-only look-up in the registry store of automation/ with the system registry's root
// handles and value types.

// Root handles as the registry's narrow-character calls take them.
inline constexpr std::uint32_t kHkeyClassesRoot = 0x80000000u;
inline constexpr std::uint32_t kHkeyCurrentUser = 0x80000001u;
inline constexpr std::uint32_t kHkeyLocalMachine = 0x80000002u;
// KEY_READ: a read-only look-up asks for no write access.
inline constexpr std::uint32_t kKeyReadAccess = 0x20019u;
// Value types.
inline constexpr std::uint32_t kRegText = 1;
inline constexpr std::uint32_t kRegNumber = 4;

// A value read from a key.
struct RegistryValue {
    std::uint32_t type = 0;    // kRegText or kRegNumber
    std::string text;          // type kRegText: UTF-8, cut before its first zero character
    std::uint32_t number = 0;  // type kRegNumber
};

// An open key. Failures are results, never exceptions (a damaged store reads as missing).
class RegistryKey {
  public:
    // Opens a key under a root; nothing for an unknown root or a missing key.
    static std::optional<RegistryKey> open(std::uint32_t root, std::string_view keyPath,
                                           std::uint32_t accessMask = kKeyReadAccess);

    // Reads a value into a buffer of bufferSize bytes: nothing when the value is missing or
    // its data (a text with its terminating zero) does not fit.
    std::optional<RegistryValue> query(std::string_view valueName,
                                       std::size_t bufferSize = 1024) const;

    std::uint32_t root() const { return root_; }
    const std::string& path() const { return path_; }

  private:
    RegistryKey(std::uint32_t root, std::string path) : root_(root), path_(std::move(path)) {}
    std::uint32_t root_;
    std::string path_;
};

}  // namespace platform
