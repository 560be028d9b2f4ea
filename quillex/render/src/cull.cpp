/*
 * Chooses how a redraw visits a large drawing's graphics, and for a zoomed-in view sorts them into
 * a grid so that only cells near the window are looked at. chooseWalk finds or makes the cache
 * entry for the drawing and projection, and builds that entry's grid the first time a window shows
 * less than the whole. The build gives each graphic a first cell, then packs the items cell by
 * cell. One mutex guards the entries and is held during a build too.
 */
#include "cull.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "quillex/engine/hugepages.h"
#include "quillex/engine/parts.h"

namespace quillex::render {

namespace {

using engine::Index;

// Below this many top-level graphics a full walk is cheap enough.
constexpr std::size_t kMinGraphics = 20000;

// The view-plane box of one top-level graphic.
engine::ViewBox boxOf(const engine::Drawing& d, const engine::Projection& pr, Index g) {
    const engine::GraphicRecord& r = d.record(g);
    engine::ViewBox b;
    // Plain vertices give a tight box directly. Text, curves, references and graphics with
    // children can draw beyond their own vertices, so they take the projected extents instead.
    if (r.children == engine::kNone && r.type != engine::kTypeText && !r.curved() &&
        !(r.vertexCount == 1 && d.reference(g))) {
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
    engine::DrawingId id = {};
    std::uint64_t revision = 0;
    const void* records = nullptr;
    std::size_t size = 0;
    engine::Projection projection;
    engine::ViewBox reach;  // of what a redraw can reach: the drawn extents
    std::unique_ptr<Grid> grid;

    // The address alone is not enough, since a new drawing can be allocated where a deleted one
    // stood. The projection is compared exactly, so the slightest turn of the view misses.
    bool matches(const engine::Drawing& d, const engine::Projection& pr) const {
        return drawing == &d && id == d.id() && revision == d.revisionBesidesSelection() &&
               records == d.records().data() && size == d.records().size() &&
               projection.origin == pr.origin && projection.right == pr.right &&
               projection.up == pr.up && projection.direction == pr.direction;
    }
};

std::mutex cacheMutex;
// A few recent drawings and projections; a redraw of another evicts the oldest.
std::vector<std::unique_ptr<Cache>> caches;

// The caller must hold cacheMutex. A hit is rotated to the front, so the back is the least
// recently used entry. Entries are held by pointer, so a grid keeps its address while they move.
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
    c->revision = d.revisionBesidesSelection();
    c->records = d.records().data();
    c->size = d.records().size();
    c->projection = pr;
    c->reach = d.viewExtents(pr);
    if (caches.size() >= 4) caches.pop_back();
    caches.insert(caches.begin(), std::move(c));
    return *caches.front();
}

// The view-plane extents of the drawn top-level graphics, which the grid's cells divide.
engine::ViewBox extentsOf(const engine::Drawing& d, const engine::Projection& pr) {
    const auto top = d.children(engine::Container::topLevel());
    std::vector<engine::ViewBox> parts(engine::rangesIn(top.size()));
    // Each range adds to its own box in parts, so the threads need no lock.
    engine::inRanges(top.size(), [&](std::size_t r, std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) {
            const engine::ViewBox b = boxOf(d, pr, top[k]);
            if (b.empty()) continue;
            parts[r].add(b.minX, b.minY);
            parts[r].add(b.maxX, b.maxY);
        }
    });
    engine::ViewBox extents;
    for (const engine::ViewBox& b : parts) {
        if (b.empty()) continue;
        extents.add(b.minX, b.minY);
        extents.add(b.maxX, b.maxY);
    }
    return extents;
}

bool contains(const ViewWindow& w, const engine::ViewBox& b) {
    return w.minX <= b.minX && b.maxX <= w.maxX && w.minY <= b.minY && b.maxY <= w.maxY;
}

}  // namespace

// Clamped before the cast, because converting an out-of-range double to int is undefined. This
// also keeps the far edge in the last column: with 10 columns over a width of 100, an offset of
// 100 gives 10 and becomes 9.
int Grid::cellX(double vx) const {
    const double c = std::floor((vx - bounds_.minX) / cellW_);
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(cols_ - 1)));
}

int Grid::cellY(double vy) const {
    const double c = std::floor((vy - bounds_.minY) / cellH_);
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(rows_ - 1)));
}

// Needs a freshly made grid, as big_ is only appended to.
void Grid::build(const engine::Drawing& d, const engine::Projection& pr,
                 const engine::ViewBox& bounds) {
    const auto top = d.children(engine::Container::topLevel());
    bounds_ = bounds;
    // About four graphics per cell.
    const double side = std::clamp(std::sqrt(static_cast<double>(top.size()) / 4.0), 1.0,
                                   static_cast<double>(kMaxSide));
    // Keeps a drawing without width or height, such as one level line, from dividing by zero.
    const double w = std::max(bounds.maxX - bounds.minX, 1e-300);
    const double h = std::max(bounds.maxY - bounds.minY, 1e-300);
    const double aspect = std::clamp(w / h, 1e-6, 1e6);
    // The root of the aspect keeps cells roughly square without changing their number: 40,000
    // graphics give a side of 100, and bounds four times as wide as high then make 200 columns by
    // 50 rows.
    cols_ = static_cast<int>(std::clamp(side * std::sqrt(aspect), 1.0, double{kMaxSide}));
    rows_ = static_cast<int>(std::clamp(side / std::sqrt(aspect), 1.0, double{kMaxSide}));
    cellW_ = w / cols_;
    cellH_ = h / rows_;
    const std::size_t cells = static_cast<std::size_t>(cols_) * rows_;

    // Built on several threads, each taking a run of the graphics: each thread finds its
    // graphics' cells and counts them per cell; the counts become where each thread's items
    // of a cell go (after those of the threads before); then each thread puts its items in
    // place. The grid is the one a single pass in drawing order makes.
    const std::size_t threads = engine::threadsFor(top.size());
    const std::size_t runs = threads;  // one run of graphics per thread
    const std::size_t perRun = (top.size() + runs - 1) / runs;
    // Each graphic's item, at its place in the drawing's order; `kSkip` marks graphics that
    // are big (`place` says kBig) or not drawn.
    constexpr std::uint32_t kSkip = ~std::uint32_t{0}, kBig = kSkip - 1;
    engine::FilledLater<GridItem> slots;
    engine::reserveHuge(slots, top.size());
    slots.resize(top.size());
    std::vector<std::vector<std::uint32_t>> counts(runs);
    std::vector<std::vector<engine::Index>> bigs(runs);
    const auto positions = d.vertexPositions();
    const auto flags = d.vertexFlagArray();
    // Writes slots[k] alone, so the runs can call it at the same time. The two marks cannot clash
    // with a cell number, which stays below 2048 * 2048.
    auto place = [&](std::size_t k) -> std::uint32_t {  // the home cell, kBig or kSkip
        const engine::Index g = top[k];
        const engine::GraphicRecord& r = d.record(g);
        if (!r.drawn()) return kSkip;
        const engine::ViewBox b = boxOf(d, pr, g);
        // A text without a box counts as big, so that query still hands it out; anything else
        // without one is left out.
        if (b.empty()) return r.type == engine::kTypeText ? kBig : kSkip;
        if (!std::isfinite(b.minX) || !std::isfinite(b.maxX) || !std::isfinite(b.minY) ||
            !std::isfinite(b.maxY))
            return kBig;  // let the rasterizer sort it out
        const int x0 = cellX(b.minX), y0 = cellY(b.minY), x1 = cellX(b.maxX), y1 = cellY(b.maxY);
        // The largest difference let through is 3, which is how far back query looks: a graphic in
        // columns 5 to 8 is found by a window starting at column 8, since 8 - 3 = 5.
        if (x1 - x0 >= kMaxSpan || y1 - y0 >= kMaxSpan) return kBig;
        GridItem item{
            g, static_cast<std::uint32_t>(x0) | (static_cast<std::uint32_t>(y0) << 11), 0, 0, 0, 0};
        const bool plainLine = r.children == engine::kNone && r.vertexCount == 2 && !r.curved() &&
                               (flags[r.firstVertex + 1] & engine::vertexflag::kPenDown) != 0;
        if (plainLine) {
            const engine::ViewPoint a = pr.toView(positions[r.firstVertex]);
            const engine::ViewPoint e = pr.toView(positions[r.firstVertex + 1]);
            const double ox = cellLeft(x0), oy = cellBottom(y0);
            // Subtracted as doubles before narrowing: near 5,000,000 a float moves in steps of
            // 0.5, which would lose detail that the offset from the corner keeps.
            item.x0 = static_cast<float>(a.x - ox);
            item.y0 = static_cast<float>(a.y - oy);
            item.x1 = static_cast<float>(e.x - ox);
            item.y1 = static_cast<float>(e.y - oy);
            item.home |= GridItem::kPlainLine;
        }
        slots[k] = item;
        return static_cast<std::uint32_t>(y0) * cols_ + x0;
    };
    engine::inChunks(runs, threads, [&](std::size_t run, std::size_t, auto) {
        std::vector<std::uint32_t>& count = counts[run];
        count.assign(cells, 0);
        for (std::size_t k = run * perRun; k < std::min(top.size(), (run + 1) * perRun); ++k) {
            const std::uint32_t cell = place(k);
            if (cell == kBig) {
                bigs[run].push_back(top[k]);
                slots[k].graphic = kSkip;
            } else if (cell == kSkip) {
                slots[k].graphic = kSkip;
            } else {
                ++count[cell];
            }
        }
    });
    for (const std::vector<engine::Index>& b : bigs) big_.insert(big_.end(), b.begin(), b.end());
    // Where each run's items of each cell start.
    start_.assign(cells + 1, 0);
    // Turns counts into places: if a cell starts at 10 and two runs have 3 and 2 items in it, they
    // write from 10 and 13, and the next cell starts at 15.
    for (std::size_t c = 0; c < cells; ++c) {
        std::uint32_t at = start_[c];
        for (std::vector<std::uint32_t>& count : counts) {
            const std::uint32_t n = count[c];
            count[c] = at;
            at += n;
        }
        start_[c + 1] = at;
    }
    items_.resize(start_[cells]);
    // Must split the graphics exactly as the first pass did, or a run's items would not fit the
    // places counted for it. No two runs share a place, so no lock is needed.
    engine::inChunks(runs, threads, [&](std::size_t run, std::size_t, auto) {
        std::vector<std::uint32_t>& fillAt = counts[run];
        for (std::size_t k = run * perRun; k < std::min(top.size(), (run + 1) * perRun); ++k) {
            const GridItem& item = slots[k];
            if (item.graphic == kSkip) continue;
            items_[fillAt[static_cast<std::size_t>(item.homeY()) * cols_ + item.homeX()]++] = item;
        }
    });
}

// Goes by address, for all projections at once. It frees the grids, so a Walk obtained earlier for
// this drawing must not be used afterwards.
void releaseCachesOf(const engine::Drawing& d) {
    std::lock_guard lock(cacheMutex);
    std::erase_if(caches, [&](const std::unique_ptr<Cache>& c) { return c->drawing == &d; });
}

// The returned grid still belongs to the cache and lasts only until its entry is evicted or
// released.
Walk chooseWalk(const engine::Drawing& d, const engine::Projection& pr, const ViewWindow& window) {
    if (d.children(engine::Container::topLevel()).size() < kMinGraphics) return {};
    std::lock_guard lock(cacheMutex);
    Cache& c = cacheFor(d, pr);
    if (c.reach.empty() || contains(window, c.reach)) return {Walk::ByTiles};
    if (!c.grid) {
        const engine::ViewBox extents = extentsOf(d, pr);
        if (extents.empty()) return {Walk::ByGrid};
        c.grid = std::make_unique<Grid>();
        c.grid->build(d, pr, extents);
    }
    return {Walk::ByGrid, c.grid.get()};
}

}  // namespace quillex::render
