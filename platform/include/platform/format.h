#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

#include "platform/locale.h"

namespace platform {

// Number and date text in the user's regional settings (see locale.h).

// The general number text: at most 15 significant digits, no grouping, the locale's decimal
// separator, plain up to 999999999999999 and while the magnitude fits in 15 decimals,
// exponent form otherwise ("1.2E+15", "5.6789E-12"). Same as automation::formatNumber.
QString numberText(double value, const QLocale& locale = userLocale());

// The "0.00" format: at least one digit before the separator, exactly two after, halves
// rounded away from zero on the number's 15-significant-digit decimal value (2.345 -> 2.35,
// -1.005 -> -1.01). No grouping. A result of zero has no sign.
QString formatTwoDecimals(double value, const QLocale& locale = userLocale());

// Strict text to number (automation's rules under the locale): nothing when the text is
// empty or not entirely a number.
std::optional<double> parseNumberText(const QString& text, const QLocale& locale = userLocale());

// The lenient leading numeric value: skips leading blanks, then reads the longest number at
// the start (sign, digits, the locale's decimal separator, an exponent, or &H / &O digits);
// 0 for empty or non-numeric text. Never fails.
double leadingNumber(const QString& text, const QLocale& locale = userLocale());

// A date in a pattern: d (day), dd (two-digit day), m (month), mm (two-digit month), mmm
// (abbreviated month name in the locale's language), mmmm (full month name), yy and yyyy
// (year); "/" is the locale's date separator; every other character is literal
// ("m/d/yyyy" -> "5/30/2002", "mmm d, yyyy" -> "May 30, 2002"). Letters match in either case.
QString formatDate(const QDate& date, const QString& pattern, const QLocale& locale = userLocale());

}  // namespace platform
