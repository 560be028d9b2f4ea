#include "quillex/render/render.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>

#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "areas.h"
#include "cull.h"
#include "pictures.h"
#include "quillex/engine/drawing.h"
#include "quillex/engine/fill.h"
#include "quillex/engine/hugepages.h"
#include "quillex/engine/parts.h"
#include "quillex/engine/reference.h"
#include "quillex/engine/view.h"
#include "quillex/render/pens.h"
#include "quillex/render/raster.h"
#include "textlayout.h"

namespace quillex::render {

namespace {

using engine::Index;

// World -> window pixels of one surface: an affine map, since views are orthographic.
struct PixelMap {
    double ax, ay, az, bx;  // px = a . p + bx
    double cx, cy, cz, by;  // py = c . p + by
    double scale;           // pixels per world unit

    static PixelMap of(const engine::View& view, int width, int height) {
        const engine::Projection pr = view.projection();
        const engine::WindowMapping m = engine::WindowMapping::of(view.rect, width, height);
        const double s = m.scale;
        PixelMap p{};
        p.ax = s * pr.right.x;
        p.ay = s * pr.right.y;
        p.az = s * pr.right.z;
        p.bx = m.halfWidth - s * engine::dot(pr.origin, pr.right) - s * m.centreX;
        p.cx = -s * pr.up.x;
        p.cy = -s * pr.up.y;
        p.cz = -s * pr.up.z;
        p.by = m.halfHeight + s * engine::dot(pr.origin, pr.up) + s * m.centreY;
        p.scale = s;
        return p;
    }
    double x(const engine::Point3& q) const { return ax * q.x + ay * q.y + az * q.z + bx; }
    bool operator==(const PixelMap&) const = default;
    // Of points placed first (a block's graphics through a reference); the scale stays the
    // view's.
    PixelMap after(const engine::Placement& p) const {
        PixelMap out = *this;
        out.ax = ax * p.m[0][0] + ay * p.m[1][0] + az * p.m[2][0];
        out.ay = ax * p.m[0][1] + ay * p.m[1][1] + az * p.m[2][1];
        out.az = ax * p.m[0][2] + ay * p.m[1][2] + az * p.m[2][2];
        out.bx = x(p.t);
        out.cx = cx * p.m[0][0] + cy * p.m[1][0] + cz * p.m[2][0];
        out.cy = cx * p.m[0][1] + cy * p.m[1][1] + cz * p.m[2][1];
        out.cz = cx * p.m[0][2] + cy * p.m[1][2] + cz * p.m[2][2];
        out.by = y(p.t);
        return out;
    }
    double y(const engine::Point3& q) const { return cx * q.x + cy * q.y + cz * q.z + by; }
};

// What a redraw by tiles sorts, kept for the next redraw of the same drawing, revision
// (selection aside), surface size and view; and the selected graphics, kept for the same
// revision.
struct TileScratch {
    struct Line {
        std::uint16_t x0, y0, x1, y1;
    };
    struct Key {
        const engine::Drawing* drawing = nullptr;
        engine::DrawingId id = {};
        std::uint64_t revision = 0;
        const void* records = nullptr;
        std::size_t size = 0;
        PixelMap map{};
        int width = 0, height = 0;
        std::vector<std::uint8_t> inkOfStyle;
        bool operator==(const Key&) const = default;
    };
    Key key;
    std::vector<Index> others;  // drawn after the lines, in drawing order
    // A dashed line one pixel wide, its ends in pixels, as the tile sort keeps it.
    struct DashedLine {
        double x0, y0, x1, y1;
        Index graphic;
        std::uint32_t style;
    };
    // Dashed lines within one row of tiles, by row: drawn by the row's thread after its lines.
    std::vector<std::vector<DashedLine>> dashedInRow;
    // `lines` of them, ink after ink; of each ink, tile after tile, the crossing ones last.
    std::unique_ptr<Line[]> sorted;
    std::size_t lines = 0;
    std::size_t tiles = 0;  // of the surface
    // Where each slot's lines start in `sorted` (a slot: an ink's lines starting in one tile,
    // or its lines crossing into another row of tiles), and where the last one ends.
    std::vector<std::size_t> slotStarts;
    Key selectionKey;             // with the whole revision
    std::vector<Index> selected;  // drawn last
    // The chords of the curves among `others`, in pixels of the key's view, worked out by the
    // first redraw that draws each and drawn from by the next ones: working them out again
    // (the curve's lookup, its sines and cosines) took most of a redraw of a drawing of
    // curves and lines. Per entry of `others`, where its points start and how many (kNotKept:
    // drawn afresh, as fills, curves beyond the room kept, and those not drawn yet are).
    struct Chords {
        std::uint32_t first = 0, count = kNotKept;
    };
    static constexpr std::uint32_t kNotKept = UINT32_MAX;
    static constexpr std::size_t kMostChordPoints = std::size_t{1} << 24;  // 256 MB
    struct PixelPoint {
        double x, y;
    };
    std::vector<Chords> chordsOfOthers;
    std::vector<PixelPoint> chordPoints;
};

// Redraws happen on the thread that owns the drawing's windows.
thread_local TileScratch tileScratch;

// What a picture drawn band by band keeps of a drawing shown whole, from its first band to its
// last: the plain lines on the picture, the other graphics, the selected ones.
struct OneShotLines {
    std::vector<std::vector<TileScratch::Line>> lines;  // by ink
    std::vector<Index> others, selected;
};

// Where a style's plain lines go in the fast paths: drawn in one of the first kMostInks
// colours, or as graphics (dashed, wide, or in a colour beyond those), or not at all.
constexpr std::size_t kMostInks = 16;
constexpr std::uint8_t kAsGraphic = 254;
constexpr std::uint8_t kDashed = 253;  // as a graphic, but kept apart by the tile sort
constexpr std::uint8_t kHidden = 255;

PenOptions penOptions(const engine::Drawing& d, const RenderOptions& o) {
    PenOptions p;
    p.colour7 = o.foreground;
    p.lineweights = o.lineweights.value_or(drawingShowsLineweights(d));
    return p;
}

class Renderer {
  public:
    // Draws on `surface`, which holds rows [top, top + its height) of a picture `height` rows
    // tall and as wide as the surface.
    Renderer(const engine::Drawing& d, const engine::View& v, QImage& surface,
             const RenderOptions& o, int top, int height)
        : d_(d),
          surface_(surface),
          raster_(Raster::of(surface)),
          options_(o),
          map_(PixelMap::of(v, surface.width(), height)),
          window_(engine::WindowMapping::of(v.rect, surface.width(), height)),
          positions_(d.vertexPositions()),
          flags_(d.vertexFlagArray()),
          anySelected_(d.selectedCount() > 0),
          top_(top),
          height_(height),
          whole_(top == 0 && height == surface.height()),
          pens_(d, penOptions(d, o)) {
        // The plain lines of a drawing in few colours are drawn colour by colour, each the
        // same way as a drawing in one colour.
        const std::span<const Pen> pens = pens_.byStyle();
        inkOfStyle_.reserve(pens.size());
        for (const Pen& pen : pens) {
            std::uint8_t ink = kAsGraphic;
            if (!pen.drawn) {
                ink = kHidden;
            } else if (plainHere(pen)) {
                const auto at = std::find(inks_.begin(), inks_.end(), pen.colour);
                if (at != inks_.end())
                    ink = static_cast<std::uint8_t>(at - inks_.begin());
                else if (inks_.size() < kMostInks) {
                    ink = static_cast<std::uint8_t>(inks_.size());
                    inks_.push_back(pen.colour);
                }
            }
            inkOfStyle_.push_back(ink);
            dashedOfStyle_.push_back(pen.drawn && pen.width <= 1 ? dashesOf(pen) : nullptr);
        }
        if (inks_.empty()) inks_.push_back(o.foreground);
    }
    Renderer(const engine::Drawing& d, const engine::View& v, QImage& surface,
             const RenderOptions& o)
        : Renderer(d, v, surface, o, 0, surface.height()) {}

    bool usable() const { return !raster_.empty(); }
    // Whether only some top-level graphics are drawn (walked in order, no sort or grid).
    bool filtered() const { return static_cast<bool>(options_.shows); }

    // Clears the surface before the first graphic is drawn: at once, or (a drawing drawn by
    // tiles) strip by strip on the threads that draw the strips, while each is in their cache.
    void clear() { clearPending_ = true; }
    void clearNow() {
        if (clearPending_) fill(raster_, options_.background);
        clearPending_ = false;
    }

    // Draws g with its children, which `holder` (when g is one of another's) lends its pen.
    void graphic(Index g, bool selected, const Pen* holder = nullptr) {
        if (g >= d_.records().size()) return;
        const engine::GraphicRecord& r = d_.record(g);
        if ((r.flags & engine::graphicflag::kNotDrawn) != 0) return;
        const Pen held = holder ? pens_.of(g, *holder) : Pen{};
        const Pen& pen = holder ? held : pens_.of(g);
        if (!pen.drawn) return;
        selected = selected || r.selected();
        own(g, pen, selected);
        if (r.children != engine::kNone)
            for (Index c : d_.children(engine::Container::graphic(g))) graphic(c, selected, &pen);
        if (selected) marks(r);
    }

    // What the graphic itself draws with its pen, without its children.
    void own(Index g, const Pen& pen, bool selected) {
        const engine::GraphicRecord& r = d_.record(g);
        if (r.vertexCount == 1 && d_.reference(g)) {
            placed(g, pen, selected);
            return;
        }
        beginStroke(pen, selected ? options_.selection : pen.colour);
        if (r.type == engine::kTypeText) {
            text(g, stroke_.colour);
        } else if (r.curved()) {
            curve(g);
        } else if (r.vertexCount == 1 && r.children == engine::kNone &&
                   r.type == engine::kTypeGraphic) {
            // A point: its pixel.
            const engine::Point3& p = positions_[r.firstVertex];
            wide(map_.x(p), map_.y(p), map_.x(p), map_.y(p));
        } else if (r.vertexCount > 1) {
            const engine::Point3* p = positions_.data() + r.firstVertex;
            const std::uint8_t* f = flags_.data() + r.firstVertex;
            // Filled, and outlined too: one seen edge on still shows.
            if (filledCorners(d_, g)) solid({{p[0], p[1], p[2], p[3]}}, stroke_.colour);
            double x0 = map_.x(p[0]), y0 = map_.y(p[0]);
            for (std::uint32_t i = 1; i < r.vertexCount; ++i) {
                const double x1 = map_.x(p[i]), y1 = map_.y(p[i]);
                if (f[i] & engine::vertexflag::kPenDown) stroke(x0, y0, x1, y1);
                x0 = x1;
                y0 = y1;
            }
        }
    }

    // The graphics a block reference draws, each through its placement, with the pens the
    // reference lends them.
    void placed(Index g, const Pen& pen, bool selected) {
        const PixelMap outer = map_;
        placing_ = true;
        d_.forEachPlaced(g, [&](Index h, const engine::Placement& p, Index byBlock) {
            placement_ = p;
            map_ = outer.after(p);
            const Pen holder = byBlock == g ? pen : pens_.of(byBlock, pen);
            const Pen inner = pens_.of(h, holder);
            if (inner.drawn) own(h, inner, selected);
        });
        map_ = outer;
        placement_ = {};
        placing_ = false;
    }

    // Every top-level graphic in order (that the options show).
    void all() {
        for (Index g : d_.children(engine::Container::topLevel()))
            if (!options_.shows || options_.shows(g)) graphic(g, false);
    }

    // Every top-level graphic of a large drawing the surface shows whole. Plain lines with
    // both ends on the surface (most of them) are sorted by the tile of the surface they
    // start in, so that the pixels written one after another lie close together; the other
    // graphics follow in drawing order, and selected ones go last (over their unselected
    // selves, which cover the same pixels), as through the grid. The sort is kept for the next
    // redraw of the same view, whatever is selected by then.
    void allByTiles(TileScratch& s) {
        TileScratch::Key key{&d_,
                             d_.id(),
                             d_.revisionBesidesSelection(),
                             d_.records().data(),
                             d_.records().size(),
                             map_,
                             raster_.width,
                             height_,
                             sortedAs()};
        if (s.key == key) {
            drawKept(s);
        } else {
            s.key = {};  // until the sort is done
            s.chordsOfOthers.clear();
            s.chordPoints.clear();
            sortByTiles(s);
            s.key = key;
        }
        clearPending_ = false;  // the strips were
        if (s.chordsOfOthers.size() != s.others.size()) {
            s.chordsOfOthers.assign(s.others.size(), {});
            s.chordPoints.clear();
        }
        for (std::size_t i = 0; i < s.others.size(); ++i) {
            const Index g = s.others[i];
            if (d_.record(g).selected()) continue;
            chords_ = {g, &s.chordsOfOthers[i], &s.chordPoints};
            graphic(g, false);
        }
        chords_ = {};
        key.revision = d_.revision();
        if (!(s.selectionKey == key)) {
            findSelected(s.selected);
            s.selectionKey = key;
        }
        for (const Index g : s.selected) graphic(g, false);
    }

    // Sorts the top-level graphics out as the tile sort does, but not by tile, for a picture
    // drawn once, band by band: drawn from them, every band shows what allByTiles draws (the
    // plain lines of each colour go together, colour after colour, so their order within one
    // does not matter), and no band walks the whole drawing again.
    void sortOut(OneShotLines& s) const {
        const auto top = d_.children(engine::Container::topLevel());
        s.lines.resize(inks_.size());
        // In one colour, room for every graphic, of which only what the lines fill is ever
        // touched: growing would hold the old lines and the new at once.
        if (inks_.size() == 1) s.lines[0].reserve(top.size());
        for (const Index g : top) {
            const engine::GraphicRecord& r = d_.record(g);
            if (!r.drawn()) continue;
            const std::uint8_t ink = inkOf(g);
            if (ink == kHidden) continue;
            if (const auto line = ink == kAsGraphic ? std::nullopt : lineOnSurface(r))
                s.lines[ink].push_back(*line);
            else if (!r.selected())
                s.others.push_back(g);
            if (r.selected()) s.selected.push_back(g);
        }
    }
    void allSorted(const OneShotLines& s) {
        for (std::size_t ink = 0; ink < s.lines.size(); ++ink)
            for (const TileScratch::Line& l : s.lines[ink])
                pixels(l.x0, l.y0, l.x1, l.y1, inks_[ink]);
        for (const Index g : s.others) graphic(g, false);
        for (const Index g : s.selected) graphic(g, false);
    }

    // The items of one grid cell: plain lines are drawn from the grid alone, the rest (and
    // selected graphics, which go last) from the drawing.
    void cell(const Grid& grid, int x, int y, std::span<const GridItem> items,
              std::vector<Index>& selected) {
        const double s = window_.scale;
        const double bx = window_.halfWidth + (grid.cellLeft(x) - window_.centreX) * s;
        const double by = window_.halfHeight - (grid.cellBottom(y) - window_.centreY) * s;
        // An item's ends lie within the kMaxSpan cells from its home cell; when that whole
        // block is on the surface (a pixel to spare for rounding), no end needs a test.
        const double right =
            window_.halfWidth + (grid.cellLeft(x + Grid::kMaxSpan) - window_.centreX) * s;
        const double top =
            window_.halfHeight - (grid.cellBottom(y + Grid::kMaxSpan) - window_.centreY) * s;
        if (bx >= 1.0 && by <= height_ - 1.0 && right <= raster_.width - 1.0 && top >= 1.0) {
            inside(items, bx, by, s, selected);
            return;
        }
        for (const GridItem& item : items) {
            if (anySelected_ && d_.record(item.graphic).selected()) {
                selected.push_back(item.graphic);
            } else if (const std::uint8_t ink = plainInk(item); ink < kAsGraphic) {
                line(bx + item.x0 * s, by - item.y0 * s, bx + item.x1 * s, by - item.y1 * s,
                     inks_[ink]);
            } else if (ink == kAsGraphic) {
                graphic(item.graphic, false);
            }
        }
    }

  private:
    void line(double x0, double y0, double x1, double y1, QRgb colour) {
        if (whole_)
            drawLine(raster_, x0, y0, x1, y1, colour);
        else
            drawLineInRows(raster_, top_, height_, x0, y0, x1, y1, colour);
    }
    // The pixels of a line, both ends on the picture.
    void pixels(int x0, int y0, int x1, int y1, QRgb colour) {
        if (whole_) {
            detail::bresenham(raster_, x0, y0, x1, y1, colour);
        } else if (std::max(y0, y1) >= top_ && std::min(y0, y1) < top_ + raster_.height) {
            // (Most lines of a band's pass lie in other bands.)
            detail::bresenhamInRows(raster_, top_, x0, y0, x1, y1, colour);
        }
    }

    std::uint8_t inkOf(Index g) const noexcept { return inkOfStyle_[d_.styleIndex(g)]; }
    // How the tile sort takes each style's lines: its ink, and whether they are dashed.
    std::vector<std::uint8_t> sortedAs() const {
        std::vector<std::uint8_t> as = inkOfStyle_;
        for (std::size_t i = 0; i < as.size(); ++i)
            if (dashedOfStyle_[i] != nullptr) as[i] = kDashed;
        return as;
    }
    // A grid item's ink when it is a plain line (kAsGraphic for other graphics).
    std::uint8_t plainInk(const GridItem& item) const noexcept {
        const std::uint8_t ink = inkOf(item.graphic);
        return ink == kHidden || (item.home & GridItem::kPlainLine) ? ink : kAsGraphic;
    }

    // A plain line with both ends on the picture, as the tile sort takes them (lines that
    // drawLine would clip are drawn as graphics): its ends in pixels. Inlined in the loops
    // over every line, as the code it replaced there was.
    [[gnu::always_inline]] std::optional<TileScratch::Line> lineOnSurface(
        const engine::GraphicRecord& r) const {
        if (r.children != engine::kNone || r.vertexCount != 2 || r.type == engine::kTypeText ||
            r.curved() || (flags_[r.firstVertex + 1] & engine::vertexflag::kPenDown) == 0)
            return std::nullopt;
        const engine::Point3* ends = positions_.data() + r.firstVertex;
        const double x0 = map_.x(ends[0]), y0 = map_.y(ends[0]);
        const double x1 = map_.x(ends[1]), y1 = map_.y(ends[1]);
        const double w = raster_.width, h = height_;
        // As drawLine: both ends on the surface take the integer path; others are clipped.
        if (!(x0 >= 0.0 && x0 < w && y0 >= 0.0 && y0 < h && x1 >= 0.0 && x1 < w && y1 >= 0.0 &&
              y1 < h))
            return std::nullopt;
        return TileScratch::Line{static_cast<std::uint16_t>(x0), static_cast<std::uint16_t>(y0),
                                 static_cast<std::uint16_t>(x1), static_cast<std::uint16_t>(y1)};
    }

    // Sorts the lines by ink and tile and draws them, on several threads. Each chunk of the
    // drawing sorts out its own lines into slots: per ink, those within one row of tiles by
    // tile, then those crossing into another row. Then each row of tiles is drawn by one
    // thread, ink after ink: its own lines, and of every crossing line the pixels in its rows;
    // no two threads write the same pixel, and each writes a strip of the surface small enough
    // to stay in its core's cache. Meanwhile the threads not drawing bring each slot's runs
    // together for the next redraw, which reads them in one go. (Drawn on one thread while the
    // others sorted, a first redraw of 4M lines took 1.5 times a redraw from the kept sort:
    // their reading of the drawing held the drawing thread up. Now it takes two thirds of one.)
    void sortByTiles(TileScratch& s) {
        using Line = TileScratch::Line;
        constexpr std::size_t kChunk = 16384;
        constexpr int kTile = 1 << kTileShift;
        const int tilesX = (raster_.width + kTile - 1) >> kTileShift;
        const std::size_t tileRows = (raster_.height + kTile - 1) >> kTileShift;
        const std::size_t tiles = static_cast<std::size_t>(tilesX) * tileRows;
        // Slot ink * (tiles + 1) + t holds the ink's lines starting in tile t; slot
        // ink * (tiles + 1) + tiles, the ink's crossing lines.
        const std::size_t slotCount = inks_.size() * (tiles + 1);
        const auto top = d_.children(engine::Container::topLevel());
        const std::size_t chunks = std::max<std::size_t>(1, (top.size() + kChunk - 1) / kChunk);
        const std::size_t threads = engine::threadsFor(top.size());
        // Chunk c's lines, from c * kChunk on, slot after slot. `runs` holds, per chunk, where
        // each slot's lines start, then where the last ends.
        const std::unique_ptr<Line[]> lines = lineBuffer(top.size());
        std::vector<std::uint32_t> runs(chunks * (slotCount + 1), 0);
        auto runsOf = [&](std::size_t c) { return runs.data() + c * (slotCount + 1); };
        std::vector<std::vector<Index>> others(chunks);
        std::vector<std::vector<TileScratch::DashedLine>> dashedInRow(chunks * tileRows);
        struct Unsorted {
            std::unique_ptr<Line[]> lines;
            std::unique_ptr<std::uint32_t[]> slotOf;
        };
        std::vector<Unsorted> scratch(threads);
        auto sortChunk = [&](std::size_t c, std::size_t thread) {
            // The chunk's lines before they are sorted, few enough to stay in the core's cache.
            Unsorted& u = scratch[thread];
            if (!u.lines) {
                u.lines = std::make_unique_for_overwrite<Line[]>(kChunk);
                u.slotOf = std::make_unique_for_overwrite<std::uint32_t[]>(kChunk);
            }
            const std::size_t first = c * kChunk, last = std::min(top.size(), first + kChunk);
            std::uint32_t* const run = runsOf(c);
            std::size_t n = 0;
            for (std::size_t k = first; k < last; ++k) {
                const Index g = top[k];
                const engine::GraphicRecord& r = d_.record(g);
                if (!r.drawn()) continue;
                const std::uint8_t ink = inkOf(g);
                if (ink == kHidden) continue;
                if (ink == kAsGraphic) {
                    if (const auto row = dashedRowOf(g, r))
                        dashedInRow[c * tileRows + *row].push_back(dashedLine(g, r));
                    else
                        others[c].push_back(g);
                    continue;
                }
                const std::optional<Line> line = lineOnSurface(r);
                if (!line) {
                    others[c].push_back(g);
                    continue;
                }
                const std::size_t slot =
                    ink * (tiles + 1) + ((line->y0 >> kTileShift) != (line->y1 >> kTileShift)
                                             ? tiles
                                             : tileOf(*line, tilesX));
                u.lines[n] = *line;
                u.slotOf[n++] = static_cast<std::uint32_t>(slot);
                ++run[slot + 1];
            }
            // The counts become where each slot's run ends, then where it starts.
            run[0] = static_cast<std::uint32_t>(first);
            for (std::size_t t = 0; t < slotCount; ++t) run[t + 1] += run[t];
            for (std::size_t i = 0; i < n; ++i) lines[run[u.slotOf[i]]++] = u.lines[i];
            std::move_backward(run, run + slotCount, run + slotCount + 1);
            run[0] = static_cast<std::uint32_t>(first);
        };
        // A row of tiles, ink after ink: its own lines, then the pixels in its rows of every
        // crossing line.
        auto drawTileRow = [&](std::size_t row) {
            const int topRow = static_cast<int>(row) << kTileShift;
            const Raster strip = clearedStripOf(row);
            for (std::size_t ink = 0; ink < inks_.size(); ++ink) {
                const std::size_t firstTile = ink * (tiles + 1) + row * tilesX;
                const std::size_t lastTile = firstTile + tilesX,
                                  crossing = (ink + 1) * (tiles + 1) - 1;
                for (std::size_t c = 0; c < chunks; ++c) {
                    const std::uint32_t* const run = runsOf(c);
                    ownLines(strip, topRow,
                             {lines.get() + run[firstTile], lines.get() + run[lastTile]},
                             inks_[ink]);
                }
                for (std::size_t c = 0; c < chunks; ++c) {
                    const std::uint32_t* const run = runsOf(c);
                    crossingLines(strip, topRow,
                                  {lines.get() + run[crossing], lines.get() + run[crossing + 1]},
                                  inks_[ink]);
                }
            }
            for (std::size_t c = 0; c < chunks; ++c)
                dashedLines(strip, topRow, dashedInRow[c * tileRows + row]);
        };
        // Slots [first, last) of every chunk, into what is kept in slot order.
        s.sorted = lineBuffer(top.size());
        auto gatherSlots = [&](std::size_t firstSlot, std::size_t lastSlot) {
            std::size_t at = 0;  // lines in the slots before
            for (std::size_t c = 0; c < chunks; ++c) at += runsOf(c)[firstSlot] - runsOf(c)[0];
            for (std::size_t t = firstSlot; t < lastSlot; ++t)
                for (std::size_t c = 0; c < chunks; ++c) {
                    const std::uint32_t* const run = runsOf(c);
                    at = std::copy(lines.get() + run[t], lines.get() + run[t + 1],
                                   s.sorted.get() + at) -
                         s.sorted.get();
                }
        };
        // The chunks are sorted first; then the rows of tiles drawn and the slots gathered, in
        // that order as threads come free.
        constexpr std::size_t kSlotsGathered = 32;
        const std::size_t gathers = (slotCount + kSlotsGathered - 1) / kSlotsGathered;
        const std::size_t rowsFrom = chunks, gathersFrom = rowsFrom + tileRows;
        engine::inChunks(gathersFrom + gathers, threads,
                         [&](std::size_t job, std::size_t thread, auto wait) {
                             if (job < rowsFrom) {
                                 sortChunk(job, thread);
                             } else if (!wait(chunks)) {
                                 return;
                             } else if (job < gathersFrom) {
                                 drawTileRow(job - rowsFrom);
                             } else {
                                 const std::size_t first = (job - gathersFrom) * kSlotsGathered;
                                 gatherSlots(first, std::min(slotCount, first + kSlotsGathered));
                             }
                         });
        s.tiles = tiles;
        s.slotStarts.assign(slotCount + 1, 0);
        for (std::size_t slot = 0; slot <= slotCount; ++slot)
            for (std::size_t c = 0; c < chunks; ++c)
                s.slotStarts[slot] += runsOf(c)[slot] - runsOf(c)[0];
        s.lines = s.slotStarts[slotCount];
        s.others.clear();
        for (const std::vector<Index>& o : others)
            s.others.insert(s.others.end(), o.begin(), o.end());
        s.dashedInRow.assign(tileRows, {});
        for (std::size_t row = 0; row < tileRows; ++row)
            for (std::size_t c = 0; c < chunks; ++c)
                s.dashedInRow[row].insert(s.dashedInRow[row].end(),
                                          dashedInRow[c * tileRows + row].begin(),
                                          dashedInRow[c * tileRows + row].end());
    }

    // Draws the lines kept by the last sort: each row of tiles on the threads the lines are
    // worth, as the sort drew them.
    void drawKept(const TileScratch& s) {
        const std::size_t slotsPerInk = s.tiles + 1;
        const std::size_t inks = (s.slotStarts.size() - 1) / slotsPerInk;
        constexpr int kTile = 1 << kTileShift;
        const std::size_t tileRows = (raster_.height + kTile - 1) >> kTileShift;
        const std::size_t tilesX = (raster_.width + kTile - 1) >> kTileShift;
        auto linesOf = [&](std::size_t firstSlot, std::size_t lastSlot) {
            return std::span<const TileScratch::Line>{s.sorted.get() + s.slotStarts[firstSlot],
                                                      s.sorted.get() + s.slotStarts[lastSlot]};
        };
        engine::inChunks(
            tileRows, engine::threadsFor(s.lines), [&](std::size_t row, std::size_t, auto) {
                const int topRow = static_cast<int>(row) << kTileShift;
                const Raster strip = clearedStripOf(row);
                for (std::size_t ink = 0; ink < inks; ++ink) {
                    const std::size_t base = ink * slotsPerInk;
                    ownLines(strip, topRow, linesOf(base + row * tilesX, base + (row + 1) * tilesX),
                             inks_[ink]);
                    crossingLines(strip, topRow, linesOf(base + s.tiles, base + s.tiles + 1),
                                  inks_[ink]);
                }
                dashedLines(strip, topRow, s.dashedInRow[row]);
            });
    }

    // The row of tiles a dashed line one pixel wide lies within, both ends on the surface;
    // none for any other graphic.
    std::optional<std::size_t> dashedRowOf(Index g, const engine::GraphicRecord& r) const {
        if (dashedOfStyle_[d_.styleIndex(g)] == nullptr) return std::nullopt;
        const std::optional<TileScratch::Line> line = lineOnSurface(r);
        if (!line || (line->y0 >> kTileShift) != (line->y1 >> kTileShift)) return std::nullopt;
        return line->y0 >> kTileShift;
    }
    TileScratch::DashedLine dashedLine(Index g, const engine::GraphicRecord& r) const {
        const engine::Point3* ends = positions_.data() + r.firstVertex;
        return {map_.x(ends[0]), map_.y(ends[0]), map_.x(ends[1]), map_.y(ends[1]), g,
                d_.styleIndex(g)};
    }
    // Dashed lines within the strip whose first row is the surface's `topRow`, as drawing
    // each on its own draws them; the selected ones are drawn later.
    void dashedLines(const Raster& strip, int topRow,
                     std::span<const TileScratch::DashedLine> lines) const {
        for (const TileScratch::DashedLine& l : lines) {
            if (anySelected_ && d_.record(l.graphic).selected()) continue;
            const QRgb colour = pens_.byStyle()[l.style].colour;
            double phase = 0;
            walkDashes(*dashedOfStyle_[l.style], phase, l.x0, l.y0, l.x1, l.y1, 3.0,
                       [&](double x0, double y0, double x1, double y1) {
                           drawLineInRows(strip, topRow, height_, x0, y0, x1, y1, colour);
                       });
        }
    }

    // The surface's rows of one row of tiles, cleared first where the surface is to be.
    Raster clearedStripOf(std::size_t row) const {
        const int topRow = static_cast<int>(row) << kTileShift;
        const Raster strip{raster_.bits + static_cast<std::ptrdiff_t>(topRow) * raster_.stride,
                           raster_.width, std::min(1 << kTileShift, raster_.height - topRow),
                           raster_.stride};
        if (clearPending_) fill(strip, options_.background);
        return strip;
    }
    // Lines within the strip whose first row is the surface's `topRow`.
    static void ownLines(const Raster& strip, int topRow, std::span<const TileScratch::Line> lines,
                         QRgb colour) {
        for (const TileScratch::Line& l : lines)
            detail::bresenham(strip, l.x0, l.y0 - topRow, l.x1, l.y1 - topRow, colour);
    }
    // The pixels in the strip's rows of lines that cross into other strips.
    static void crossingLines(const Raster& strip, int topRow,
                              std::span<const TileScratch::Line> lines, QRgb colour) {
        for (const TileScratch::Line& l : lines)
            detail::bresenhamInRows(strip, topRow, l.x0, l.y0, l.x1, l.y1, colour);
    }

    static constexpr int kTileShift = 6;  // 64 x 64 pixels

    static std::size_t tileOf(const TileScratch::Line& l, int tilesX) {
        return static_cast<std::size_t>((l.y0 >> kTileShift) * tilesX + (l.x0 >> kTileShift));
    }

    // Filled in chunks and read once each, so left uninitialised; in huge pages, so that first
    // touching it costs few page faults.
    static std::unique_ptr<TileScratch::Line[]> lineBuffer(std::size_t n) {
        auto lines = std::make_unique_for_overwrite<TileScratch::Line[]>(n);
        engine::adviseHugePages(lines.get(), n * sizeof(TileScratch::Line));
        return lines;
    }

    // The selected top-level graphics, in drawing order.
    void findSelected(std::vector<Index>& out) const {
        out.clear();
        if (d_.selectedCount() == 0) return;
        for (const Index g : d_.children(engine::Container::topLevel()))
            if (d_.record(g).drawn() && d_.record(g).selected()) out.push_back(g);
    }

    void inside(std::span<const GridItem> items, double bx, double by, double s,
                std::vector<Index>& selected) {
        for (const GridItem& item : items) {
            if (anySelected_ && d_.record(item.graphic).selected()) {
                selected.push_back(item.graphic);
            } else if (const std::uint8_t ink = plainInk(item); ink < kAsGraphic) {
                pixels(static_cast<int>(bx + item.x0 * s), static_cast<int>(by - item.y0 * s),
                       static_cast<int>(bx + item.x1 * s), static_cast<int>(by - item.y1 * s),
                       inks_[ink]);
            } else if (ink == kAsGraphic) {
                graphic(item.graphic, false);
            }
        }
    }

    // A curve in chords within a quarter pixel of it: no facet shows.
    void curve(Index g) {
        // A polyline's widths are filled anew each time: only its centre line's chords would
        // be kept.
        const bool keeps = chords_.of == g && !placing_ && !hasWidths(*d_.curve(g));
        if (keeps && chords_.kept->count != TileScratch::kNotKept) {
            const TileScratch::PixelPoint* p = chords_.points->data() + chords_.kept->first;
            for (std::uint32_t i = 1; i < chords_.kept->count; ++i)
                stroke(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y);
            return;
        }
        if (d_.curve(g)->kind == engine::CurveKind::Fill) {
            if (fillReaches(g)) area(g, stroke_.colour);
            return;
        }
        const engine::Curve& k = *d_.curve(g);
        const bool widths = hasWidths(k);
        const double stretch = placing_ ? placement_.stretch() : 1;
        if (!whole_) {
            // A band draws only the curves that reach its rows: the others' chords are not
            // worked out again for every band.
            const double reach = widths ? widestWidth(k) / 2 * map_.scale * stretch + 1 : 1;
            const engine::Box3 b = engine::curveReach(k, d_.vertices(g));
            double lo = INFINITY, hi = -INFINITY;
            for (int c = 0; c < 8; ++c) {
                const double y = map_.y({c & 1 ? b.max.x : b.min.x, c & 2 ? b.max.y : b.min.y,
                                         c & 4 ? b.max.z : b.min.z});
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
            if (hi < top_ - reach || lo > top_ + raster_.height + reach) return;
        }
        const double tolerance = 0.25 / (map_.scale * stretch);
        // A polyline's widths are filled; its centre line drawn over them shows where they
        // are thinner than a pixel, and the segments without width.
        if (widths)
            solid(widthPieces(k, d_.vertices(g), tolerance), stroke_.colour, Qt::WindingFill);
        curvePoints_.clear();
        engine::tessellate(k, d_.vertices(g), tolerance, curvePoints_);
        std::vector<TileScratch::PixelPoint>* const kept =
            keeps && whole_ &&
                    chords_.points->size() + curvePoints_.size() <= TileScratch::kMostChordPoints
                ? chords_.points
                : nullptr;
        if (kept) {
            chords_.kept->first = static_cast<std::uint32_t>(kept->size());
            chords_.kept->count = static_cast<std::uint32_t>(curvePoints_.size());
            for (const engine::Point3& q : curvePoints_) kept->push_back({map_.x(q), map_.y(q)});
        }
        if (curvePoints_.size() < 2) return;
        double x0 = map_.x(curvePoints_[0]), y0 = map_.y(curvePoints_[0]);
        for (std::size_t i = 1; i < curvePoints_.size(); ++i) {
            const double x1 = map_.x(curvePoints_[i]), y1 = map_.y(curvePoints_[i]);
            stroke(x0, y0, x1, y1);
            x0 = x1;
            y0 = y1;
        }
    }

    // A linetype's pattern at a scale, in pixels of this view.
    struct Dashes {
        const double* source;  // the linetype's pattern
        std::size_t count;
        double scale;
        std::vector<double> pixels;
        double period = 0, perPeriod = 0;  // the pattern's length in pixels, and 1 over it
        // From a length along the line to the place in the pattern.
        double wrap(double x) const { return x - std::floor(x * perPeriod) * period; }
    };
    // What the segments of the graphic being drawn are drawn with: its colour and width, its
    // dashes (nullptr: continuous), and how far along its pattern the last segment ended.
    struct Stroke {
        QRgb colour = 0;
        int width = 1;
        const Dashes* dashes = nullptr;
        double phase = 0;
    };

    // The pen's dashes in this view; nullptr where they do not show, a period of them taking
    // less than a few pixels, and the line is drawn continuous. Worked out once per pattern
    // and scale.
    const Dashes* dashesOf(const Pen& pen) {
        if (pen.dashes.empty()) return nullptr;
        for (const Dashes& d : dashes_)
            if (d.source == pen.dashes.data() && d.count == pen.dashes.size() &&
                d.scale == pen.linetypeScale)
                return d.period > 0 ? &d : nullptr;
        Dashes& d = dashes_.emplace_back(
            Dashes{pen.dashes.data(), pen.dashes.size(), pen.linetypeScale, {}});
        const double scale = pen.linetypeScale * map_.scale;
        double period = 0;
        for (const double dash : pen.dashes) {
            d.pixels.push_back(dash * scale);
            period += std::abs(dash * scale);
        }
        if (period >= 3.0 && std::isfinite(period)) {
            d.period = period;
            d.perPeriod = 1 / period;
            return &d;
        }
        return nullptr;
    }
    // Drawn as a plain line in this view: one pixel wide, its dashes (if any) not showing.
    bool plainHere(const Pen& pen) { return pen.width <= 1 && dashesOf(pen) == nullptr; }

    void beginStroke(const Pen& pen, QRgb colour) {
        stroke_.colour = colour;
        stroke_.width = pen.width;
        stroke_.dashes = dashesOf(pen);
        stroke_.phase = 0;
    }

    // A segment of the graphic being drawn, its pattern going on from where the last ended.
    void stroke(double x0, double y0, double x1, double y1) {
        if (stroke_.dashes == nullptr) {
            wide(x0, y0, x1, y1);
            return;
        }
        walkDashes(*stroke_.dashes, stroke_.phase, x0, y0, x1, y1, stroke_.width + 2.0,
                   [this](double ax, double ay, double bx, double by) { wide(ax, ay, bx, by); });
    }

    // Hands `segment` the dashes (and dots, as segments of no length) of the pattern along a
    // segment, starting `phase` pixels into the pattern, and moves the phase on. Only the part
    // within `margin` pixels of the picture is walked dash by dash.
    template <class Segment>
    void walkDashes(const Dashes& pattern, double& phase, double x0, double y0, double x1,
                    double y1, double margin, Segment&& segment) const {
        const double dx = x1 - x0, dy = y1 - y0, length = std::sqrt(dx * dx + dy * dy);
        if (!std::isfinite(length) || length == 0) return;
        double from = 0, to = length;
        const double start = phase;
        phase = pattern.wrap(start + length);
        if (!visibleSpan(x0, y0, dx, dy, length, margin, from, to)) return;
        const std::vector<double>& dashes = pattern.pixels;
        // The dash the span starts in, and how far into it; a dot is where it starts only.
        double into = pattern.wrap(start + from);
        std::size_t k = 0;
        while (k + 1 < dashes.size() &&
               (into > std::abs(dashes[k]) || (into == std::abs(dashes[k]) && dashes[k] != 0))) {
            into -= std::abs(dashes[k]);
            ++k;
        }
        const double ux = dx / length, uy = dy / length;
        for (double at = from; at < to;) {
            const double size = std::abs(dashes[k]);
            const double step = std::max(0.0, std::min(size - into, to - at));
            if (dashes[k] > 0)
                segment(x0 + ux * at, y0 + uy * at, x0 + ux * (at + step), y0 + uy * (at + step));
            else if (dashes[k] == 0)
                segment(x0 + ux * at, y0 + uy * at, x0 + ux * at, y0 + uy * at);
            at += step;
            into += step;
            if (into >= size) {
                k = k + 1 == dashes.size() ? 0 : k + 1;
                into = 0;
            }
        }
    }

    // The part [from, to] of the segment from (x0, y0) along (dx, dy) that lies within
    // `margin` pixels of the picture; false when none does.
    bool visibleSpan(double x0, double y0, double dx, double dy, double length, double margin,
                     double& from, double& to) const {
        double t0 = 0, t1 = 1;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {x0 + margin, raster_.width + margin - x0, y0 + margin,
                             height_ + margin - y0};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] < 0) return false;
                continue;
            }
            const double r = q[i] / p[i];
            if (p[i] < 0)
                t0 = std::max(t0, r);
            else
                t1 = std::min(t1, r);
        }
        if (!(t0 < t1)) return false;
        from = t0 * length;
        to = t1 * length;
        return true;
    }

    // A line as wide as the stroke: one pixel, or that many lines beside one another across
    // its longer axis.
    void wide(double x0, double y0, double x1, double y1) {
        const int w = stroke_.width;
        if (w <= 1) {
            line(x0, y0, x1, y1, stroke_.colour);
            return;
        }
        const bool flat = std::abs(x1 - x0) >= std::abs(y1 - y0);
        for (int i = 0; i < w; ++i) {
            const double o = i - (w - 1) / 2.0;
            if (flat)
                line(x0, y0 + o, x1, y1 + o, stroke_.colour);
            else
                line(x0 + o, y0, x1 + o, y1, stroke_.colour);
        }
    }

    // Whether a fill reaches the surface's rows (a band draws only those that do).
    bool fillReaches(Index g) const {
        if (whole_) return true;
        const engine::Box3 b = engine::curveReach(*d_.curve(g), d_.vertices(g));
        double lo = INFINITY, hi = -INFINITY;
        for (int k = 0; k < 8; ++k) {
            const double y = map_.y(
                {k & 1 ? b.max.x : b.min.x, k & 2 ? b.max.y : b.min.y, k & 4 ? b.max.z : b.min.z});
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
        return hi >= top_ - 1 && lo <= top_ + raster_.height + 1;
    }

    // A hatch filled or drawn as its pattern's lines inside its boundaries (even-odd: islands
    // stay empty), a wipeout in the background colour, an image as its picture.
    void area(Index g, QRgb colour) {
        const engine::Curve& k = *d_.curve(g);
        if (!k.fill.fill) return;
        const engine::Fill& f = *k.fill.fill;
        const auto rings = engine::fillRings(f, d_.vertices(g), 0.25 / map_.scale);
        if (rings.empty()) return;
        if (f.kind == engine::FillKind::Image) {
            if (!picture(f, rings)) outline(rings, colour);
            return;
        }
        if (f.kind == engine::FillKind::Wipeout) {
            solid(rings, options_.background);
            return;
        }
        curvePoints_.clear();
        // A pattern of more lines than pixels reads as a solid fill.
        const std::size_t most = 4 * static_cast<std::size_t>(raster_.width + height_) + 4096;
        if (f.solid || !engine::patternPieces(f, rings, curvePoints_, most)) {
            solid(rings, colour);
            return;
        }
        for (std::size_t i = 0; i + 1 < curvePoints_.size(); i += 2) {
            const engine::Point3& a = curvePoints_[i];
            const engine::Point3& b = curvePoints_[i + 1];
            line(map_.x(a), map_.y(a), map_.x(b), map_.y(b), colour);
        }
    }

    QPainterPath ringsPath(const std::vector<std::vector<engine::Point3>>& rings,
                           Qt::FillRule rule) const {
        QPainterPath path;
        path.setFillRule(rule);
        for (const auto& ring : rings) {
            path.moveTo(map_.x(ring[0]), map_.y(ring[0]));
            for (std::size_t i = 1; i < ring.size(); ++i)
                path.lineTo(map_.x(ring[i]), map_.y(ring[i]));
            path.closeSubpath();
        }
        return path;
    }

    void solid(const std::vector<std::vector<engine::Point3>>& rings, QRgb colour,
               Qt::FillRule rule = Qt::OddEvenFill) {
        if (rings.empty()) return;
        QPainter& p = painter();
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillPath(ringsPath(rings, rule), QColor::fromRgba(colour));
        p.restore();
    }

    void outline(const std::vector<std::vector<engine::Point3>>& rings, QRgb colour) {
        for (const auto& ring : rings)
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const engine::Point3& a = ring[i];
                const engine::Point3& b = ring[(i + 1) % ring.size()];
                line(map_.x(a), map_.y(a), map_.x(b), map_.y(b), colour);
            }
    }

    // An image's picture in its frame; false when its file is not found.
    bool picture(const engine::Fill& f, const std::vector<std::vector<engine::Point3>>& rings) {
        const QImage* image = pictureOf(d_.path(), f.file);
        if (!image || !(f.pixelsWide > 0) || !(f.pixelsHigh > 0)) return false;
        // Pixel (column, row) of the file (rows from the top) lies at
        // origin + u column + v (height - row), its size scaled to the frame's.
        const double sx = f.pixelsWide / image->width(), sy = f.pixelsHigh / image->height();
        const engine::Point3 u = f.u * sx, v = f.v * sy;
        const engine::Point3 top = f.origin + f.v * f.pixelsHigh;
        const engine::Point3 zero{0, 0, 0};
        const double x0 = map_.x(zero), y0 = map_.y(zero);
        const QTransform place(map_.x(u) - x0, map_.y(u) - y0, -(map_.x(v) - x0), -(map_.y(v) - y0),
                               map_.x(top), map_.y(top));
        QPainter& p = painter();
        p.save();
        p.setClipPath(ringsPath(rings, Qt::OddEvenFill), Qt::IntersectClip);
        p.setTransform(place, true);
        p.drawImage(QPointF(0, 0), *image);
        p.restore();
        return true;
    }

    void marks(const engine::GraphicRecord& r) {
        for (std::uint32_t i = 0; i < r.vertexCount; ++i) {
            const engine::Point3& p = positions_[r.firstVertex + i];
            drawMark(raster_, map_.x(p), map_.y(p) - top_, options_.vertexMark, options_.selection);
        }
    }

    // A text through its layout. A text off the surface costs a look at its box; one too
    // small to read is drawn as a stroke through the middle of its box; an upright run is a
    // mask of its glyphs made once (for every later redraw on this thread) and blended in;
    // any other goes through the painter, laid out once and drawn through its glyph cache.
    void text(Index g, QRgb colour) {
        const engine::GraphicRecord& r = d_.record(g);
        const engine::GraphicExtra* x = d_.extra(g);
        if (r.vertexCount == 0 || x == nullptr || x->text.empty()) return;
        const double roughPixels =
            std::abs(x->textHeight) * map_.scale * (placing_ ? placement_.stretch() : 1);
        if (roughPixels < kSmallestRead && !x->textFormat.paragraphs &&
            x->text.find('\n') == std::string::npos) {
            // Too small to read, and most texts of a drawing shown whole: its estimated box
            // will do, without a look at the font.
            engine::Point3 c[4];
            d_.textCorners(g, *x, c);
            const double ax = (map_.x(c[0]) + map_.x(c[3])) / 2,
                         ay = (map_.y(c[0]) + map_.y(c[3])) / 2;
            const double bx = (map_.x(c[1]) + map_.x(c[2])) / 2,
                         by = (map_.y(c[1]) + map_.y(c[2])) / 2;
            if (roughPixels >= 0.5) line(ax, ay, bx, by, colour);
            return;
        }
        const TextLayout& layout = laidOut(g);
        if (layout.runs.empty()) return;
        const engine::Point3& at = positions_[r.firstVertex];
        const double px = map_.x(at), py = map_.y(at);
        if (!std::isfinite(px) || !std::isfinite(py)) return;
        double s = map_.scale, rotation = layout.rotation;
        if (placing_) {
            // Placed by a reference, a text turns with it and grows with its scale across it.
            const engine::Point3 along =
                placement_.vector({std::cos(rotation), std::sin(rotation), 0});
            const engine::Point3 up =
                placement_.vector({-std::sin(rotation), std::cos(rotation), 0});
            rotation = std::atan2(along.y, along.x);
            s *= std::hypot(up.x, up.y);
        }
        const double capPixels = layout.tallest * s;
        if (!(capPixels >= 0.5) || capPixels > 1e5) return;  // too small to see, or absurd
        const double cs = rotation == 0 ? 1 : std::cos(rotation);
        const double sn = rotation == 0 ? 0 : std::sin(rotation);
        // A point of the text's frame on the picture.
        const auto pixel = [&](double u, double v) {
            return QPointF(px + (u * cs - v * sn) * s, py - (u * sn + v * cs) * s);
        };
        double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
        for (const QPointF c :
             {pixel(layout.left, layout.bottom), pixel(layout.right, layout.bottom),
              pixel(layout.right, layout.top), pixel(layout.left, layout.top)}) {
            x0 = std::min(x0, c.x());
            x1 = std::max(x1, c.x());
            y0 = std::min(y0, c.y());
            y1 = std::max(y1, c.y());
        }
        if (x1 + 2 < 0 || x0 - 2 > raster_.width || y1 + 2 < top_ || y0 - 2 > top_ + raster_.height)
            return;
        const bool selected = colour == options_.selection;
        for (const TextRun& run : layout.runs) {
            const double runPixels = run.height * s;
            if (!(runPixels >= 0.5) || runPixels > 1e5) continue;
            const double ox = px + (run.x * cs - run.y * sn) * s;
            const double oy = py - (run.x * sn + run.y * cs) * s;
            const QRgb ink = runColour(run, colour, pens_.options().colour7, selected);
            if (rotation == 0 && run.slant == 0 && runPixels < kLargestMask &&
                run.width * s < kWidestMask) {
                const double em = runPixels / run.measure->capHeight;
                const int pixels = std::max(1, static_cast<int>(std::lround(em)));
                blend(mask(run, pixels, em / pixels, s), ox, oy, ink);
                continue;
            }
            const SizedFont sized = sizedFont(run, runPixels);
            QTransform t = QTransform::fromTranslate(ox, oy - top_);
            if (rotation != 0) t.rotate(-rotation * 180 / std::numbers::pi);
            if (run.slant != 0) t.shear(-run.slant, 0);
            if (sized.scale != 1 || run.widthFactor != 1)
                t.scale(sized.scale * run.widthFactor, sized.scale);
            QPainter& p = painter();
            p.setTransform(t);
            p.setPen(QColor::fromRgba(ink));
            // Prepared texts draw their lines apart from their glyphs: drawn here.
            QFont font = sized.font;
            font.setUnderline(false);
            font.setOverline(false);
            p.setFont(font);
            p.drawStaticText(QPointF(0, -sized.ascent), preparedText(run.text, font));
            const double em = font.pixelSize();
            const double length = run.width * s / (sized.scale * run.widthFactor);
            const double cap = measureOf(run.font).capHeight * em;
            for (const double y :
                 {run.underline ? 0.15 * em : NAN, run.overline ? -cap - 0.15 * em : NAN})
                if (!std::isnan(y)) p.drawLine(QPointF(0, y), QPointF(length, y));
            p.setTransform(QTransform::fromTranslate(0, -top_));
        }
    }

    // The text's layout, made once for the drawing as it is (whatever is selected) and kept
    // for later redraws on this thread: it depends on nothing a view changes.
    const TextLayout& laidOut(Index g) {
        struct Kept {
            std::uint64_t drawing = 0;  // its instance
            std::uint64_t revision = 0;
            QHash<Index, TextLayout> layouts;
        };
        thread_local Kept kept;
        constexpr qsizetype kMostLayouts = qsizetype{1} << 18;
        const std::uint64_t revision = d_.revisionBesidesSelection();
        if (kept.drawing != d_.instance() || kept.revision != revision ||
            kept.layouts.size() >= kMostLayouts) {
            kept.layouts.clear();
            kept.drawing = d_.instance();
            kept.revision = revision;
        }
        if (const auto found = kept.layouts.constFind(g); found != kept.layouts.cend())
            return *found;
        TextLayout layout;
        layOut(d_, g, layout);
        return *kept.layouts.insert(g, std::move(layout));
    }

    // Below this many pixels of capitals a text cannot be read: a stroke stands for it.
    static constexpr double kSmallestRead = 3;
    // Upright runs up to this many pixels of capitals are drawn from masks of their glyphs.
    static constexpr double kLargestMask = 96;
    static constexpr double kWidestMask = 4096;  // pixels: a long line goes through the painter

    // A run at a size: its font's measures stand for the font.
    struct MaskKey {
        const FontMeasure* font;
        int pixels;
        float stretch, scale;
        bool underline, overline;
        QString text;
        bool operator==(const MaskKey&) const = default;
        friend std::size_t qHash(const MaskKey& k, std::size_t seed = 0) {
            return qHashMulti(seed, k.font, k.pixels, k.stretch, k.scale, k.underline, k.overline,
                              k.text);
        }
    };
    // The glyphs of an upright run at its size, as coverage, with where its baseline starts.
    struct Mask {
        QImage coverage;  // Format_Alpha8
        int left = 0, baseline = 0;
    };
    static const Mask& mask(const TextRun& run, int pixels, double sizeScale, double scale) {
        thread_local QHash<MaskKey, Mask> masks;
        thread_local qsizetype bytes = 0;
        constexpr qsizetype kMostBytes = qsizetype{32} << 20;
        const double stretch = sizeScale * run.widthFactor;
        const FontMeasure& m = *run.measure;
        MaskKey key{&m,
                    pixels,
                    static_cast<float>(stretch),
                    static_cast<float>(sizeScale),
                    run.underline,
                    run.overline,
                    run.text};
        if (const auto found = masks.constFind(key); found != masks.cend()) return *found;
        if (bytes >= kMostBytes) {
            masks.clear();
            bytes = 0;
        }
        QFont font = run.font;
        font.setPixelSize(pixels);
        font.setUnderline(run.underline);
        font.setOverline(run.overline);
        const double em = pixels * sizeScale;
        const int pad = 2 + static_cast<int>(em / 4);  // side bearings and slanted faces
        const int width = static_cast<int>(std::ceil(run.width * scale)) + 2 * pad;
        const int above = static_cast<int>(std::ceil(m.ascent * em)) + pad;
        const int below = static_cast<int>(std::ceil(m.descent * em)) + pad;
        Mask made{QImage(std::max(1, width), above + below, QImage::Format_Alpha8), pad, above};
        made.coverage.fill(0);
        if (!made.coverage.isNull()) {
            QPainter p(&made.coverage);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.translate(pad, above);
            p.scale(stretch, sizeScale);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QPointF(0, 0), run.text);
        }
        bytes += made.coverage.sizeInBytes();
        return *masks.insert(std::move(key), std::move(made));
    }

    // The mask's coverage in `ink` over the surface, its baseline from (x, y) of the picture.
    void blend(const Mask& m, double x, double y, QRgb ink) {
        const int left = static_cast<int>(std::lround(x)) - m.left;
        const int topRow = static_cast<int>(std::lround(y)) - m.baseline - top_;
        if (m.coverage.isNull()) return;  // no memory for it
        const int rows = m.coverage.height(), columns = m.coverage.width();
        const int r0 = std::max(0, -topRow), r1 = std::min(rows, raster_.height - topRow);
        const int c0 = std::max(0, -left), c1 = std::min(columns, raster_.width - left);
        const std::uint32_t ir = qRed(ink), ig = qGreen(ink), ib = qBlue(ink);
        for (int row = r0; row < r1; ++row) {
            const uchar* a = m.coverage.constScanLine(row);
            std::uint32_t* d =
                raster_.bits + static_cast<std::ptrdiff_t>(topRow + row) * raster_.stride + left;
            for (int c = c0; c < c1; ++c) {
                const std::uint32_t k = a[c];
                if (k == 0) continue;
                const std::uint32_t was = d[c];
                if (k == 255) {
                    d[c] = 0xff000000u | (ir << 16) | (ig << 8) | ib;
                    continue;
                }
                const auto mix = [k](std::uint32_t from, std::uint32_t to) {
                    return (from * (255 - k) + to * k + 127) / 255;
                };
                d[c] = (was & 0xff000000u) | mix((was >> 16) & 0xff, ir) << 16 |
                       mix((was >> 8) & 0xff, ig) << 8 | mix(was & 0xff, ib);
            }
        }
    }

    // The text laid out in the font once, for every later redraw on this thread.
    static const QStaticText& preparedText(const QString& text, const QFont& font) {
        thread_local QHash<QString, QStaticText> prepared;
        constexpr qsizetype kMostTexts = 1 << 15;
        QString key = font.key() + QChar(u'\x1e') + text;
        if (const auto found = prepared.constFind(key); found != prepared.cend()) return *found;
        if (prepared.size() >= kMostTexts) prepared.clear();
        QStaticText st(text);
        st.setTextFormat(Qt::PlainText);
        st.setPerformanceHint(QStaticText::AggressiveCaching);
        st.prepare(QTransform(), font);
        return *prepared.insert(std::move(key), std::move(st));
    }

    QPainter& painter() {
        if (!painter_) {
            painter_.emplace(&surface_);
            painter_->setRenderHint(QPainter::TextAntialiasing);
            painter_->translate(0, -top_);
        }
        return *painter_;
    }

    const engine::Drawing& d_;
    QImage& surface_;
    Raster raster_;
    const RenderOptions& options_;
    PixelMap map_;
    // While a block reference is drawn: where it places the graphic being drawn.
    engine::Placement placement_;
    bool placing_ = false;
    engine::WindowMapping window_;
    std::span<const engine::Point3> positions_;
    std::span<const std::uint8_t> flags_;
    bool anySelected_;
    int top_;     // the picture's row that is the surface's first
    int height_;  // the picture's
    bool whole_;  // the surface is the whole picture
    bool clearPending_ = false;
    std::optional<QPainter> painter_;
    std::vector<engine::Point3> curvePoints_;  // of the curve being drawn
    // Where the top-level graphic being drawn from the tile sort's others keeps its chords.
    struct KeptChords {
        Index of = engine::kNone;
        TileScratch::Chords* kept = nullptr;
        std::vector<TileScratch::PixelPoint>* points = nullptr;
    };
    KeptChords chords_;
    Pens pens_;
    std::vector<std::uint8_t> inkOfStyle_;  // per style: an ink, kAsGraphic or kHidden
    // Per style, its dashes where it draws dashed lines one pixel wide; otherwise nullptr.
    std::vector<const Dashes*> dashedOfStyle_;
    std::vector<QRgb> inks_;  // the colours of the plain lines
    Stroke stroke_;
    std::deque<Dashes> dashes_;  // of the patterns drawn, in this view
};

// Draws the drawing on a picture `width` x `height` pixels large, through the renderer (which
// holds the picture or some of its rows). A drawing the window shows whole is drawn through a
// sort by tiles, kept for the next redraw, or with `oneShot` from the lines sorted out there
// (once, for all the picture's bands).
void drawView(Renderer& r, const engine::Drawing& drawing, const engine::View& view, int width,
              int height, std::optional<OneShotLines>* oneShot) {
    // A large drawing is walked through its culling grid: only the cells the window shows, in
    // cell order, which also keeps the writes to the surface close together; one the window
    // shows whole needs no culling and no grid, only that order.
    const engine::Projection projection = view.projection();
    const engine::WindowMapping m = engine::WindowMapping::of(view.rect, width, height);
    const ViewWindow visible{m.centreX - m.halfWidth / m.scale, m.centreY - m.halfHeight / m.scale,
                             m.centreX + m.halfWidth / m.scale, m.centreY + m.halfHeight / m.scale};
    const Walk walk = r.filtered() ? Walk{} : chooseWalk(drawing, projection, visible);
    const bool byTiles = walk.kind == Walk::ByTiles && width < 32768 && height < 32768;
    if (!byTiles || oneShot != nullptr) r.clearNow();
    if (walk.kind == Walk::InOrder) {
        r.all();
        return;
    }
    // Surfaces up to the tiles' 16-bit coordinates.
    if (byTiles) {
        if (oneShot == nullptr) {
            r.allByTiles(tileScratch);
            return;
        }
        if (!*oneShot) r.sortOut(oneShot->emplace());
        r.allSorted(**oneShot);
        return;
    }
    if (walk.grid == nullptr) {
        r.all();
        return;
    }
    const Grid* grid = walk.grid;
    std::vector<Index> selected;  // drawn last, over the rest
    grid->query(
        visible,
        [&](int x, int y, std::span<const GridItem> items) {
            r.cell(*grid, x, y, items, selected);
        },
        [&](Index g) {
            if (drawing.record(g).selected()) {
                selected.push_back(g);
            } else {
                r.graphic(g, false);
            }
        });
    for (Index g : selected) r.graphic(g, false);
}

}  // namespace

void renderView(const engine::Drawing& drawing, const engine::View& view, QImage& surface,
                const RenderOptions& options) {
    if (!view.redrawEnabled) return;
    Renderer r(drawing, view, surface, options);
    if (!r.usable()) return;
    if (options.clear) r.clear();
    drawView(r, drawing, view, surface.width(), surface.height(), nullptr);
}

bool renderInBands(const engine::Drawing& drawing, const engine::View& view, int height,
                   QImage& band, const std::function<bool(int top, int rows)>& done,
                   const RenderOptions& options) {
    std::optional<OneShotLines> sorted;
    for (int top = 0; top < height; top += band.height()) {
        Renderer r(drawing, view, band, options, top, height);
        if (!r.usable()) return false;
        if (view.redrawEnabled) {
            if (options.clear) r.clear();
            drawView(r, drawing, view, band.width(), height, &sorted);
        }
        if (!done(top, std::min(band.height(), height - top))) return false;
    }
    return true;
}

void releaseCaches(const engine::Drawing& drawing) {
    releaseCachesOf(drawing);
    if (tileScratch.key.drawing == &drawing) tileScratch = {};
}

void renderGraphic(const engine::Drawing& drawing, const engine::View& view,
                   engine::GraphicId graphicId, QImage& surface, const RenderOptions& options) {
    const Index g = drawing.find(graphicId);
    if (g == engine::kNone || !view.redrawEnabled) return;
    Renderer r(drawing, view, surface, options);
    if (!r.usable()) return;
    r.graphic(g, false);
}

}  // namespace quillex::render
