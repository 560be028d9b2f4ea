#include "platform/locale.h"

#include <optional>

#include "automation/text.h"

namespace platform {
namespace {

std::optional<QLocale>& localeOverride() {
    static std::optional<QLocale> locale;
    return locale;
}

QChar firstChar(const QString& text, QChar fallback) {
    return text.isEmpty() ? fallback : text.front();
}

}  // namespace

// QLocale() is the system locale unless a program or test chose another with setDefault.
QLocale userLocale() {
    return localeOverride() ? *localeOverride() : QLocale();
}

void setUserLocale(const QLocale& locale) {
    localeOverride() = locale;
    installUserNumberFormat();
}

void installUserNumberFormat() {
    const QLocale locale = userLocale();
    automation::NumberFormat format;
    format.decimal = decimalSeparator(locale).unicode();
    format.grouping = groupSeparator(locale).unicode();
    automation::NumberFormat::setUser(format);
}

QChar decimalSeparator(const QLocale& locale) {
    return firstChar(locale.decimalPoint(), u'.');
}

QChar groupSeparator(const QLocale& locale) {
    return firstChar(locale.groupSeparator(), u',');
}

QChar dateSeparator(const QLocale& locale) {
    // The first character of the short date format that is not a pattern letter or quote.
    for (QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        if (!c.isLetter() && c != u'\'' && !c.isSpace()) return c;
    }
    return u'/';
}

}  // namespace platform
