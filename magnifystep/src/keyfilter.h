#pragma once

#include <QChar>
#include <QString>

namespace magnifystep {

// The character code of backspace as a typed character.
inline constexpr char16_t kBackspace = 8;

// Whether a character typed into a preset box is kept: digits, backspace and one decimal
// separator per box (a second one is discarded wherever the first stands, selected or not);
// every other character, control characters included, is discarded. `decimal` is the user's
// decimal separator, so a box can always hold a number the user's format reads.
bool keepTypedCharacter(QChar typed, const QString& boxText, QChar decimal);

}  // namespace magnifystep
