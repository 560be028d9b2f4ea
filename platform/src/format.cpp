/*
 * Turns numbers and dates into text, and text back into numbers, with the separators of the given
 * QLocale. General number text and its parsing are handed to automation/ together with those
 * separators. Two-decimal text is rounded here on decimal digits, and leadingNumber reads as far
 * as the text forms a number and ignores the rest. The functions share no changing state, so they
 * can be called in any order.
 */
#include "platform/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "automation/text.h"

namespace platform {
namespace {

automation::NumberFormat numberFormat(const QLocale& locale) {
    automation::NumberFormat format;
    format.decimal = decimalSeparator(locale).unicode();
    format.grouping = groupSeparator(locale).unicode();
    return format;
}

// The view points into the text's own buffer, so it must not outlive the text or a change to it.
std::u16string_view view(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// The value's 15 significant digits and decimal exponent: value = 0.d1d2...d15 * 10^exponent.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// Expects a finite value without a minus sign, since the digits are cut from fixed positions. The
// exponent goes up by one because the point moves before the first digit: 123.45 prints as
// 1.23450000000000e+02 and gives digits 123450000000000 with exponent 3.
Decimal decimalDigits(double magnitude) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", magnitude);
    const std::string text = buffer;  // d.dddddddddddddde[+-]x
    Decimal result;
    result.digits = text.substr(0, 1) + text.substr(2, 14);
    result.exponent = std::stoi(text.substr(text.find('e') + 1)) + 1;
    return result;
}

// A digit's value in bases up to 16; -1 for anything else.
int digitValue(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

}  // namespace

QString numberText(double value, const QLocale& locale) {
    return QString::fromStdU16String(automation::formatNumber(value, numberFormat(locale)));
}

// Rounding works on 15 decimal digits, so a value stored slightly below a half still rounds up:
// 1.005 gives 1005 and zeros with point 1, the digit after the kept "100" is 5, and the result is
// 1.01.
QString formatTwoDecimals(double value, const QLocale& locale) {
    if (!std::isfinite(value)) return numberText(value, locale);
    // The digits with the decimal point after `point` of them, at least one before it and
    // three after it (two kept, one deciding the rounding).
    std::string digits = "0";
    int point = 1;
    if (value != 0) {
        const Decimal d = decimalDigits(std::fabs(value));
        digits = d.digits;
        point = d.exponent;
        // Small values get leading zeros until one digit stands before the point: 0.05 has
        // exponent -1, so two zeros go in front and "005" is kept.
        if (point <= 0) {
            digits.insert(0, static_cast<std::size_t>(1 - point), '0');
            point = 1;
        }
    }
    const auto kept = static_cast<std::size_t>(point) + 2;
    // Pads large values, whose places outnumber the 15 digits, and makes sure the deciding digit
    // exists.
    digits.resize(std::max(digits.size(), kept + 1), '0');
    const bool roundUp = digits[kept] >= '5';
    digits.resize(kept);
    if (roundUp) {
        // Halves away from zero: add one to the last kept digit, carrying left.
        std::size_t i = kept;
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        // Every kept digit was a 9: for 9.999, "999" has become "000" and the new 1 makes "1000",
        // shown as 10.00. The decimals are counted from the end, so point needs no update.
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    // At least one digit stays before the two decimals; for all zeros, the failed search is capped
    // by the minimum.
    const auto firstKept = std::min(digits.find_first_not_of('0'), digits.size() - 3);
    const std::string_view shown = std::string_view(digits).substr(firstKept);
    // A value that rounds to zero loses its minus sign, as -0.001 does.
    const bool zero = shown.find_first_not_of('0') == std::string_view::npos;
    QString text;
    if (value < 0 && !zero) text += u'-';
    text += QLatin1StringView(shown.substr(0, shown.size() - 2));
    text += decimalSeparator(locale);
    text += QLatin1StringView(shown.substr(shown.size() - 2));
    return text;
}

std::optional<double> parseNumberText(const QString& text, const QLocale& locale) {
    return automation::parseNumber(view(text), numberFormat(locale));
}

// Gives 0 when no number starts the text. Grouping separators end the number: with '.' as decimal
// separator, "1,234" reads as 1.
double leadingNumber(const QString& text, const QLocale& locale) {
    const QChar decimal = decimalSeparator(locale);
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
        ++i;
    // "&H1F" gives 31 and "&O17" gives 15; a prefix without digits gives 0. The sum is a double,
    // so a long run of digits does not wrap around.
    if (i + 1 < n && text[i] == u'&') {
        const QChar kind = text[i + 1].toUpper();
        const int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
        if (base != 0) {
            double number = 0;
            for (qsizetype j = i + 2; j < n; ++j) {
                const int digit = digitValue(text[j]);
                if (digit < 0 || digit >= base) break;
                number = number * base + digit;
            }
            return number;
        }
    }
    QString number;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) number += text[i++];
    qsizetype digits = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        number += text[i++];
        ++digits;
    }
    if (i < n && text[i] == decimal) {
        number += u'.';
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            number += text[i++];
            ++digits;
        }
    }
    if (digits == 0) return 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
        qsizetype j = i + 1;
        QString exponent = QStringLiteral("e");
        if (j < n && (text[j] == u'+' || text[j] == u'-')) exponent += text[j++];
        const qsizetype first = j;
        while (j < n && text[j] >= u'0' && text[j] <= u'9') exponent += text[j++];
        // An exponent counts only when a digit follows: "5e+" stays 5, while "2d3" becomes 2e3 and
        // gives 2000.
        if (j > first) number += exponent;
    }
    bool ok = false;
    const double value = number.toDouble(&ok);  // C locale, '.' as separator
    // A number too large for a double, such as "1e999", gives 0 rather than infinity.
    return ok && std::isfinite(value) ? value : 0;
}

static QString twoDigits(int number) {
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// Works through runs of one repeated character, ignoring case. For 5 March 2024, "d/mm/yy" gives
// 5, 03 and 24 with the locale's date separator between them. Runs of other lengths, such as "ddd"
// or "yyy", are copied as written.
QString formatDate(const QDate& date, const QString& pattern, const QLocale& locale) {
    QString text;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern[i].toLower();
        qsizetype run = 1;
        while (i + run < n && pattern[i + run].toLower() == c) ++run;
        if (c == u'd' && run <= 2) {
            text += run == 1 ? QString::number(date.day()) : twoDigits(date.day());
        } else if (c == u'm' && run <= 4) {
            if (run == 1)
                text += QString::number(date.month());
            else if (run == 2)
                text += twoDigits(date.month());
            else if (run == 3)
                text += locale.monthName(date.month(), QLocale::ShortFormat);
            else
                text += locale.monthName(date.month(), QLocale::LongFormat);
        } else if (c == u'y' && (run == 2 || run == 4)) {
            text += run == 4 ? QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'))
                             : twoDigits(date.year() % 100);
        } else if (c == u'/') {
            text += QString(run, dateSeparator(locale));
        } else {
            text += pattern.mid(i, run);
        }
        i += run;
    }
    return text;
}

}  // namespace platform
