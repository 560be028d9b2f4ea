#pragma once

// A drawing drawn without a window: as a PNG picture through the host's renderer, or as an SVG
// or PDF drawing of vector paths and texts.

#include <QColor>
#include <QIODevice>
#include <QSize>
#include <QString>
#include <optional>

#include "quillex/engine/view.h"

namespace quillex::engine {
class Drawing;
}

namespace quillex::app {

struct Picture {
    QColor background = Qt::white;
    QColor foreground = Qt::black;
    std::optional<engine::SpaceMode> space;  // none: the drawing's own
    engine::ViewRect rect;                   // what is shown, in view coordinates
    QSize pixels{640, 480};

    // The drawing's extents with the host's margin, as the chosen space sees them.
    engine::ViewRect extents(const engine::Drawing& d) const;

    // Writes the encoded file to `out` as it is made; false when it could not be made.
    bool png(const engine::Drawing& d, QIODevice& out) const;
    bool svg(const engine::Drawing& d, const QString& title, QIODevice& out) const;
    bool pdf(const engine::Drawing& d, const QString& title, QIODevice& out) const;

  private:
    engine::View view(const engine::Drawing& d) const;
};

}  // namespace quillex::app
