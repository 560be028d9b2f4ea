#pragma once

// The main window's geometry kept per user: reading it back sound and keeping it on a screen.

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

void SaveWindowGeometry(const platform::TwipsRect& rect);

}  // namespace draftbench
