#include "platform/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace platform {
namespace {

constexpr double kTwipsPerInch = 1440.0;

double logicalDpi(bool horizontal) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi =
        screen ? (horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY())
               : 96.0;
    return dpi > 0 ? dpi : 96.0;
}

int toPixels(double twips, double perPixel) {
    return static_cast<int>(std::lround(twips / perPixel));
}

}  // namespace

double twipsPerPixelX() {
    return kTwipsPerInch / logicalDpi(true);
}
double twipsPerPixelY() {
    return kTwipsPerInch / logicalDpi(false);
}

int twipsToPixelsX(double twips) {
    return toPixels(twips, twipsPerPixelX());
}
int twipsToPixelsY(double twips) {
    return toPixels(twips, twipsPerPixelY());
}
double pixelsToTwipsX(int pixels) {
    return pixels * twipsPerPixelX();
}
double pixelsToTwipsY(int pixels) {
    return pixels * twipsPerPixelY();
}

TwipsRect geometryTwips(const QWidget& widget) {
    const QRect g = widget.geometry();
    return {pixelsToTwipsX(g.x()), pixelsToTwipsY(g.y()), pixelsToTwipsX(g.width()),
            pixelsToTwipsY(g.height())};
}

void setGeometryTwips(QWidget& widget, const TwipsRect& rect) {
    widget.setGeometry(twipsToPixelsX(rect.left), twipsToPixelsY(rect.top),
                       std::max(0, twipsToPixelsX(rect.width)),
                       std::max(0, twipsToPixelsY(rect.height)));
}

void moveTwips(QWidget& widget, double left, double top) {
    widget.move(twipsToPixelsX(left), twipsToPixelsY(top));
}

void resizeTwips(QWidget& widget, double width, double height) {
    widget.resize(std::max(0, twipsToPixelsX(width)), std::max(0, twipsToPixelsY(height)));
}

namespace {

// The frame's extra width and height around the client area.
QSize frameExtra(const QWidget& window) {
    const QSize frame = window.frameGeometry().size();
    const QSize client = window.size();
    return {std::max(0, frame.width() - client.width()),
            std::max(0, frame.height() - client.height())};
}

}  // namespace

double windowWidthTwips(const QWidget& window) {
    return pixelsToTwipsX(window.frameGeometry().width());
}

double windowHeightTwips(const QWidget& window) {
    return pixelsToTwipsY(window.frameGeometry().height());
}

void setWindowWidthTwips(QWidget& window, double width) {
    const int outer = twipsToPixelsX(width);
    window.resize(std::max(0, outer - frameExtra(window).width()), window.height());
}

void setWindowHeightTwips(QWidget& window, double height) {
    const int outer = twipsToPixelsY(height);
    window.resize(window.width(), std::max(0, outer - frameExtra(window).height()));
}

void moveWindowTwips(QWidget& window, double left, double top) {
    // QWidget::move places a top-level window's frame.
    window.move(twipsToPixelsX(left), twipsToPixelsY(top));
}

double scaleHeightTwips(const QWidget& window) {
    return pixelsToTwipsY(window.height());
}
double scaleWidthTwips(const QWidget& window) {
    return pixelsToTwipsX(window.width());
}

void setClientSizeTwips(QWidget& window, double width, double height) {
    resizeTwips(window, width, height);
}

}  // namespace platform
