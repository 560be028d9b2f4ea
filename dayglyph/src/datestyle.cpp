/*
 * Turns a style number and a date into display text by picking a pattern from a fixed table for
 * the platform formatter.
 */
#include "datestyle.h"

#include <array>

#include "platform/format.h"

namespace dayglyph {

namespace {
// Indexed by style value.
constexpr std::array<const char*, 3> kPatterns{"m/d/yyyy", "mmm d, yyyy", "d-mm-yyyy"};
}  // namespace

std::u16string dateText(std::int32_t style, const QDate& date, const QLocale& locale) {
    // Tested while still signed, because -1 cast to size_t would index far past the table.
    if (style < 0 || style >= static_cast<std::int32_t>(kPatterns.size())) return {};
    const QString text = platform::formatDate(
        date, QString::fromLatin1(kPatterns[static_cast<std::size_t>(style)]), locale);
    return text.toStdU16String();
}

}  // namespace dayglyph
