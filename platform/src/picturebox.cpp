/*
 * Keeps a picture in an image of its own and copies it to the screen in paintEvent, so what was
 * drawn outlasts a repaint. Drawing calls first fit the image to the widget's size, then change
 * pixels, then pass the changed area to flushRegion. That area collects in flushed_, by which
 * paintEvent tells a mere copy of finished drawing from an exposure that must fire the paint
 * signal. toolkitPaintPending_ forces the signal regardless, and inPaintEvent_ keeps its handlers
 * from recursing.
 */
#include "platform/picturebox.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

// The living picture boxes by handle. Handles are never reused within a process.
struct HandleTable {
    // Guards both the map and the counter, so two boxes made at once cannot draw the same handle.
    std::mutex mutex;
    std::unordered_map<std::int32_t, PictureBox*> boxes;
    std::int32_t next = 0x00010001;
};

HandleTable& handles() {
    static HandleTable table;
    return table;
}

// Where a mouse event happened, with its fractions of a pixel.
PixelPoint pixelPoint(const QMouseEvent& event) {
    const QPointF p = event.position();
    return PixelPoint(static_cast<float>(p.x()), static_cast<float>(p.y()));
}

// A pixel position from a coordinate, kept within a range where the line walk stays short.
int toPixel(double value) {
    constexpr double kLimit = 1 << 16;
    // NaN must be caught first, because clamp lets it through. Clamping comes before the rounding,
    // so a huge value cannot overflow the int: 1e9 becomes 65536.
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::lround(std::clamp(value, -kLimit, kLimit)));
}

}  // namespace

int mouseButtonCode(Qt::MouseButtons buttons) {
    int code = 0;
    if (buttons & Qt::LeftButton) code |= kLeftButton;
    if (buttons & Qt::RightButton) code |= kRightButton;
    if (buttons & Qt::MiddleButton) code |= kMiddleButton;
    return code;
}

int shiftStateCode(Qt::KeyboardModifiers modifiers) {
    int code = 0;
    if (modifiers & Qt::ShiftModifier) code |= kShiftMask;
    if (modifiers & Qt::ControlModifier) code |= kCtrlMask;
    if (modifiers & Qt::AltModifier) code |= kAltMask;
    return code;
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    {
        auto& table = handles();
        std::lock_guard lock(table.mutex);
        handle_ = table.next++;
        table.boxes[handle_] = this;
    }
    // Qt does not erase the background before a paint event with this set; paintEvent covers the
    // region from the image instead.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events would arrive only while a button is held.
    setMouseTracking(true);
    foreColor_ = palette().color(QPalette::WindowText);
    backColor_ = palette().color(QPalette::Base);
    // Must follow the colours, since a new image is filled with backColor_.
    matchSurfaceToSize();
}

PictureBox::~PictureBox() {
    auto& table = handles();
    std::lock_guard lock(table.mutex);
    table.boxes.erase(handle_);
}

// The lock covers the lookup only. The pointer is good just as long as the box lives, and a handle
// whose box is gone gives null.
PictureBox* PictureBox::fromHandle(std::int32_t handle) {
    auto& table = handles();
    std::lock_guard lock(table.mutex);
    const auto found = table.boxes.find(handle);
    return found == table.boxes.end() ? nullptr : found->second;
}

// Returns true when the image was replaced or dropped, and the caller then emits resized. A widget
// without area has a null image, which is why the drawing methods test isNull() before they touch
// pixels.
bool PictureBox::matchSurfaceToSize() {
    const QSize wanted = size().expandedTo(QSize(0, 0));
    if (surface_.size() == wanted && !surface_.isNull()) return false;
    if (wanted.isEmpty()) {
        if (surface_.isNull()) return false;
        surface_ = QImage();
        return true;
    }
    QImage resized(wanted, QImage::Format_RGB32);
    resized.fill(backColor_);
    if (!surface_.isNull()) {
        // Keep what fits, as a window keeps its picture when it grows.
        const int rows = std::min(surface_.height(), resized.height());
        // RGB32 takes 4 bytes a pixel. Going from 300x200 to 400x150 copies 150 rows of 1200
        // bytes, and the 100 new columns keep the background colour.
        const auto bytes =
            static_cast<std::size_t>(std::min(surface_.width(), resized.width())) * 4;
        for (int y = 0; y < rows; ++y)
            std::memcpy(resized.scanLine(y), surface_.constScanLine(y), bytes);
    }
    surface_ = std::move(resized);
    return true;
}

QImage& PictureBox::surface() {
    if (matchSurfaceToSize()) emit resized(size());
    return surface_;
}

void PictureBox::flush(const QRect& changed) {
    flushRegion(QRegion(changed));
}

void PictureBox::flushRegion(const QRegion& changed) {
    const QRegion area = changed.intersected(rect());
    if (area.isEmpty() || !isVisible()) return;
    // Noted before the update, so the paint event that follows only copies these pixels. Otherwise
    // a paint handler that draws would cause another paint signal, and so on without end.
    flushed_ += area;
    update(area);
}

void PictureBox::cls() {
    surface();
    if (surface_.isNull()) return;
    surface_.fill(backColor_);
    flush();
}

void PictureBox::setBackColor(const QColor& color) {
    backColor_ = color;
    cls();
}

void PictureBox::setMousePointer(MousePointer pointer) {
    mousePointer_ = pointer;
    switch (pointer) {
        case MousePointer::Default:
            unsetCursor();
            break;
        case MousePointer::Arrow:
            setCursor(Qt::ArrowCursor);
            break;
        case MousePointer::Crosshair:
            setCursor(Qt::CrossCursor);
            break;
        case MousePointer::SizeWE:
            setCursor(Qt::SizeHorCursor);
            break;
    }
}

// Writes straight into surface_, so the caller must have made sure that it is not null, as line()
// does.
void PictureBox::drawThinLine(QPoint a, QPoint b) {
    // One pass over the line's pixels, each touched exactly once, so a second pass restores
    // them; ends included.
    const int width = surface_.width();
    const int height = surface_.height();
    const bool invert = drawMode_ == DrawMode::Invert;
    const QRgb pen = foreColor_.rgb() | 0xFF000000u;
    auto* bits = reinterpret_cast<QRgb*>(surface_.bits());
    const qsizetype stride = surface_.bytesPerLine() / 4;
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), sx = x < b.x() ? 1 : -1;
    const int dy = -std::abs(b.y() - y), sy = y < b.y() ? 1 : -1;
    // dy is negative, so error balances the two axes. From (0,0) to (3,1), dx is 3, dy is -1 and
    // error starts at 2; the walk visits (0,0), (1,0), (2,1) and (3,1).
    int error = dx + dy;
    for (;;) {
        // Points outside the image are walked but not written, so the cost follows the line's full
        // length. The limit in toPixel bounds it.
        if (x >= 0 && y >= 0 && x < width && y < height) {
            QRgb& pixel = bits[y * stride + x];
            // The top byte is set again after inverting, as RGB32 expects 0xFF there: 0xFF0000FF
            // turns into 0xFFFFFF00, and back on a second pass.
            pixel = invert ? (~pixel | 0xFF000000u) : pen;
        }
        if (x == b.x() && y == b.y()) break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void PictureBox::line(double x1, double y1, double x2, double y2) {
    surface();
    if (surface_.isNull()) return;
    const QPoint a(toPixel(x1), toPixel(y1));
    const QPoint b(toPixel(x2), toPixel(y2));
    if (drawWidth_ <= 1) {
        drawThinLine(a, b);
    } else {
        QPainter painter(&surface_);
        painter.setPen(QPen(foreColor_, drawWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (drawMode_ == DrawMode::Invert)
            painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.drawLine(a, b);
    }
    // Only the band along the line is shown again, not its whole bounding box: a diagonal
    // across the area would otherwise copy the full area to the screen on every move.
    if (!isVisible()) return;
    // Half the pen's width, plus one pixel for the rounding of the division points.
    const int margin = drawWidth_ / 2 + 1;
    const int length = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    // A length of 1000 gives 7 pieces; below 256 there is one, and from 2048 on there are 16.
    const int pieces = std::clamp(length / 128, 1, 16);
    QRegion changed;
    QPoint from = a;
    for (int i = 1; i <= pieces; ++i) {
        // Each point is reckoned from a, not from the point before, so rounding does not add up
        // and the last one is exactly b.
        const QPoint to = a + (b - a) * i / pieces;
        changed += QRect(from, to).normalized().adjusted(-margin, -margin, margin, margin);
        from = to;
    }
    flushRegion(changed);
}

void PictureBox::firePaint() {
    ++paintCount_;
    emit paint();
}

void PictureBox::refresh() {
    if (inPaintEvent_) {
        // A refresh from a Paint handler: one more toolkit paint, not a recursion.
        toolkitPaintPending_ = true;
        update();
        return;
    }
    toolkitPaintPending_ = true;
    flushed_ = QRegion();
    // repaint() calls paintEvent before it returns, and paintEvent clears the pending flag. A flag
    // still set below therefore means that no paint took place.
    if (isVisible()) repaint();
    if (toolkitPaintPending_) {
        // Not painted now (hidden, or not yet exposed): Paint fires all the same, and the
        // deferred screen copy that may follow fires no second one.
        toolkitPaintPending_ = false;
        inPaintEvent_ = true;
        firePaint();
        inPaintEvent_ = false;
        if (isVisible()) flushed_ = QRegion(rect());
    }
}

void PictureBox::paintEvent(QPaintEvent* event) {
    if (matchSurfaceToSize()) emit resized(size());
    const QRegion region = event->region();
    // If the event's region lies wholly in flushed_, the image already holds what is wanted. One
    // uncovered strip outside it is enough to fire the signal.
    const bool needed = toolkitPaintPending_ || !region.subtracted(flushed_).isEmpty();
    // Cleared before the signal, so that a refresh() from a handler can set it again for the next
    // paint event.
    toolkitPaintPending_ = false;
    flushed_ -= region;
    if (needed && !inPaintEvent_) {
        inPaintEvent_ = true;
        firePaint();
        inPaintEvent_ = false;
    }
    // The painter starts after the signal, so what the handlers drew into the image reaches the
    // screen in this same pass.
    QPainter painter(this);
    for (const QRect& r : region) painter.drawImage(r.topLeft(), surface_, r);
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Forces the paint signal even when the widget shrinks and no new area is uncovered.
    toolkitPaintPending_ = true;
    if (matchSurfaceToSize()) emit resized(size());
}

void PictureBox::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    toolkitPaintPending_ = true;
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    emit mouseDown(mouseButtonCode(event->button()), shiftStateCode(event->modifiers()),
                   pixelPoint(*event));
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    // A move has no button of its own, so the set of held buttons is sent. Press and release send
    // the one button that changed, which a release no longer has among the held ones.
    emit mouseMove(mouseButtonCode(event->buttons()), shiftStateCode(event->modifiers()),
                   pixelPoint(*event));
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseUp(mouseButtonCode(event->button()), shiftStateCode(event->modifiers()),
                 pixelPoint(*event));
}

}  // namespace platform
