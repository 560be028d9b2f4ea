#pragma once

// Windows laid out in twips were drawn for other fonts than this platform's. A text control
// whose text does not fit grows to fit it where it stands (its left and top stay), the frames
// holding it and then the window grow with it, and the window is kept on the screen.

#include <QWidget>

namespace platform {

// The width a control needs to show its whole text on one line with its font: the text's
// advance and the room its style puts around it. 0 for a control with no text of its own or
// one that wraps its text.
int textWidthNeeded(const QWidget& control);

// Grows every control of `window` that would clip its text, then each frame that would clip
// a control, then the window itself (a fixed-size window stays fixed at its new size), and
// keeps it on the screen.
void fitToText(QWidget& window);

// Moves a top-level window into the available area of its screen (the screen it is on, else
// the primary one), shrinking it to that area where it is larger; now and each time it shows
// (where the window system places it).
void keepOnScreen(QWidget& window);

}  // namespace platform
