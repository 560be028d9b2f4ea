#pragma once

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <cstdint>

#include "platform/units.h"

namespace platform {

// How lines are combined with the surface (the toolkit's constants).
enum class DrawMode : int {
    Invert = 6,    // each pixel becomes "not destination"; the same line twice restores it
    CopyPen = 13,  // the fore colour replaces the pixels
};

// The pointer shown over a picture box (the toolkit's constants).
enum class MousePointer : int {
    Default = 0,
    Arrow = 1,
    Crosshair = 2,
    SizeWE = 9,
};

// Mouse buttons and shift state as event handlers receive them.
enum MouseButton : int { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };
enum ShiftState : int { kShiftMask = 1, kCtrlMask = 2, kAltMask = 4 };
// The toolkit's buttons and modifiers in those codes.
int mouseButtonCode(Qt::MouseButtons buttons);
int shiftStateCode(Qt::KeyboardModifiers modifiers);

// A picture area backed by a persistent drawing surface. Everything drawn goes to the
// surface (a QImage of Format_RGB32 the size of the widget, in logical pixels) and shows at
// once; the widget only ever copies the surface to the screen. The surface keeps its
// content across repaints; a resize keeps what fits and clears the rest to BackColor.
//
// Paint fires when the toolkit needs the area redrawn (first show, resize, expose) and on
// refresh(), never because drawing was flushed. It fires synchronously before the area is
// copied to the screen, so a handler that draws into the surface shows at once.
class PictureBox : public QWidget {
    Q_OBJECT
  public:
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    // The handle that code holding only a number (the host's view) resolves in this process.
    std::int32_t handle() const { return handle_; }
    // The living picture box with this handle; nullptr for an unknown or destroyed one.
    static PictureBox* fromHandle(std::int32_t handle);

    // The surface to draw into directly. It has the widget's size; do not keep copies (a copy
    // makes the next write detach). Call flush() with the changed rectangle afterwards.
    QImage& surface();
    // Shows a changed part of the surface at once; no Paint fires for it.
    void flush(const QRect& rect);
    void flush() { flush(rect()); }

    // Clears the surface to BackColor and shows it (no Paint).
    void cls();
    // Draws a line from (x1, y1) to (x2, y2), both ends included, in pixels, with DrawMode,
    // DrawWidth and ForeColor, and shows it.
    void line(double x1, double y1, double x2, double y2);
    // Redraws the whole area as the toolkit would and fires Paint (also when hidden).
    void refresh();

    DrawMode drawMode() const { return drawMode_; }
    void setDrawMode(DrawMode mode) { drawMode_ = mode; }
    int drawWidth() const { return drawWidth_; }
    void setDrawWidth(int width) { drawWidth_ = width < 1 ? 1 : width; }
    QColor foreColor() const { return foreColor_; }
    void setForeColor(const QColor& color) { foreColor_ = color; }
    // The background colour; by default the system window colour (the palette's Base).
    QColor backColor() const { return backColor_; }
    // Sets the background colour and clears to it, as the toolkit does.
    void setBackColor(const QColor& color);
    MousePointer mousePointer() const { return mousePointer_; }
    void setMousePointer(MousePointer pointer);

    // How many Paint events fired (tests).
    int paintCount() const { return paintCount_; }

  signals:
    // MouseDown, MouseMove, MouseUp: button (MouseButton; for moves the buttons held), shift
    // state (ShiftState bits), and the position.
    void mouseDown(int button, int shift, platform::PixelPoint at);
    void mouseMove(int button, int shift, platform::PixelPoint at);
    void mouseUp(int button, int shift, platform::PixelPoint at);
    // The area needs redrawing (see the class comment).
    void paint();
    // The widget and its surface have a new size; fires before the Paint that follows.
    void resized(QSize size);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool matchSurfaceToSize();
    void flushRegion(const QRegion& changed);
    void firePaint();
    void drawThinLine(QPoint a, QPoint b);

    std::int32_t handle_;
    QImage surface_;
    QRegion flushed_;  // flushed but not yet copied to the screen
    bool toolkitPaintPending_ = false;
    bool inPaintEvent_ = false;
    DrawMode drawMode_ = DrawMode::CopyPen;
    int drawWidth_ = 1;
    QColor foreColor_;
    QColor backColor_;
    MousePointer mousePointer_ = MousePointer::Default;
    int paintCount_ = 0;
};

}  // namespace platform
