#include "platform/twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <optional>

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

TwipsPoint toTwips(QPoint pixels) {
    return TwipsPoint(static_cast<float>(pixelsToTwipsX(pixels.x())),
                      static_cast<float>(pixelsToTwipsY(pixels.y())));
}

TwipsRect toTwips(const QRect& pixels) {
    return {pixelsToTwipsX(pixels.x()), pixelsToTwipsY(pixels.y()), pixelsToTwipsX(pixels.width()),
            pixelsToTwipsY(pixels.height())};
}

QRect toPixels(const TwipsRect& twips) {
    return {twipsToPixelsX(twips.left), twipsToPixelsY(twips.top), twipsToPixelsX(twips.width),
            twipsToPixelsY(twips.height)};
}

TwipsRect geometryTwips(const QWidget& widget) {
    return toTwips(widget.geometry());
}

void setGeometryTwips(QWidget& widget, const TwipsRect& rect) {
    const QRect pixels = toPixels(rect);
    widget.setGeometry(pixels.x(), pixels.y(), std::max(0, pixels.width()),
                       std::max(0, pixels.height()));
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

// Keeps an outer size asked for before the window had a frame. Once the frame is known (at
// the show, or at the first move or resize after it when the window manager frames the
// window late) the client area gives way, so the outer size is the one asked for and a size
// stored from it does not grow by a frame on every run. A size given after the show by
// anyone else (the user dragging the border, a program) stands: the kept size is dropped
// then, never put back over it.
class OuterSizeKeeper : public QObject {
  public:
    static constexpr const char* kName = "platform-outer-size";

    static OuterSizeKeeper* find(const QWidget& window) {
        for (QObject* child : window.children())
            if (child->objectName() == QLatin1StringView(kName))
                return dynamic_cast<OuterSizeKeeper*>(child);
        return nullptr;
    }

    static OuterSizeKeeper& of(QWidget& window) {
        if (auto* keeper = find(window)) return *keeper;
        return *new OuterSizeKeeper(window);
    }

    std::optional<int> width;
    std::optional<int> height;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent() || finished_) return false;
        if (event->type() == QEvent::Show) {
            shown_ = true;
            apply();
            if (!frameExtra(window()).isNull()) done();
        } else if (shown_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            if (window().size() != applied_) {
                done();  // resized by someone else since: that size stands
            } else if (!frameExtra(window()).isNull()) {
                apply();
                done();
            }
        }
        return false;
    }

  private:
    explicit OuterSizeKeeper(QWidget& window) : QObject(&window) {
        setObjectName(QLatin1StringView(kName));
        window.installEventFilter(this);
    }

    QWidget& window() const { return *static_cast<QWidget*>(parent()); }

    void apply() {
        QWidget& w = window();
        const QSize extra = frameExtra(w);
        w.resize(width ? std::max(0, *width - extra.width()) : w.width(),
                 height ? std::max(0, *height - extra.height()) : w.height());
        applied_ = w.size();
    }

    void done() {
        finished_ = true;
        width.reset();
        height.reset();
        window().removeEventFilter(this);
        deleteLater();
    }

    bool shown_ = false;
    bool finished_ = false;
    QSize applied_;  // the client size the kept outer size gave
};

// Whether a window's frame is still unknown: a top-level window never shown yet.
bool frameUnknown(const QWidget& window) {
    return window.isWindow() && !window.isVisible() && frameExtra(window).isNull();
}

}  // namespace

double windowWidthTwips(const QWidget& window) {
    if (const auto* keeper = OuterSizeKeeper::find(window); keeper && keeper->width)
        return pixelsToTwipsX(*keeper->width);
    return pixelsToTwipsX(window.frameGeometry().width());
}

double windowHeightTwips(const QWidget& window) {
    if (const auto* keeper = OuterSizeKeeper::find(window); keeper && keeper->height)
        return pixelsToTwipsY(*keeper->height);
    return pixelsToTwipsY(window.frameGeometry().height());
}

void setWindowWidthTwips(QWidget& window, double width) {
    const int outer = std::max(0, twipsToPixelsX(width));
    if (frameUnknown(window)) {
        OuterSizeKeeper::of(window).width = outer;
        window.resize(outer, window.height());
        return;
    }
    if (auto* keeper = OuterSizeKeeper::find(window)) keeper->width.reset();
    window.resize(std::max(0, outer - frameExtra(window).width()), window.height());
}

void setWindowHeightTwips(QWidget& window, double height) {
    const int outer = std::max(0, twipsToPixelsY(height));
    if (frameUnknown(window)) {
        OuterSizeKeeper::of(window).height = outer;
        window.resize(window.width(), outer);
        return;
    }
    if (auto* keeper = OuterSizeKeeper::find(window)) keeper->height.reset();
    window.resize(window.width(), std::max(0, outer - frameExtra(window).height()));
}

double windowLeftTwips(const QWidget& window) {
    return pixelsToTwipsX(window.frameGeometry().x());
}

double windowTopTwips(const QWidget& window) {
    return pixelsToTwipsY(window.frameGeometry().y());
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
