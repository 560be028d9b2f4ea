#pragma once

// An SVG drawing written as it is drawn: each path and text goes out as it comes, through a
// small buffer (Qt's generator holds the whole drawing until it ends, several times the size
// of the file).

#include <QColor>
#include <QFont>
#include <QIODevice>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>
#include <string>
#include <vector>

namespace quillex::render {

class SvgStream {
  public:
    // Begins a drawing of `size` pixels, filled with `background` unless that is transparent;
    // paths and texts are in `ink`.
    SvgStream(QIODevice& out, QSize size, const QString& title, QColor background, QColor ink);

    // The stroke of the paths that follow: its colour, width in pixels and dash lengths (drawn,
    // gap, ... in pixels; empty: continuous).
    void setStroke(QColor colour, int width, const std::vector<double>& dashes);
    // One path at a time, of lines: moveTo begins a run, lineTo continues it, endPath writes
    // what was given (nothing when no line was).
    void moveTo(QPointF p);
    void lineTo(QPointF p);
    void endPath();
    // An area filled in the colour, even-odd.
    void area(const QPainterPath& path, QColor colour);
    // What is written until endClip is clipped to the rectangle.
    void beginClip(const QRectF& r);
    void endClip();
    // A text in `font` (its family, pixel size, weight, slant, underline) and `fill`, its
    // baseline from the origin of `t`'s frame, which `t` places in the drawing.
    void text(const QTransform& t, const QFont& font, QColor fill, const QString& text);

    // Ends the drawing; false when the device refused any of it.
    bool finish();

  private:
    void flushIfFull();
    // Writes what is buffered, once the device has refused nothing.
    void writeBuffer();

    QIODevice& out_;
    std::string buffer_;
    std::string path_;
    std::string ink_;          // the drawing's stroke colour
    std::string strokePaint_;  // the path's attributes where they are not the drawing's
    bool lines_ = false;       // the path has a line
    bool failed_ = false;
    int clips_ = 0;  // clipping paths given so far
};

}  // namespace quillex::render
