#pragma once

// Appending JSON tokens to a text buffer, exactly: doubles in their shortest round-trip form.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillex::file::detail {

// Text for doubles that JSON numbers cannot hold.
inline constexpr std::string_view kNaN = "NaN";
inline constexpr std::string_view kInfinity = "Infinity";
inline constexpr std::string_view kMinusInfinity = "-Infinity";

inline void appendInt(std::string& out, std::int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// A JSON string with the bytes escaped as JSON requires. Bytes that are not UTF-8 become
// U+FFFD so that the file stays readable.
void appendString(std::string& out, std::string_view utf8);

// A double: the shortest text that reads back to the same bits; non-finite values as the
// strings above, which the reader accepts wherever a number is expected.
inline void appendDouble(std::string& out, double v) {
    if (std::isnan(v)) {
        out += '"';
        out += kNaN;
        out += '"';
        return;
    }
    if (std::isinf(v)) {
        out += '"';
        out += v > 0 ? kInfinity : kMinusInfinity;
        out += '"';
        return;
    }
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

}  // namespace quillex::file::detail
