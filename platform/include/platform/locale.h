#pragma once

#include <QChar>
#include <QLocale>

namespace platform {

// The user's regional settings: the one set here, else the default QLocale (the system's
// unless QLocale::setDefault chose another). Every number and date text of the platform layer
// goes through this one locale.
QLocale userLocale();
// Replaces the user's locale (tests, or a command-line choice) and installs its number
// format into automation::NumberFormat::setUser.
void setUserLocale(const QLocale& locale);
// Installs the user locale's decimal and grouping separators into
// automation::NumberFormat::setUser; call it at program start.
void installUserNumberFormat();

// The locale's separators: decimal, digit grouping and date.
QChar decimalSeparator(const QLocale& locale = userLocale());
QChar groupSeparator(const QLocale& locale = userLocale());
// Taken from the locale's short date format ("M/d/yy" gives '/', "dd.MM.yy" gives '.').
QChar dateSeparator(const QLocale& locale = userLocale());

}  // namespace platform
