/*
 * Tests one typed character against the box's text: with 1.5 present, another point is refused.
 */
#include "keyfilter.h"

namespace magnifystep {

bool keepTypedCharacter(QChar typed, const QString& boxText, QChar decimal) {
    if (typed == decimal) return !boxText.contains(decimal);
    return (typed >= u'0' && typed <= u'9') || typed == QChar(kBackspace);
}

}  // namespace magnifystep
