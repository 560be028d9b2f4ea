/*
 * Computes the visible rectangle that a zoom, a pan or a dragged box leads to. Each result passes
 * one check and comes back empty if it fails. The centre for zooming is found separately and can
 * serve as the fixed point.
 */
#include "viewnavigation.h"

#include <algorithm>
#include <cmath>

namespace quillex::app {

namespace {
std::optional<engine::ViewRect> usable(const engine::ViewRect& r) {
    // The far edges are tested too, as two finite numbers can add up to infinity.
    const bool finite = std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.width) &&
                        std::isfinite(r.height) && std::isfinite(r.left + r.width) &&
                        std::isfinite(r.top - r.height);
    // A rectangle too small to tell its edges apart could not be zoomed out of again.
    const bool distinct = r.left + r.width > r.left && r.top - r.height < r.top;
    if (!finite || !distinct || !(r.width > 0) || !(r.height > 0)) return std::nullopt;
    return r;
}
}  // namespace

std::optional<engine::ViewRect> zoomedAbout(const engine::ViewRect& rect, ViewXY fixed,
                                            double factor) {
    // Written as a negation so that NaN is refused as well.
    if (!(factor > 0) || !std::isfinite(factor)) return std::nullopt;
    // With left 0, width 100, fixed.x 25 and factor 0.5, the new left is 12.5 and the width 50:
    // the point stays a quarter of the way across.
    return usable({fixed.x - (fixed.x - rect.left) * factor,
                   fixed.y + (rect.top - fixed.y) * factor, rect.width * factor,
                   rect.height * factor});
}

std::optional<engine::ViewRect> moved(const engine::ViewRect& rect, double dx, double dy) {
    return usable({rect.left + dx, rect.top + dy, rect.width, rect.height});
}

std::optional<engine::ViewRect> spanning(ViewXY a, ViewXY b) {
    return usable(
        {std::min(a.x, b.x), std::max(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)});
}

ViewXY zoomCentre(const engine::ViewRect& shown, const std::optional<engine::ViewBox>& drawing) {
    if (!drawing) return {shown.centreX(), shown.centreY()};
    const double left = std::max(shown.left, drawing->minX);
    const double right = std::min(shown.left + shown.width, drawing->maxX);
    const double bottom = std::max(shown.top - shown.height, drawing->minY);
    const double top = std::min(shown.top, drawing->maxY);
    // Equality counts as showing, so a vertical line, which has no width, is still found. Halving
    // before adding keeps large coordinates from overflowing.
    if (left <= right && bottom <= top) return {left / 2 + right / 2, bottom / 2 + top / 2};
    return {drawing->minX / 2 + drawing->maxX / 2, drawing->minY / 2 + drawing->maxY / 2};
}

}  // namespace quillex::app
