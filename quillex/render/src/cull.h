#pragma once

// Culling for zoomed-in views of large drawings: a uniform grid over the view-plane boxes of a
// drawing's top-level graphics, kept per drawing revision and projection.

#include <cstdint>
#include <vector>

#include "quillex/engine/camera.h"
#include "quillex/engine/drawing.h"

namespace quillex::render {

// The visible part of the view plane.
struct ViewWindow {
    double minX, minY, maxX, maxY;
};

class Grid {
  public:
    void build(const engine::Drawing& drawing, const engine::Projection& projection,
               const engine::ViewBox& bounds);

    // Calls f once for every top-level graphic whose box meets the window.
    template <class F>
    void query(const ViewWindow& w, F&& f) const {
        for (engine::Index g : big_) f(g);
        if (cols_ == 0) return;
        const int x0 = cellX(w.minX), x1 = cellX(w.maxX);
        const int y0 = cellY(w.minY), y1 = cellY(w.maxY);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const std::size_t c = static_cast<std::size_t>(y) * cols_ + x;
                for (std::uint32_t i = start_[c]; i < start_[c + 1]; ++i) {
                    // A graphic in several cells is drawn from the first of them in the window.
                    const std::uint32_t home = home_[i];
                    const int hx = std::max(static_cast<int>(home & 0xFFFF), x0);
                    const int hy = std::max(static_cast<int>(home >> 16), y0);
                    if (hx == x && hy == y) f(items_[i]);
                }
            }
        }
    }

  private:
    int cellX(double vx) const;
    int cellY(double vy) const;

    engine::ViewBox bounds_;
    int cols_ = 0, rows_ = 0;
    double cellW_ = 1, cellH_ = 1;
    std::vector<std::uint32_t> start_;  // per cell, into items_
    std::vector<engine::Index> items_;
    std::vector<std::uint32_t> home_;  // per item: its graphic's first cell, x | y << 16
    std::vector<engine::Index> big_;   // graphics spanning many cells, always drawn
};

// The grid of a drawing as seen through a projection, or nothing when culling would not pay:
// a small drawing, or a window that shows most of it.
const Grid* visibleGrid(const engine::Drawing& drawing, const engine::Projection& projection,
                        const ViewWindow& window);

// Calls f for the top-level graphics the window may show, if culling pays; returns false when
// the caller should walk every graphic instead.
template <class F>
bool forEachVisible(const engine::Drawing& drawing, const engine::Projection& projection,
                    const ViewWindow& window, F&& f) {
    const Grid* grid = visibleGrid(drawing, projection, window);
    if (grid == nullptr) return false;
    grid->query(window, f);
    return true;
}

}  // namespace quillex::render
