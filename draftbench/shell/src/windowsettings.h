#pragma once

// The main window's geometry kept per user: reading it back sound, keeping it on a screen,
// and saving what the window really stands on.

#include <QRect>

#include "platform/twips.h"

namespace draftbench {

// The four stored values (left, top, outer width, outer height). A value that is missing, is
// not a number, is not finite, or is a size that is not positive reads as its default, so a
// damaged settings file cannot place the window nowhere or collapse it.
platform::TwipsRect StoredWindowGeometry();

// `rect` moved onto `available` (in pixels) so that it is wholly visible, and shrunk to it when
// larger.
platform::TwipsRect KeptOnScreen(const platform::TwipsRect& rect, const QRect& available);

// The available geometry of the screen `rect` lies most on, else of the primary screen; empty
// when there is no screen.
QRect AvailableScreenArea(const platform::TwipsRect& rect);

// The value to store for a coordinate that was set to `setTwips` and now reads `actualTwips`
// (whole pixels): the value set while the window still stands on the pixel it rounded to, so
// an unchanged window saves what it loaded; otherwise what it reads.
double KeptTwipsX(double setTwips, double actualTwips);
double KeptTwipsY(double setTwips, double actualTwips);

void SaveWindowGeometry(const platform::TwipsRect& rect);

}  // namespace draftbench
