#pragma once

// Culling for zoomed-in views of large drawings: a uniform grid over the view-plane boxes of a
// drawing's top-level graphics, kept per drawing revision (selection aside) and projection.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "quillex/engine/camera.h"
#include "quillex/engine/drawing.h"
#include "quillex/engine/hugepages.h"

namespace quillex::render {

// The visible part of the view plane.
struct ViewWindow {
    double minX, minY, maxX, maxY;
};

// One graphic in a grid cell. A plain line carries its ends, relative to its home cell's
// corner, so that drawing it needs nothing else of the drawing (but whether it is selected,
// which the grid does not keep: selecting builds no new grid).
struct GridItem {
    static constexpr std::uint32_t kPlainLine = 1u << 31;
    static constexpr std::uint32_t kCellMask = 0x7FF;

    engine::Index graphic;
    std::uint32_t home;  // first cell: x | y << 11, plus the flags above
    float x0, y0, x1, y1;

    int homeX() const { return static_cast<int>(home & kCellMask); }
    int homeY() const { return static_cast<int>((home >> 11) & kCellMask); }
};

class Grid {
  public:
    static constexpr int kMaxSide = 2048;

    void build(const engine::Drawing& drawing, const engine::Projection& projection,
               const engine::ViewBox& bounds);

    // A graphic spans at most this many cells along each axis; larger ones are "big".
    static constexpr int kMaxSpan = 4;

    // Calls f(cellX, cellY, items) for every cell whose items may show in the window, and g
    // for every graphic too large for the cells. An item lives only in its first cell, so the
    // cells up to kMaxSpan - 1 to the left of and below the window are looked at too.
    template <class F, class G>
    void query(const ViewWindow& w, F&& f, G&& g) const {
        for (engine::Index b : big_) g(b);
        if (cols_ == 0) return;
        const int x0 = std::max(0, cellX(w.minX) - (kMaxSpan - 1)), x1 = cellX(w.maxX);
        const int y0 = std::max(0, cellY(w.minY) - (kMaxSpan - 1)), y1 = cellY(w.maxY);
        for (int y = y0; y <= y1; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * cols_;
            for (int x = x0; x <= x1; ++x) {
                const std::uint32_t first = start_[row + x], last = start_[row + x + 1];
                if (first != last)
                    f(x, y, std::span<const GridItem>(items_.data() + first, last - first));
            }
        }
    }

    // The view-plane corner of a cell.
    double cellLeft(int x) const { return bounds_.minX + x * cellW_; }
    double cellBottom(int y) const { return bounds_.minY + y * cellH_; }

  private:
    int cellX(double vx) const;
    int cellY(double vy) const;

    engine::ViewBox bounds_;
    int cols_ = 0, rows_ = 0;
    double cellW_ = 1, cellH_ = 1;
    std::vector<std::uint32_t> start_;  // per cell, into items_
    engine::FilledLater<GridItem> items_;
    std::vector<engine::Index> big_;  // graphics spanning many cells, always drawn
};

// How a redraw walks a drawing's top-level graphics: in drawing order (a small drawing, where
// that is as fast), sorted by the surface's tiles (a large drawing the window shows whole,
// where nothing is culled), or through the drawing's grid for that projection (built on first
// use; nullptr when the drawing has nothing to draw).
struct Walk {
    enum Kind { InOrder, ByTiles, ByGrid } kind = InOrder;
    const Grid* grid = nullptr;
};
Walk chooseWalk(const engine::Drawing& drawing, const engine::Projection& projection,
                const ViewWindow& window);

// Forgets every grid kept for the drawing.
void releaseCachesOf(const engine::Drawing& drawing);

}  // namespace quillex::render
