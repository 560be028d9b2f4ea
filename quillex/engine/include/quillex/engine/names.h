#pragma once

// Hashed lookups of names compared as DXF compares table names: ASCII letters in any case
// ("Walls" and "WALLS" are one layer), every other byte as it is.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillex::engine {

constexpr char foldAscii(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Not noexcept on purpose: libstdc++ then keeps each entry's hash beside it, so that walking a
// bucket and growing the table compare kept numbers instead of hashing every name they pass
// again (a read of a million layers spent most of its time there).
struct NoCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const {
        std::size_t h = 14695981039346656037ull;  // FNV-1a over the folded bytes
        for (const char c : s)
            h = (h ^ static_cast<unsigned char>(foldAscii(c))) * 1099511628211ull;
        return h;
    }
};

struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (foldAscii(a[i]) != foldAscii(b[i])) return false;
        return true;
    }
};

// Name -> position, found with a string_view without making a string.
template <class Position>
using NoCaseIndex = std::unordered_map<std::string, Position, NoCaseHash, NoCaseEqual>;

}  // namespace quillex::engine
