#include "quillex/engine/view.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillex::engine {

namespace {
constexpr double kLargest = std::numeric_limits<double>::max();

// Clamps to the finite range, so an infinite extent (a projection past the largest double)
// fits as the largest one.
double finite(double v) {
    return std::isnan(v) ? 0.0 : std::clamp(v, -kLargest, kLargest);
}

// The rectangle with that centre and those half sizes, shrunk where needed so that its edges,
// width and height are all finite: it then shows as much as can be represented.
ViewRect around(double cx, double cy, double halfWidth, double halfHeight) {
    cx = finite(cx);
    cy = finite(cy);
    halfWidth = std::min({halfWidth, kLargest / 2, kLargest - std::abs(cx)});
    halfHeight = std::min({halfHeight, kLargest / 2, kLargest - std::abs(cy)});
    return ViewRect{cx - halfWidth, cy + halfHeight, 2 * halfWidth, 2 * halfHeight};
}
}  // namespace

WindowMapping WindowMapping::of(const ViewRect& rect, int pixelWidth, int pixelHeight) {
    WindowMapping m;
    const double w = std::max(pixelWidth, 1), h = std::max(pixelHeight, 1);
    const double sx = rect.width > 0 ? w / rect.width : 1;
    const double sy = rect.height > 0 ? h / rect.height : 1;
    m.scale = std::min(sx, sy);
    if (!(m.scale > 0) || !std::isfinite(m.scale)) m.scale = 1;
    // A rectangle set edge by edge may still reach past the largest double.
    m.centreX = finite(rect.centreX());
    m.centreY = finite(rect.centreY());
    m.halfWidth = w / 2;
    m.halfHeight = h / 2;
    return m;
}

bool WindowMapping::shows(const ViewRect& rect, int pixelWidth, int pixelHeight) {
    const auto side = [](double units, int pixels) {
        const double p = std::max(pixels, 1);
        return units > 0 && std::isfinite(p / units) && units / p > 0;
    };
    return std::isfinite(rect.left) && std::isfinite(rect.top) &&
           std::isfinite(rect.left + rect.width) && std::isfinite(rect.top - rect.height) &&
           side(rect.width, pixelWidth) && side(rect.height, pixelHeight);
}

bool View::zoom(double factor) {
    const double cx = rect.centreX(), cy = rect.centreY();
    const double hw = rect.width / 2 * factor, hh = rect.height / 2 * factor;
    const ViewRect zoomed = around(cx, cy, hw, hh);
    // Refused rather than clamped: the caller asked for a definite scale.
    if (!(zoomed.width > 0) || !(zoomed.height > 0) || zoomed.width != 2 * hw ||
        zoomed.height != 2 * hh || !std::isfinite(cx) || !std::isfinite(cy))
        return false;
    rect = zoomed;
    return true;
}

void View::fit(const ViewBox& box) {
    if (box.empty()) {
        rect = ViewRect{0, 10, 10, 10};
        return;
    }
    // Halves before sums and differences: the extents of coordinates near the largest double
    // do not overflow.
    const double minX = finite(box.minX), maxX = finite(box.maxX);
    const double minY = finite(box.minY), maxY = finite(box.maxY);
    double hw = maxX / 2 - minX / 2, hh = maxY / 2 - minY / 2;
    const double half = std::max(hw, hh);
    if (!(half > 0)) {
        // A single point: a 10 x 10 window around it.
        hw = hh = 5;
    } else {
        const double margin = half * 0.1;  // a twentieth of the size on each side
        hw += margin;
        hh += margin;
        // A line seen edge-on still gets a window with some height.
        hw = std::max(hw, half * 0.01);
        hh = std::max(hh, half * 0.01);
    }
    rect = around(minX / 2 + maxX / 2, minY / 2 + maxY / 2, hw, hh);
}

}  // namespace quillex::engine
