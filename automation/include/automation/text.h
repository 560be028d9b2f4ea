#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace automation {

// Automation strings are UTF-16; the rest of the program speaks UTF-8.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

// File names are bytes. Decoded as UTF-8, with every byte that is not part of a well-formed
// sequence kept as the lone surrogate U+DC80..U+DCFF, so the name survives the trip through
// UTF-16 and back; shown, those bytes read as replacement characters.
std::u16string fileNameToUtf16(std::string_view bytes);
std::string fileNameFromUtf16(std::u16string_view name);

// The separators that numeric text is read and written with.
struct NumberFormat {
    char16_t decimal = u'.';
    char16_t grouping = u',';

    // The user's format; the platform layer installs the locale's at start-up.
    static const NumberFormat& user();
    static void setUser(NumberFormat format);
};

// Strict reading of numeric text under the automation rules: blanks around it, a sign or
// parentheses, grouping after the first digit, a decimal part, an exponent, &H and &O
// prefixes. Nothing else may be left over. Returns nothing when the text is not a number.
std::optional<double> parseNumber(std::u16string_view text, const NumberFormat& format);
// The same, except that numeric text beyond the range of a double (or of a 32-bit &H/&O
// number) gives an infinity, so conversions can report overflow rather than a type mismatch.
std::optional<double> parseNumberUnbounded(std::u16string_view text, const NumberFormat& format);

// The general number text: at most 15 significant digits, no grouping, plain up to
// 999999999999999 and for magnitudes that fit in 15 decimals, exponent form otherwise.
std::u16string formatNumber(double value, const NumberFormat& format);

// Case-insensitive comparison of ASCII member and key names.
bool equalsIgnoreCase(std::string_view a, std::string_view b) noexcept;
bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept;

}  // namespace automation
