/*
 * Converts setting names and values between QString and the escaped text of an INI line.
 * settingsPlace picks the file section and percent-encodes both names, while the value pair works
 * separately: encodeSettingsValue escapes and quotes, and decodeSettingsValue is a single-pass
 * scanner that undoes this and also accepts lists, comments and octal escapes the encoder does not
 * write. The functions share no state, but a change to the escapes on one side must be matched on
 * the other.
 */
#include "settingstext.h"

#include <QStringList>

namespace platform::detail {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// A key or section name: letters, digits, '_', '-' and '.' stay, '/' becomes '\', any other
// character is %XX (or %UXXXX beyond Latin-1).
std::string encodeName(const QString& name) {
    // Works on UTF-16 units: "a/b c" gives "a\b%20c", and a character outside the basic plane
    // gives two %U groups. '%' itself becomes %25, so a literal one cannot be taken for an escape.
    std::string out;
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            out += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                   (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.') {
            out += static_cast<char>(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 15];
        }
    }
    return out;
}

bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Returns -1 for a non-digit. The decoder also compares the result with its base, so '8' ends an
// octal escape but continues a hexadecimal one.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Drops the blanks at the end of the unquoted text after `from`.
void chopBlanks(QString& text, qsizetype from) {
    while (text.size() > from && (text.back() == u' ' || text.back() == u'\t')) text.chop(1);
}

}  // namespace

std::optional<SettingsPlace> settingsPlace(const QString& section, const QString& key) {
    // QSettings joins the two with '/', drops empty parts, and keeps keys of one part in
    // [General]; a section of that name is written %General.
    const QStringList parts = (section + u'/' + key).split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty()) return std::nullopt;
    if (parts.size() == 1) return SettingsPlace{"General", encodeName(parts.front())};
    // The first part names the section and the rest form the key, wherever the caller split them:
    // ("a/b", "c") and ("a", "b/c") both give section "a" and key "b\c".
    const std::string first = encodeName(parts.front());
    return SettingsPlace{first == "General" ? "%General" : first,
                         encodeName(parts.mid(1).join(u'/'))};
}

std::string encodeSettingsValue(const QString& value) {
    // A leading '@' marks a typed value; a text beginning with one is written with two.
    const QString text = value.startsWith(u'@') ? u'@' + value : value;
    std::string out;
    bool quote = false;
    bool escapeNextHexDigit = false;  // after \x.., a hex digit would run into the escape
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u';' || c == u',' || c == u'=') quote = true;
        // The flag stays set here, so a whole run of hex digits is escaped: U+0001 followed by
        // "ab" becomes \x1\x61\x62. The first other character clears it.
        if (escapeNextHexDigit && isHexDigit(c)) {
            out += "\\x";
            out += QByteArray::number(c, 16).toStdString();
            continue;
        }
        escapeNextHexDigit = false;
        switch (c) {
            case u'\0':
                // The decoder reads this as an octal escape, so a digit right after it needs the
                // same protection: NUL followed by '7' is written \0\x37.
                out += "\\0";
                escapeNextHexDigit = true;
                break;
            case u'\a':
                out += "\\a";
                break;
            case u'\b':
                out += "\\b";
                break;
            case u'\f':
                out += "\\f";
                break;
            case u'\n':
                out += "\\n";
                break;
            case u'\r':
                out += "\\r";
                break;
            case u'\t':
                out += "\\t";
                break;
            case u'\v':
                out += "\\v";
                break;
            case u'"':
            case u'\\':
                out += '\\';
                out += static_cast<char>(c);
                break;
            default:
                if (c <= 0x1F) {
                    out += "\\x";
                    out += QByteArray::number(c, 16).toStdString();
                    escapeNextHexDigit = true;
                } else if (c < 0x80) {
                    out += static_cast<char>(c);
                } else {
                    // Half a surrogate pair has no UTF-8 form, so both units are converted
                    // together and i steps over the second.
                    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
                    out += text.mid(i, n).toUtf8().toStdString();
                    i += n - 1;
                }
        }
    }
    // Edge spaces need quotes because the reader drops unquoted ones. Tabs need no test, having
    // been written as \t already. Empty text stays empty and unquoted.
    if (quote || (!out.empty() && (out.front() == ' ' || out.back() == ' '))) out = '"' + out + '"';
    return out;
}

std::optional<QString> decodeSettingsValue(std::string_view written) {
    // Unquoted commas part a list, an unquoted ';' starts a comment, blanks around unquoted
    // parts are dropped, and backslash escapes stand for characters.
    QStringList parts;
    QString text;
    // A UTF-8 character may span several bytes, so they gather here until an escape, quote,
    // separator or the end. Flush before appending to text or measuring it, or the order and the
    // value of keep go wrong.
    std::string run;  // UTF-8 bytes not yet decoded
    auto flush = [&] {
        text += QString::fromUtf8(run.data(), static_cast<qsizetype>(run.size()));
        run.clear();
    };
    bool quoted = false;
    bool partQuoted = false;
    bool isList = false;
    // Length of text that chopBlanks must leave alone. For a\t followed by two spaces, the escape
    // sets it to 2, and the final chop cuts the text from 4 characters back to those 2.
    qsizetype keep = 0;  // escapes and quoted text are never chopped
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < written.size() && (written[i] == ' ' || written[i] == '\t')) ++i;
    };
    skipBlanks();
    while (i < written.size()) {
        const char c = written[i];
        // A backslash that is the last character fails this test and is kept as ordinary text.
        if (c == '\\' && i + 1 < written.size()) {
            flush();
            const char e = written[i + 1];
            i += 2;
            static constexpr std::string_view kFrom = "abfnrtv\"?'\\", kTo = "\a\b\f\n\r\t\v\"?'\\";
            // The two strings are matched by position, so additions must go in at the same index
            // in both. An escape found neither here nor in the numeric branch adds nothing.
            if (const auto at = kFrom.find(e); at != std::string_view::npos) {
                text += QChar(kTo[at]);
            } else if (e == 'x' || (e >= '0' && e <= '7')) {
                const int base = e == 'x' ? 16 : 8;
                // The first octal digit is already consumed, so it seeds the value: \101 goes 1,
                // 8, 65 and gives 'A'. There is no digit limit, and v keeps just the low 16 bits.
                char16_t v = e == 'x' ? 0 : static_cast<char16_t>(e - '0');
                while (i < written.size()) {
                    const int d = hexValue(written[i]);
                    if (d < 0 || d >= base) break;
                    v = static_cast<char16_t>(v * base + d);
                    ++i;
                }
                text += QChar(v);
            }
            keep = text.size();
        } else if (c == '"') {
            flush();
            ++i;
            quoted = !quoted;
            partQuoted = true;
            keep = text.size();
            // Blanks after a closing quote are dropped here, because partQuoted turns off the
            // later chop for the whole part.
            if (!quoted) skipBlanks();
        } else if (!quoted && (c == ',' || c == ';')) {
            flush();
            if (!partQuoted) chopBlanks(text, keep);
            if (c == ';') break;
            parts << text;
            text.clear();
            isList = true;
            partQuoted = false;
            keep = 0;
            ++i;
            skipBlanks();
        } else {
            run += c;
            ++i;
        }
    }
    flush();
    if (!partQuoted) chopBlanks(text, keep);
    // A list is flattened to text, so a,b reads as "a, b", and its items skip the '@' handling
    // below.
    if (isList) return (parts << text).join(QStringLiteral(", "));
    if (text == u"@Invalid()") return std::nullopt;
    // Tested before the typed forms so that stored text survives: "@@String(x)" gives
    // "@String(x)", not "x".
    if (text.startsWith(u"@@")) return text.mid(1);
    if (text.endsWith(u')')) {
        // 8 and 11 are the lengths of the prefixes, and chopped(1) takes off the closing
        // parenthesis.
        if (text.startsWith(u"@String(")) return text.mid(8).chopped(1);
        if (text.startsWith(u"@ByteArray(")) return text.mid(11).chopped(1);
    }
    return text;
}

}  // namespace platform::detail
