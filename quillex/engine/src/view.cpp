#include "quillex/engine/view.h"

#include <algorithm>
#include <cmath>

namespace quillex::engine {

WindowMapping WindowMapping::of(const ViewRect& rect, int pixelWidth, int pixelHeight) {
    WindowMapping m;
    const double w = std::max(pixelWidth, 1), h = std::max(pixelHeight, 1);
    const double sx = rect.width > 0 ? w / rect.width : 1;
    const double sy = rect.height > 0 ? h / rect.height : 1;
    m.scale = std::min(sx, sy);
    if (!(m.scale > 0) || !std::isfinite(m.scale)) m.scale = 1;
    m.centreX = rect.centreX();
    m.centreY = rect.centreY();
    m.halfWidth = w / 2;
    m.halfHeight = h / 2;
    return m;
}

void View::zoom(double factor) {
    const double cx = rect.centreX(), cy = rect.centreY();
    rect.width *= factor;
    rect.height *= factor;
    rect.left = cx - rect.width / 2;
    rect.top = cy + rect.height / 2;
}

void View::fit(const ViewBox& box) {
    if (box.empty()) {
        rect = ViewRect{0, 10, 10, 10};
        return;
    }
    double w = box.maxX - box.minX, h = box.maxY - box.minY;
    const double size = std::max(w, h);
    if (!(size > 0)) {
        // A single point: a 10 x 10 window around it.
        w = h = 10;
    } else {
        const double margin = size * 0.05;
        w += 2 * margin;
        h += 2 * margin;
        // A line seen edge-on still gets a window with some height.
        w = std::max(w, size * 0.01);
        h = std::max(h, size * 0.01);
    }
    const double cx = (box.minX + box.maxX) / 2, cy = (box.minY + box.maxY) / 2;
    rect = ViewRect{cx - w / 2, cy + h / 2, w, h};
}

}  // namespace quillex::engine
