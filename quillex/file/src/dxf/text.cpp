/*
 * Turns strings as they stand in a DXF file into UTF-8 and back. Reading has two layers:
 * decodeString first settles the byte encoding and then resolves the \U+, \M+ and caret escapes,
 * while decodeTextCodes, decodeSigns and mtextPlain interpret the %% and backslash formatting
 * codes in the resulting text. Writing goes the other way through mtextOfPlain and encodeString,
 * whose output is pure ASCII. The code page in force is per-thread state that CodePageScope sets
 * and releases, and decodeString consults it only for bytes that are not valid UTF-8.
 */
#include "text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>

namespace quillex::file::dxf {

namespace {

// Writes the shortest UTF-8 form of c and checks nothing, so callers must replace surrogates and
// keep c within 0x10FFFF beforehand. For example U+20AC takes the three-byte branch and becomes E2
// 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code point of the UTF-8 sequence at s[i], advancing i; -1 for an invalid sequence.
long nextUtf8(std::string_view s, std::size_t& i) {
    // Needs i < s.size(). On failure i stays where it was, so a caller that wants to go on must
    // step over the byte itself, as encodeString does.
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
        ++i;
        return b;
    }
    if ((b & 0xE0) == 0xC0)
        extra = 1, c = b & 0x1F;
    else if ((b & 0xF0) == 0xE0)
        extra = 2, c = b & 0x0F;
    else if ((b & 0xF8) == 0xF0)
        extra = 3, c = b & 0x07;
    else
        return -1;
    for (int k = 1; k <= extra; ++k) {
        if (i + static_cast<std::size_t>(k) >= s.size()) return -1;
        const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((n & 0xC0) != 0x80) return -1;
        c = (c << 6) | (n & 0x3F);
    }
    // The least code point that each count of continuation bytes may carry. Smaller values are
    // overlong forms: C0 80 decodes to 0, which is below 0x80, and is refused. Surrogates and
    // values past 0x10FFFF are refused too.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return -1;
    i += static_cast<std::size_t>(extra) + 1;
    return static_cast<long>(c);
}

// Strict validity is what lets decodeString tell UTF-8 from code page bytes; an empty string
// counts as valid.
bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();)
        if (nextUtf8(s, i) < 0) return false;
    return true;
}

// Windows-1252's characters at 0x80..0x9F; the rest of its upper half is Latin-1.
constexpr char16_t kCp1252[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                  0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The four hex digits of "\U+XXXX" at s[i], or -1.
long unicodeEscape(std::string_view s, std::size_t i) {
    // The length test comes first, so i may also lie at or past the end, as happens when
    // decodeString looks for a second escape after the last one. -1 keeps "no escape" apart from a
    // real value of 0.
    if (i + 7 > s.size() || s[i] != '\\' || (s[i + 1] != 'U' && s[i + 1] != 'u') || s[i + 2] != '+')
        return -1;
    long v = 0;
    for (std::size_t k = 3; k < 7; ++k) {
        const int d = hexDigit(s[i + k]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// A conversion from one of the code pages DXF names to UTF-8 (glibc's iconv).
class Converter {
  public:
    // A failed iconv_open does not throw; it leaves the -1 handle that usable() tests. Check
    // usable() before calling append.
    explicit Converter(const char* from) : cd_(iconv_open("UTF-8", from)) {}
    ~Converter() {
        if (usable()) iconv_close(cd_);
    }
    // The object owns its iconv handle, and a copy would close the same handle twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Each byte sequence the code page cannot read becomes U+FFFD.
    void append(std::string& out, std::string_view bytes) {
        // Puts the descriptor back in its initial state, so nothing left over from an earlier
        // string affects this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buffer[256];
        // iconv takes a non-const pointer to its input although it only reads the bytes.
        char* in = const_cast<char*>(bytes.data());
        std::size_t left = bytes.size();
        while (left > 0) {
            char* to = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t r = iconv(cd_, &in, &left, &to, &room);
            // Done before looking at the error, because iconv may have converted good characters
            // ahead of the bad byte and those must precede the U+FFFD. With E2BIG the buffer was
            // merely full: in and left have already advanced, and the next round continues with an
            // empty buffer.
            out.append(buffer, static_cast<std::size_t>(to - buffer));
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
                appendUtf8(out, U'\uFFFD');
                // Skips a single byte, not a whole presumed character, so that a valid character
                // right after a stray lead byte can still be read. It also guarantees progress; a
                // sequence cut off at the end of the input comes through here as well.
                ++in;
                --left;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
    }

  private:
    iconv_t cd_;
};

// The iconv names of the code pages DXF names.
const char* iconvName(std::string_view dwg) {
    // The table is in upper case and only the argument is folded, so "ansi_932" matches. ANSI_1252
    // is not listed: it yields nullptr, and decodeString then falls back on its own kCp1252 table.
    static constexpr struct {
        std::string_view dwg;
        const char* iconv;
    } kPages[] = {{"ANSI_874", "CP874"},   {"ANSI_932", "CP932"},   {"ANSI_936", "CP936"},
                  {"ANSI_949", "CP949"},   {"ANSI_950", "CP950"},   {"ANSI_1250", "CP1250"},
                  {"ANSI_1251", "CP1251"}, {"ANSI_1253", "CP1253"}, {"ANSI_1254", "CP1254"},
                  {"ANSI_1255", "CP1255"}, {"ANSI_1256", "CP1256"}, {"ANSI_1257", "CP1257"},
                  {"ANSI_1258", "CP1258"}, {"DOS932", "CP932"},     {"GB2312", "GB2312"},
                  {"BIG5", "BIG5"},        {"KSC5601", "CP949"},    {"JOHAB", "JOHAB"}};
    for (const auto& p : kPages)
        if (p.dwg.size() == dwg.size()) {
            bool same = true;
            for (std::size_t i = 0; i < dwg.size() && same; ++i)
                same = p.dwg[i] == (dwg[i] >= 'a' && dwg[i] <= 'z' ? dwg[i] - 'a' + 'A' : dwg[i]);
            if (same) return p.iconv;
        }
    return nullptr;
}

// The converters of this thread's reading: its file's code page, and those \M+ escapes name.
struct ThreadPages {
    // Null means no converter is in force, and decodeString then reads non-UTF-8 bytes as
    // Windows-1252.
    std::unique_ptr<Converter> file;
    // Filled on first use by escapeConverter, keyed by the digit n of "\M+n".
    std::map<int, std::unique_ptr<Converter>> escapes;
    // Number of CodePageScope objects alive on this thread; the converters are released when it
    // returns to 0.
    int scopes = 0;
};
// One instance per thread, because an iconv descriptor carries conversion state and cannot be used
// by two threads at once. This also spares the decoders any locking.
thread_local ThreadPages threadPages;

// The code page of "\M+n": 1 Japanese, 2 traditional Chinese, 3 Korean (Wansung), 4 Johab,
// 5 simplified Chinese.
Converter* escapeConverter(int n) {
    static constexpr const char* kNames[] = {"CP932", "CP950", "CP949", "JOHAB", "CP936"};
    // Must precede the map lookup, which would otherwise add an entry for whatever number the text
    // holds; n can be out of range or even negative when the character was not a digit.
    if (n < 1 || n > 5) return nullptr;
    std::unique_ptr<Converter>& c = threadPages.escapes[n];
    // An unusable converter is kept in the map too, so iconv_open is not tried again for each
    // escape that names the same page.
    if (!c) c = std::make_unique<Converter>(kNames[n - 1]);
    return c->usable() ? c.get() : nullptr;
}

// The two bytes of "\M+nXXXX" at s[i] as UTF-8 appended to out; false when it is none.
bool multibyteEscape(std::string_view s, std::size_t i, std::string& out) {
    // Nothing is appended to out unless the result is true, which lets decodeString treat the
    // backslash as an ordinary character after a failure.
    if (i + 8 > s.size() || s[i] != '\\' || (s[i + 1] != 'M' && s[i + 1] != 'm') || s[i + 2] != '+')
        return false;
    const int n = s[i + 3] - '0';
    int v = 0;
    for (std::size_t k = 4; k < 8; ++k) {
        const int d = hexDigit(s[i + k]);
        if (d < 0) return false;
        v = v * 16 + d;
    }
    Converter* c = escapeConverter(n);
    if (!c) return false;
    // The digits give the bytes high first: "\M+182A0" has n = 1 and v = 0x82A0, so bytes 82 A0 go
    // through CP932. A zero high byte means a single-byte character, and passing it on would put a
    // NUL in the text.
    const char bytes[2] = {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
    c->append(out, (v >> 8) == 0 ? std::string_view(bytes + 1, 1) : std::string_view(bytes, 2));
    return true;
}

}  // namespace

std::string decodeString(std::string_view raw) {
    // Most text needs no decoding: without a high byte, a backslash or a caret the input is
    // already the result.
    bool plain = true;
    for (char c : raw)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\\' || c == '^') {
            plain = false;
            break;
        }
    if (plain) return std::string(raw);
    std::string text;
    // The bytes become UTF-8 before escapes are looked for. In double-byte pages such as CP932 the
    // second byte of a character can be 0x5C, which would otherwise be taken for a backslash.
    // UTF-8 is tried first even when a code page is set.
    if (validUtf8(raw)) {
        text = raw;
    } else if (threadPages.file) {
        threadPages.file->append(text, raw);
    } else {
        for (char c : raw) {
            const auto b = static_cast<unsigned char>(c);
            // Only 0x80..0x9F need the table; from 0xA0 up the byte equals its code point. So 0x80
            // becomes U+20AC and 0xE9 becomes U+00E9.
            appendUtf8(text, b < 0x80 ? b : b < 0xA0 ? kCp1252[b - 0x80] : b);
        }
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const long u = unicodeEscape(text, i); u >= 0) {
            i += 7;
            char32_t c = static_cast<char32_t>(u);
            // Characters beyond U+FFFF are written as two escapes. "\U+D83D\U+DE00" gives 0x10000
            // + (0x3D << 10) + 0x200 = 0x1F600. If no low half follows, only the first escape is
            // consumed and it becomes U+FFFD below.
            if (c >= 0xD800 && c < 0xDC00) {
                const long low = unicodeEscape(text, i);
                if (low >= 0xDC00 && low < 0xE000) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
                    i += 7;
                }
            }
            appendUtf8(out, c >= 0xD800 && c < 0xE000 ? U'\uFFFD' : c);
        } else if (text[i] == '\\' && multibyteEscape(text, i, out)) {
            i += 8;
        } else if (text[i] == '^' && i + 1 < text.size() &&
                   (text[i + 1] == ' ' || (text[i + 1] >= '@' && text[i + 1] <= '_'))) {
            // "^ " stands for a caret itself, and '@'..'_' map to the control codes 0..31: "^J" is
            // 0x4A - 0x40 = 10, a newline. A caret before anything else is kept as it is.
            out += text[i + 1] == ' ' ? '^' : static_cast<char>(text[i + 1] - '@');
            i += 2;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string decodeTextCodes(std::string_view t) {
    if (t.find("%%") == std::string_view::npos) return std::string(t);
    std::string out;
    for (std::size_t i = 0; i < t.size();) {
        // A code needs a third character, so a "%%" at the very end is copied literally.
        if (t[i] != '%' || i + 2 >= t.size() || t[i + 1] != '%') {
            out += t[i++];
            continue;
        }
        const char c = t[i + 2];
        switch (c) {
            case 'd':
            case 'D':
                out += "\u00B0";
                i += 3;
                break;
            case 'p':
            case 'P':
                out += "\u00B1";
                i += 3;
                break;
            case 'c':
            case 'C':
                out += "\u2300";
                i += 3;
                break;
            case '%':
                out += '%';
                i += 3;
                break;
            // Underline and overline switches have no counterpart in plain text and are dropped.
            case 'u':
            case 'U':
            case 'o':
            case 'O':
                i += 3;
                break;
            default:
                // "%%nnn" names a character by exactly three decimal digits: "%%065" gives 'A'.
                // With fewer digits, or a value of 0 or above 255, the "%%" is copied and the
                // digits follow as ordinary text.
                if (c >= '0' && c <= '9' && i + 5 <= t.size()) {
                    int v = 0, k = 2;
                    for (; k < 5 && t[i + k] >= '0' && t[i + k] <= '9'; ++k)
                        v = v * 10 + (t[i + k] - '0');
                    if (k == 5 && v > 0 && v < 256) {
                        appendUtf8(out, static_cast<char32_t>(v));
                        i += 5;
                        break;
                    }
                }
                out += "%%";
                i += 2;
        }
    }
    return out;
}

// Replaces just the degree, plus-minus and diameter codes; other %% sequences, such as "%%u" or
// "%%065", pass through unchanged, unlike in decodeTextCodes.
std::string decodeSigns(std::string_view t) {
    if (t.find("%%") == std::string_view::npos) return std::string(t);
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        // OR with 0x20 folds the letter to lower case, so "%%D" and "%%d" are alike. 0 marks that
        // no code starts here.
        const char c = i + 2 < t.size() && t[i] == '%' && t[i + 1] == '%' ? t[i + 2] | 0x20 : 0;
        const char* sign = c == 'd'   ? "\u00B0"
                           : c == 'p' ? "\u00B1"
                           : c == 'c' ? "\u2300"
                                      : nullptr;
        if (!sign) {
            out += t[i];
            continue;
        }
        out += sign;
        // Together with the loop's own ++i this steps over the three characters of the code.
        i += 2;
    }
    return out;
}

// Expects text that has been through decodeString: a "\U+XXXX" still present would land in the
// default case and be swallowed up to the next ';'. Codes are case-sensitive, so "\P" breaks the
// line while "\p" takes an argument.
std::string mtextPlain(std::string_view t) {
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        // Bare braces only group formatting. Escaped ones never get here, since the backslash
        // before them consumes them below.
        if (c == '{' || c == '}') continue;
        if (c != '\\' || i + 1 >= t.size()) {
            out += c;
            continue;
        }
        const char code = t[++i];
        switch (code) {
            case 'P':
            case 'X':
            case 'N':  // a column break: the next column follows as a paragraph
                out += '\n';
                break;
            case '~':
                out += ' ';
                break;
            case '\\':
            case '{':
            case '}':
                out += code;
                break;
            case 'L':
            case 'l':
            case 'O':
            case 'o':
            case 'K':
            case 'k':
                break;
            case 'S': {
                // Stacked text "\Snum^den;", "num/den" or "num#den": shown as num/den.
                const std::size_t end = t.find(';', i + 1);
                const std::string_view body = t.substr(
                    i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
                for (char b : body) out += (b == '^' || b == '#') ? '/' : b;
                // Leaves i on the ';', which the loop's ++i then skips. Without a ';' the stack
                // runs to the end of the text.
                i = end == std::string_view::npos ? t.size() : end;
                break;
            }
            default: {
                // Codes with an argument up to ';' (font, height, width, colour, alignment...).
                const std::size_t end = t.find(';', i + 1);
                // An unterminated argument takes the rest of the text with it. Otherwise
                // "\H2.5;Text" yields "Text".
                if (end == std::string_view::npos) {
                    i = t.size();
                } else {
                    i = end;
                }
            }
        }
    }
    return out;
}

// The inverse of mtextPlain: newlines become "\P", and backslashes and braces are escaped so that
// they are not read as formatting.
std::string mtextOfPlain(std::string_view t) {
    std::string out;
    out.reserve(t.size() + 8);
    for (const char c : t) {
        if (c == '\n') {
            out += "\\P";
            continue;
        }
        if (c == '\\' || c == '{' || c == '}') out += '\\';
        out += c;
    }
    return out;
}

// Backslashes pass through untouched, so MTEXT codes made by mtextOfPlain survive. Text beyond
// ASCII leaves as \U+ escapes or %% codes, which makes the result independent of the file's code
// page.
std::string encodeString(std::string_view s, Codes codes) {
    const bool textCodes = codes == Codes::Text;
    std::string out;
    out.reserve(s.size());
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto escape = [&](unsigned v) {
        out += "\\U+";
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
    };
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        // A lone '%' is harmless, but one beside another could start a code, so each such sign is
        // written as "%%%", which decodeTextCodes reads as one '%'. "%%d" thus becomes "%%%%%%d"
        // and reads back as "%%d", not as a degree sign. The look back at s[i - 1] catches the
        // last sign of a run.
        if (textCodes && c == '%' &&
            ((i + 1 < s.size() && s[i + 1] == '%') || (i > 0 && s[i - 1] == '%'))) {
            out += "%%%";
            ++i;
        } else if (c == '^') {
            out += "^ ";
            ++i;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += '^';
            out += static_cast<char>(c + '@');
            ++i;
        } else if (static_cast<unsigned char>(c) < 0x80) {
            out += c;
            ++i;
        } else {
            long u = nextUtf8(s, i);
            // nextUtf8 did not advance, so one byte is skipped here and shown as U+FFFD.
            if (u < 0) {
                ++i;
                u = 0xFFFD;
            }
            // The signs a TEXT has codes for are written so, as other programs read them.
            const char* special = codes == Codes::None ? nullptr
                                  : u == 0x00B0        ? "%%d"
                                  : u == 0x00B1        ? "%%p"
                                  : u == 0x2300        ? "%%c"
                                                       : nullptr;
            if (special) {
                out += special;
            } else if (u >= 0x10000) {
                // \U+ holds four hex digits, so higher code points are split into a surrogate
                // pair, which decodeString joins again. U+1F600 becomes "\U+D83D\U+DE00".
                escape(static_cast<unsigned>(0xD800 + ((u - 0x10000) >> 10)));
                escape(static_cast<unsigned>(0xDC00 + ((u - 0x10000) & 0x3FF)));
            } else {
                escape(static_cast<unsigned>(u));
            }
        }
    }
    return out;
}

CodePageScope::CodePageScope() {
    ++threadPages.scopes;
}

CodePageScope::~CodePageScope() {
    // Scopes may nest: only the end of the outermost one closes the file's converter and those
    // cached for \M+ escapes.
    if (--threadPages.scopes == 0) threadPages = {};
}

// Changes the page for the whole thread, not just for this scope object. False means that no
// converter is in force, whether the name is unknown or iconv lacks the page; any earlier page is
// dropped in both cases, so it cannot be applied to the wrong file.
bool CodePageScope::set(std::string_view dwgCodePage) {
    const char* name = iconvName(dwgCodePage);
    if (!name) {
        threadPages.file.reset();
        return false;
    }
    auto c = std::make_unique<Converter>(name);
    threadPages.file = c->usable() ? std::move(c) : nullptr;
    return threadPages.file != nullptr;
}

}  // namespace quillex::file::dxf
