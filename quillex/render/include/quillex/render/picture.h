#pragma once

// A drawing drawn without a window: as a PNG picture through the host's renderer, or as an SVG
// or PDF drawing of vector paths and texts.

#include <QColor>
#include <QIODevice>
#include <QPainter>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "quillex/engine/graphic.h"
#include "quillex/engine/layout.h"
#include "quillex/engine/view.h"

namespace quillex::engine {
class Drawing;
}

namespace quillex::render {

// The kinds of file a picture is written as.
enum class PictureKind { Png, Svg, Pdf };

// The kind a file name's suffix asks for (any case): .png, .svg or .pdf; none for another.
std::optional<PictureKind> pictureKindOf(const QString& fileName);

// A picture that could not be made or written, with the reason (the file system's, naming the
// file, where it refused).
class PictureError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Picture {
    QColor background = Qt::white;
    QColor foreground = Qt::black;
    std::optional<engine::SpaceMode> space;  // none: the drawing's own
    engine::ViewRect rect;                   // what is shown, in view coordinates
    QSize pixels{640, 480};
    // A paper-space layout of the drawing's, by name: its graphics and the model through its
    // viewports. Empty: a drawing that has layouts shows its model's graphics (or, with none,
    // its first layout); one without shows all its graphics.
    std::string layout;

    // The largest side a picture may have, in pixels.
    static constexpr int kLargestSide = 16384;

    // Sets `pixels` in the shape of `rect` from the sides asked for, 0 for a side left to the
    // shape (both 0: within a full HD screen).
    void fitPixels(QSize requested);

    // The drawing's extents with the host's margin, as the chosen space sees them.
    engine::ViewRect extents(const engine::Drawing& d) const;

    // Paints the background and the drawing's paths and texts with `p`, whose device is
    // `pixels` large (a printer's page, a PDF's).
    void paint(const engine::Drawing& d, QPainter& p) const;

    // Writes the encoded file to `out` as it is made; false when it could not be made.
    bool png(const engine::Drawing& d, QIODevice& out) const;
    bool svg(const engine::Drawing& d, const QString& title, QIODevice& out) const;
    bool pdf(const engine::Drawing& d, const QString& title, QIODevice& out) const;

    // Replaces the file named by the bytes `path` with the picture, whole or not at all: the
    // old file stays as it was on any failure, which throws PictureError.
    void write(const engine::Drawing& d, PictureKind kind, const std::string& path,
               const QString& title) const;

  private:
    engine::View view(const engine::Drawing& d) const;
    // The layout shown, and whether the drawing's paper graphics are apart from its model's.
    const engine::Layout* shownLayout(const engine::Drawing& d, bool& apart) const;
    std::function<bool(engine::Index)> shows(const engine::Drawing& d) const;
};

}  // namespace quillex::render
