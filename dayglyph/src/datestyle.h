#pragma once

#include <QDate>
#include <QLocale>
#include <cstdint>
#include <string>

#include "platform/locale.h"

namespace dayglyph {

// The text of `date` in the pattern of `style` ("m/d/yyyy", "mmm d, yyyy", "d-mm-yyyy") under
// the user's regional settings; empty for a value that is no style.
std::u16string dateText(std::int32_t style, const QDate& date,
                        const QLocale& locale = platform::userLocale());

}  // namespace dayglyph
