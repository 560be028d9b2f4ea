/*
 * Converts text between UTF-8 and UTF-16, reads and writes numbers in a given NumberFormat, and
 * compares strings without regard to ASCII case. The plain converters put U+FFFD where they cannot
 * decode, while the file name pair carries undecodable bytes as lone low surrogates, so a name
 * survives the trip to UTF-16 and back. Number text goes through parseNumberUnbounded, which
 * rebuilds it in C form for strtod_l and reports overflow as infinity; parseNumber turns that
 * infinity into no result. The format behind NumberFormat::user is one process-wide object that
 * setUser overwrites.
 */
#include "automation/text.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <locale.h>
#include <stdlib.h>

namespace automation {

std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Stays U+FFFD for a stray continuation byte or a lead byte that fits no pattern; len 1
        // then steps over that one byte.
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6) {
            len = 2;
        } else if ((c >> 4) == 0xE) {
            len = 3;
        } else if ((c >> 3) == 0x1E) {
            len = 4;
        }
        if (len > 1) {
            // A sequence cut off by the end of the text gives U+FFFD for its lead byte alone, and
            // the bytes after it are examined on their own.
            if (i + len > s.size()) {
                len = 1;
            } else {
                // The mask keeps the lead byte's payload: 0xFF >> 3 leaves 5 bits for two bytes,
                // 0xFF >> 5 leaves 3 for four. E2 82 AC accumulates as 0x2, 0x82, 0x20AC.
                cp = c & (0xFF >> (len + 1));
                for (std::size_t k = 1; k < len; ++k) {
                    const auto cc = static_cast<unsigned char>(s[i + k]);
                    if ((cc >> 6) != 0x2) {
                        cp = 0xFFFD;
                        // Consumes just the bytes before the bad one, which then starts the next
                        // round: C3 41 gives U+FFFD followed by 'A', so the letter is not
                        // swallowed.
                        len = k;
                        break;
                    }
                    cp = (cp << 6) | (cc & 0x3F);
                }
                // Overlong forms, surrogates and out-of-range values are not characters.
                static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
                // A sequence failing here is replaced as a whole: C0 80 decodes to 0, below the
                // two-byte minimum of 0x80, and both bytes become one U+FFFD.
                if (cp != 0xFFFD &&
                    (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
                    cp = 0xFFFD;
            }
        }
        i += len;
        // Beyond the 16-bit range a character takes a surrogate pair: 0x1F600 less 0x10000 is
        // 0xF600, giving D800 + 3D and DC00 + 200.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string toUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // The bounds test comes before the look at s[i + 1], so a high surrogate ending the text
        // falls through to the unpaired case and becomes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            // The low half is already used; without this step the loop would meet it again and add
            // a U+FFFD.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s`; 0 when there is none.
std::size_t wellFormedLength(std::string_view s) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    // Reads the first byte unchecked, so `s` must not be empty; fileNameToUtf16 passes a suffix
    // starting at a valid index.
    const unsigned lead = byte(0);
    std::size_t len = 0;
    char32_t cp = 0;
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) {
        len = 2, cp = lead & 0x1F;
    } else if ((lead >> 4) == 0xE) {
        len = 3, cp = lead & 0x0F;
    } else if ((lead >> 3) == 0x1E) {
        len = 4, cp = lead & 0x07;
    } else {
        return 0;
    }
    if (s.size() < len) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(k) >> 6) != 0x2) return 0;
        cp = (cp << 6) | (byte(k) & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

// Well-formed stretches are collected and decoded by toUtf16 in one go; each byte that starts no
// well-formed sequence becomes a unit of its own. The bytes 61 E9 62 turn into 'a', U+DCE9, 'b'.
std::u16string fileNameToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t start = 0;  // the first byte not yet decoded
    for (std::size_t i = 0; i < bytes.size();) {
        if (const std::size_t len = wellFormedLength(bytes.substr(i))) {
            i += len;
            continue;
        }
        out += toUtf16(bytes.substr(start, i - start));
        // ASCII bytes are well formed, so a byte reaching this point is at least 0x80 and the unit
        // lies in DC80..DCFF, the range fileNameFromUtf16 looks for. Decoded text cannot contain
        // such a unit unpaired, which keeps the two apart.
        out.push_back(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i])));
        start = ++i;
    }
    out += toUtf16(bytes.substr(start));
    return out;
}

// Undoes fileNameToUtf16: text between escapes goes through toUtf8 and each escape gives back its
// single byte. Other unpaired surrogates still become U+FFFD.
std::string fileNameFromUtf16(std::u16string_view name) {
    std::string out;
    std::size_t start = 0;  // the first unit not yet encoded
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A unit in this range is also a normal low surrogate when a high one stands before it;
        // treating that as an escape would tear a real character apart.
        const bool escape = name[i] >= 0xDC80 && name[i] <= 0xDCFF &&
                            !(i > 0 && name[i - 1] >= 0xD800 && name[i - 1] <= 0xDBFF);
        if (!escape) continue;
        out += toUtf8(name.substr(start, i - start));
        out.push_back(static_cast<char>(name[i] - 0xDC00));
        start = i + 1;
    }
    out += toUtf8(name.substr(start));
    return out;
}

namespace {
// A function-local static, so it exists by the time of its first use, even during static
// initialisation. user() returns a reference to it, through which a later setUser shows.
NumberFormat& userFormat() {
    static NumberFormat format;
    return format;
}

// The no-break space counts as blank too, so it is trimmed from the ends of a number like a space.
bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\u00A0';
}
bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

char16_t lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

// &H and &O prefixed integers: up to 4 digits read as 16-bit, up to 8 as 32-bit, two's
// complement, as automation reads them.
std::optional<double> parseRadix(std::u16string_view digits, int radix) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    bool tooLarge = false;
    for (char16_t c : digits) {
        int d = -1;
        const char16_t l = lower(c);
        if (isDigit(c)) d = c - u'0';
        if (l >= u'a' && l <= u'f') d = 10 + (l - u'a');
        // Letters a to f get 10 to 15 in either radix, so this one test also turns them away in
        // octal.
        if (d < 0 || d >= radix) return std::nullopt;
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
        if (value > 0xFFFFFFFFull) {
            // Still a number, just out of range: the caller reports overflow.
            tooLarge = true;
            // Held just above the limit so that further digits cannot wrap the 64-bit value. The
            // loop goes on because a later bad digit must still make the text no number at all.
            value = 0xFFFFFFFFull + 1;
        }
    }
    if (tooLarge) return std::numeric_limits<double>::infinity();
    // The digit count decides the width as well as the value: &HFFFF is -1, while &H0FFFF has five
    // digits and reads as 65535. Octal needs six digits for 16 bits, so &O177777 is -1.
    if (value <= 0xFFFF && (radix == 8 ? digits.size() <= 6 : digits.size() <= 4))
        return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
    return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
}
}  // namespace

const NumberFormat& NumberFormat::user() {
    return userFormat();
}
void NumberFormat::setUser(NumberFormat format) {
    userFormat() = format;
}

// For callers that need no distinction between text that is not a number and a number too large
// for a double: both give nullopt.
std::optional<double> parseNumber(std::u16string_view text, const NumberFormat& format) {
    const auto value = parseNumberUnbounded(text, format);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

// Returns nullopt for text that is not a number and an infinity for one out of range, so that a
// caller such as Variant::toR8 can raise different errors for the two.
std::optional<double> parseNumberUnbounded(std::u16string_view text, const NumberFormat& format) {
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    std::u16string_view t = text.substr(b, e - b);
    if (t.empty()) return std::nullopt;

    if (t.size() >= 2 && t[0] == u'&') {
        const char16_t p = lower(t[1]);
        if (p == u'h') return parseRadix(t.substr(2), 16);
        if (p == u'o') return parseRadix(t.substr(2), 8);
        // A bare & means octal: &17 is 15. The prefix is one character here, hence substr(1).
        return parseRadix(t.substr(1), 8);
    }

    bool negative = false;
    // Parentheses mean a negative amount: (5) is -5. No sign is looked for inside or in front of
    // them, so (-5) and -(5) are refused. A single character cannot match both ends, which keeps
    // size() - 2 from wrapping.
    if (t.front() == u'(' && t.back() == u')') {
        negative = true;
        t = t.substr(1, t.size() - 2);
        while (!t.empty() && isBlank(t.front())) t.remove_prefix(1);
        while (!t.empty() && isBlank(t.back())) t.remove_suffix(1);
    } else if (t.front() == u'-' || t.front() == u'+') {
        negative = t.front() == u'-';
        t.remove_prefix(1);
        while (!t.empty() && isBlank(t.front())) t.remove_prefix(1);
    }

    // Rebuild as plain ASCII for strtod: digits, '.', exponent.
    std::string plain;
    plain.reserve(t.size() + 1);
    std::size_t i = 0;
    bool digitsBefore = false;
    while (i < t.size()) {
        const char16_t c = t[i];
        if (isDigit(c)) {
            plain.push_back(static_cast<char>(c));
            // Group sizes are not checked: with ',' as grouping, "1,2,34" is 1234. If both
            // separators are the same character it counts as the decimal one, and a separator
            // before the first digit ends the scan.
            digitsBefore = true;
        } else if (c == format.grouping && format.grouping != format.decimal && digitsBefore) {
            // grouping separators are allowed anywhere after the first digit
        } else {
            break;
        }
        ++i;
    }
    bool digitsAfter = false;
    if (i < t.size() && t[i] == format.decimal) {
        plain.push_back('.');
        ++i;
        while (i < t.size() && isDigit(t[i])) {
            plain.push_back(static_cast<char>(t[i]));
            digitsAfter = true;
            ++i;
        }
    }
    // One side of the decimal separator may be empty, as in "5." or ".5", but not both.
    if (!digitsBefore && !digitsAfter) return std::nullopt;
    // A 'd' exponent is accepted as well and passed on as 'e', which strtod understands: "1d3" is
    // 1000.
    if (i < t.size() && (lower(t[i]) == u'e' || lower(t[i]) == u'd')) {
        plain.push_back('e');
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
            plain.push_back(static_cast<char>(t[i]));
            ++i;
        }
        bool expDigits = false;
        while (i < t.size() && isDigit(t[i])) {
            plain.push_back(static_cast<char>(t[i]));
            expDigits = true;
            ++i;
        }
        if (!expDigits) return std::nullopt;
    }
    // Whatever is left over, such as a unit or a second decimal separator, makes the whole text
    // invalid instead of being cut off.
    if (i != t.size()) return std::nullopt;
    // In the C locale whatever the process's LC_NUMERIC: the text was rebuilt with '.'.
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
    // The text has been checked in full, so no end pointer is needed. A value too large comes back
    // as infinity, which serves as the overflow signal.
    const double value = ::strtod_l(plain.c_str(), nullptr, cLocale);
    return negative ? -value : value;
}

std::u16string formatNumber(double value, const NumberFormat& format) {
    if (std::isnan(value)) return u"NaN";
    if (std::isinf(value)) return value < 0 ? u"-Infinity" : u"Infinity";
    // Catches negative zero too, which would otherwise print with a sign.
    if (value == 0) return u"0";

    // 15 significant digits: d.dddddddddddddde±x, independent of the C locale.
    char buf[40];
    const auto written =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    // to_chars writes no terminating null, so the string is built from the returned end.
    std::string s(buf, written.ptr);
    const bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    const auto ePos = s.find('e');
    const int exponent = std::atoi(s.c_str() + ePos + 1);
    // Leaves out the '.' at index 1. For 1234.5 the text is 1.23450000000000e+03, which gives
    // digits 12345 after the trailing zeros go, and exponent 3.
    std::string digits = s.substr(0, 1) + s.substr(2, ePos - 2);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::u16string out;
    if (negative) out.push_back(u'-');
    // The decimal places plain notation would take: 5 - 1 - 3 = 1 for 1234.5. Above 15 the
    // scientific form is used, so 1e-15 prints in full but 1e-16 becomes 1E-16.
    const int decimalsNeeded = static_cast<int>(digits.size()) - 1 - exponent;
    if (exponent >= 15 || decimalsNeeded > 15) {
        out.push_back(static_cast<char16_t>(digits[0]));
        if (digits.size() > 1) {
            out.push_back(format.decimal);
            for (std::size_t k = 1; k < digits.size(); ++k)
                out.push_back(static_cast<char16_t>(digits[k]));
        }
        char ebuf[16];
        std::snprintf(ebuf, sizeof ebuf, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        for (const char* p = ebuf; *p; ++p) out.push_back(static_cast<char16_t>(*p));
        return out;
    }
    if (exponent < 0) {
        out.push_back(u'0');
        out.push_back(format.decimal);
        for (int k = 0; k < -exponent - 1; ++k) out.push_back(u'0');
        for (char c : digits) out.push_back(static_cast<char16_t>(c));
        return out;
    }
    // Runs past the digits to fill the integer part with zeros: digits 12 with exponent 3 give
    // 1200. The separator goes in just before the first fractional digit, so a whole number gets
    // none.
    for (std::size_t k = 0; k < digits.size() || static_cast<int>(k) <= exponent; ++k) {
        if (static_cast<int>(k) == exponent + 1) out.push_back(format.decimal);
        out.push_back(k < digits.size() ? static_cast<char16_t>(digits[k]) : u'0');
    }
    return out;
}

// Folds A to Z alone; bytes of non-ASCII characters must match exactly, so two cases of an
// accented letter differ.
bool equalsIgnoreCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace automation
