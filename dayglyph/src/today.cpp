/*
 * Supplies the current date, unless a date is held in the static that both functions share.
 */
#include "today.h"

namespace dayglyph {

namespace {
std::optional<QDate>& fixedDate() {
    static std::optional<QDate> date;
    return date;
}
}  // namespace

QDate today() {
    return fixedDate().value_or(QDate::currentDate());
}

void setTodayForTesting(std::optional<QDate> date) {
    fixedDate() = date;
}

}  // namespace dayglyph
