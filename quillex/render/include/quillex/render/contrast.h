#pragma once

// The colours a drawing is drawn in on a chosen background, while graphics carry no colour of
// their own.

#include <QRgb>

namespace quillex::render {

// What graphics are drawn in on `background`, as colour 7 of the standard palette is: black on
// a light background, white on a dark one, whichever stands out more by relative luminance.
QRgb inkOn(QRgb background);

// The selection's colour: the usual blue unless it is hard to tell from `background` or `ink`,
// then another that is not.
QRgb selectionOn(QRgb background, QRgb ink);

}  // namespace quillex::render
