#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include "platform/units.h"

namespace platform {

// Positions and sizes of windows and controls are in twips (1/1440 inch). Pixels are the
// toolkit's logical pixels, converted with the primary screen's logical DPI (15 twips per
// pixel at 96 DPI). Twips -> pixels rounds to the nearest pixel, halves away from zero;
// pixels -> twips is exact, so a value read back after a set is the rounded value the
// widget really has.

// Twips per logical pixel along x and y (1440 / logical DPI).
double twipsPerPixelX();
double twipsPerPixelY();

// Conversions along x (horizontal distances) and y (vertical distances).
int twipsToPixelsX(double twips);
int twipsToPixelsY(double twips);
double pixelsToTwipsX(int pixels);
double pixelsToTwipsY(int pixels);
// The same for points and rectangles, coordinate by coordinate.
TwipsPoint toTwips(QPoint pixels);
TwipsRect toTwips(const QRect& pixels);
QRect toPixels(const TwipsRect& twips);

// A control's geometry inside its parent, in twips.
TwipsRect geometryTwips(const QWidget& widget);
void setGeometryTwips(QWidget& widget, const TwipsRect& rect);
void moveTwips(QWidget& widget, double left, double top);
void resizeTwips(QWidget& widget, double width, double height);

// A top-level window's outer (frame) width and height, and setting them: the client area
// takes what the frame leaves. Set before the window is first shown, the outer size is kept
// and the client area shrinks by the frame once the window system reports one.
double windowWidthTwips(const QWidget& window);
double windowHeightTwips(const QWidget& window);
void setWindowWidthTwips(QWidget& window, double width);
void setWindowHeightTwips(QWidget& window, double height);
// A window's outer (frame) position on the screen, and placing it there.
double windowLeftTwips(const QWidget& window);
double windowTopTwips(const QWidget& window);
void moveWindowTwips(QWidget& window, double left, double top);

// The height and width of a window's client area (ScaleHeight, ScaleWidth) in twips.
double scaleHeightTwips(const QWidget& window);
double scaleWidthTwips(const QWidget& window);
// Sets the client area's size.
void setClientSizeTwips(QWidget& window, double width, double height);

}  // namespace platform
