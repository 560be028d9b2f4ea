#pragma once

#include <QDate>
#include <optional>

namespace dayglyph {

// The local calendar date of the computer's clock, or the date a test fixed.
QDate today();

// Fixes the date `today` gives (nothing: the clock again), so no test depends on the real day.
// Not exported from the plug-in library.
void setTodayForTesting(std::optional<QDate> date);

}  // namespace dayglyph
