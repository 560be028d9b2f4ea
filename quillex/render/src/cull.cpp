#include "cull.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace quillex::render {

namespace {

using engine::Index;

// Below this many top-level graphics a full walk is cheap enough.
constexpr std::size_t kMinGraphics = 20000;
// Culling pays when the window shows less than this share of the drawing's area.
constexpr double kMaxShare = 0.25;
// A graphic over more cells than this goes to the always-drawn list.
constexpr int kMaxCellsPerGraphic = 16;

// The view-plane box of one top-level graphic.
engine::ViewBox boxOf(const engine::Drawing& d, const engine::Projection& pr, Index g) {
    const engine::GraphicRecord& r = d.record(g);
    engine::ViewBox b;
    if (r.children == engine::kNone && r.type != engine::kTypeText) {
        const auto pos = d.vertexPositions();
        for (std::uint32_t i = 0; i < r.vertexCount; ++i) {
            const engine::ViewPoint v = pr.toView(pos[r.firstVertex + i]);
            b.add(v.x, v.y);
        }
        return b;
    }
    return pr.project(d.extents(g));
}

struct Cache {
    const engine::Drawing* drawing = nullptr;
    engine::DrawingId id = 0;
    std::uint64_t revision = 0;
    const void* records = nullptr;
    std::size_t size = 0;
    engine::Projection projection;
    engine::ViewBox extents;
    std::unique_ptr<Grid> grid;

    bool matches(const engine::Drawing& d, const engine::Projection& pr) const {
        return drawing == &d && id == d.id() && revision == d.revision() &&
               records == d.records().data() && size == d.records().size() &&
               projection.origin == pr.origin && projection.right == pr.right &&
               projection.up == pr.up && projection.direction == pr.direction;
    }
};

std::mutex cacheMutex;
// A few recent drawings and projections; a redraw of another evicts the oldest.
std::vector<std::unique_ptr<Cache>> caches;

Cache& cacheFor(const engine::Drawing& d, const engine::Projection& pr) {
    for (auto it = caches.begin(); it != caches.end(); ++it) {
        if ((*it)->matches(d, pr)) {
            std::rotate(caches.begin(), it, it + 1);
            return *caches.front();
        }
    }
    auto c = std::make_unique<Cache>();
    c->drawing = &d;
    c->id = d.id();
    c->revision = d.revision();
    c->records = d.records().data();
    c->size = d.records().size();
    c->projection = pr;
    for (Index g : d.children(engine::Container::topLevel())) {
        const engine::ViewBox b = boxOf(d, pr, g);
        if (b.empty()) continue;
        c->extents.add(b.minX, b.minY);
        c->extents.add(b.maxX, b.maxY);
    }
    if (caches.size() >= 4) caches.pop_back();
    caches.insert(caches.begin(), std::move(c));
    return *caches.front();
}

}  // namespace

int Grid::cellX(double vx) const {
    const double c = std::floor((vx - bounds_.minX) / cellW_);
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(cols_ - 1)));
}

int Grid::cellY(double vy) const {
    const double c = std::floor((vy - bounds_.minY) / cellH_);
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(rows_ - 1)));
}

void Grid::build(const engine::Drawing& d, const engine::Projection& pr,
                 const engine::ViewBox& bounds) {
    const auto top = d.children(engine::Container::topLevel());
    bounds_ = bounds;
    // About four graphics per cell, at most 2048 cells a side.
    const double side = std::clamp(std::sqrt(static_cast<double>(top.size()) / 4.0), 1.0, 2048.0);
    const double w = std::max(bounds.maxX - bounds.minX, 1e-300);
    const double h = std::max(bounds.maxY - bounds.minY, 1e-300);
    const double aspect = w / h;
    cols_ = static_cast<int>(std::clamp(side * std::sqrt(aspect), 1.0, 2048.0));
    rows_ = static_cast<int>(std::clamp(side / std::sqrt(aspect), 1.0, 2048.0));
    cellW_ = w / cols_;
    cellH_ = h / rows_;
    const std::size_t cells = static_cast<std::size_t>(cols_) * rows_;

    struct Span {
        Index g;
        std::uint16_t x0, y0, x1, y1;
    };
    std::vector<Span> spans;
    spans.reserve(top.size());
    start_.assign(cells + 1, 0);
    for (Index g : top) {
        const engine::ViewBox b = boxOf(d, pr, g);
        if (b.empty() || !std::isfinite(b.minX) || !std::isfinite(b.maxX) ||
            !std::isfinite(b.minY) || !std::isfinite(b.maxY)) {
            if (!b.empty()) big_.push_back(g);  // let the rasterizer sort it out
            continue;
        }
        const Span s{
            g, static_cast<std::uint16_t>(cellX(b.minX)), static_cast<std::uint16_t>(cellY(b.minY)),
            static_cast<std::uint16_t>(cellX(b.maxX)), static_cast<std::uint16_t>(cellY(b.maxY))};
        if ((s.x1 - s.x0 + 1) * (s.y1 - s.y0 + 1) > kMaxCellsPerGraphic) {
            big_.push_back(g);
            continue;
        }
        spans.push_back(s);
        for (int y = s.y0; y <= s.y1; ++y)
            for (int x = s.x0; x <= s.x1; ++x)
                ++start_[static_cast<std::size_t>(y) * cols_ + x + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) start_[c + 1] += start_[c];
    items_.resize(start_[cells]);
    home_.resize(start_[cells]);
    std::vector<std::uint32_t> fillAt(start_.begin(), start_.end() - 1);
    for (const Span& s : spans) {
        for (int y = s.y0; y <= s.y1; ++y) {
            for (int x = s.x0; x <= s.x1; ++x) {
                const std::uint32_t i = fillAt[static_cast<std::size_t>(y) * cols_ + x]++;
                items_[i] = s.g;
                home_[i] =
                    static_cast<std::uint32_t>(s.x0) | (static_cast<std::uint32_t>(s.y0) << 16);
            }
        }
    }
}

const Grid* visibleGrid(const engine::Drawing& d, const engine::Projection& pr,
                        const ViewWindow& w) {
    if (d.children(engine::Container::topLevel()).size() < kMinGraphics) return nullptr;
    std::lock_guard lock(cacheMutex);
    Cache& c = cacheFor(d, pr);
    const engine::ViewBox& e = c.extents;
    if (e.empty()) return nullptr;
    const double ix = std::min(w.maxX, e.maxX) - std::max(w.minX, e.minX);
    const double iy = std::min(w.maxY, e.maxY) - std::max(w.minY, e.minY);
    const double area = (e.maxX - e.minX) * (e.maxY - e.minY);
    if (ix > 0 && iy > 0 && area > 0 && ix * iy > kMaxShare * area) return nullptr;
    if (!c.grid) {
        c.grid = std::make_unique<Grid>();
        c.grid->build(d, pr, e);
    }
    return c.grid.get();
}

}  // namespace quillex::render
