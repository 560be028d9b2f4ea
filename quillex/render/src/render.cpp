#include "quillex/render/render.h"

#include <QFont>
#include <QPainter>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "cull.h"
#include "quillex/engine/drawing.h"
#include "quillex/engine/view.h"
#include "quillex/render/raster.h"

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
    double y(const engine::Point3& q) const { return cx * q.x + cy * q.y + cz * q.z + by; }
};

// What a redraw by tiles sorts, kept for the next redraw of the same drawing, revision,
// surface size and view.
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
        bool operator==(const Key&) const = default;
    };
    Key key;
    std::vector<Index> others, selected;  // drawn before the lines, and after them
    std::vector<Line> sorted;
    // Sorting space, given back after each sort.
    std::vector<std::uint32_t> tile, start;
    std::vector<Line> line;
};

// Redraws happen on the thread that owns the drawing's windows.
thread_local TileScratch tileScratch;

class Renderer {
  public:
    Renderer(const engine::Drawing& d, const engine::View& v, QImage& surface,
             const RenderOptions& o)
        : d_(d),
          surface_(surface),
          raster_(Raster::of(surface)),
          options_(o),
          map_(PixelMap::of(v, surface.width(), surface.height())),
          window_(engine::WindowMapping::of(v.rect, surface.width(), surface.height())),
          positions_(d.vertexPositions()),
          flags_(d.vertexFlagArray()) {}

    bool usable() const { return !raster_.empty(); }

    void clear() { fill(raster_, options_.background); }

    void graphic(Index g, bool selected) {
        if (g >= d_.records().size()) return;
        const engine::GraphicRecord& r = d_.record(g);
        if ((r.flags & engine::graphicflag::kNotDrawn) != 0) return;
        selected = selected || r.selected();
        const QRgb colour = selected ? options_.selection : options_.foreground;
        if (r.type == engine::kTypeText) {
            text(g, colour);
        } else if (r.vertexCount > 1) {
            const engine::Point3* p = positions_.data() + r.firstVertex;
            const std::uint8_t* f = flags_.data() + r.firstVertex;
            double x0 = map_.x(p[0]), y0 = map_.y(p[0]);
            for (std::uint32_t i = 1; i < r.vertexCount; ++i) {
                const double x1 = map_.x(p[i]), y1 = map_.y(p[i]);
                if (f[i] & engine::vertexflag::kPenDown) drawLine(raster_, x0, y0, x1, y1, colour);
                x0 = x1;
                y0 = y1;
            }
        }
        if (r.children != engine::kNone)
            for (Index c : d_.children(engine::Container::graphic(g))) graphic(c, selected);
        if (selected) marks(r);
    }

    // Every top-level graphic in order.
    void all() {
        for (Index g : d_.children(engine::Container::topLevel())) graphic(g, false);
    }

    // Every top-level graphic of a large drawing the surface shows whole. Plain lines with
    // both ends on the surface (most of them) are sorted by the tile of the surface they
    // start in, so that the pixels written one after another lie close together; the other
    // graphics go first in drawing order, and selected ones last, as through the grid. The
    // sort is kept for the next redraw of the same view.
    void allByTiles(TileScratch& s) {
        const TileScratch::Key key{
            &d_,  d_.id(),       d_.revision(), d_.records().data(), d_.records().size(),
            map_, raster_.width, raster_.height};
        if (!(s.key == key)) {
            sortByTiles(s);
            s.key = key;
        }
        for (const Index g : s.others) graphic(g, false);
        for (const TileScratch::Line& l : s.sorted)
            detail::bresenham(raster_, l.x0, l.y0, l.x1, l.y1, options_.foreground);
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
        if (bx >= 1.0 && by <= raster_.height - 1.0 && right <= raster_.width - 1.0 && top >= 1.0) {
            inside(items, bx, by, s, selected);
            return;
        }
        for (const GridItem& item : items) {
            if (item.home & GridItem::kSelected) {
                selected.push_back(item.graphic);
            } else if (item.home & GridItem::kPlainLine) {
                drawLine(raster_, bx + item.x0 * s, by - item.y0 * s, bx + item.x1 * s,
                         by - item.y1 * s, options_.foreground);
            } else {
                graphic(item.graphic, false);
            }
        }
    }

  private:
    void sortByTiles(TileScratch& s) {
        constexpr int kTileShift = 6;  // 64 x 64 pixels
        const int tilesX = (raster_.width >> kTileShift) + 1;
        const int tiles = tilesX * ((raster_.height >> kTileShift) + 1);
        const double w = raster_.width, h = raster_.height;
        const auto top = d_.children(engine::Container::topLevel());
        s.others.clear();
        s.selected.clear();
        s.tile.resize(top.size());
        s.line.resize(top.size());
        s.start.assign(static_cast<std::size_t>(tiles) + 1, 0);
        std::size_t n = 0;
        for (const Index g : top) {
            const engine::GraphicRecord& r = d_.record(g);
            if (!r.drawn()) continue;
            if (r.selected()) {
                s.selected.push_back(g);
                continue;
            }
            if (r.children != engine::kNone || r.vertexCount != 2 || r.type == engine::kTypeText ||
                (flags_[r.firstVertex + 1] & engine::vertexflag::kPenDown) == 0) {
                s.others.push_back(g);
                continue;
            }
            const engine::Point3* p = positions_.data() + r.firstVertex;
            const double x0 = map_.x(p[0]), y0 = map_.y(p[0]);
            const double x1 = map_.x(p[1]), y1 = map_.y(p[1]);
            // As drawLine: both ends on the surface take the integer path; others are clipped.
            if (!(x0 >= 0.0 && x0 < w && y0 >= 0.0 && y0 < h && x1 >= 0.0 && x1 < w && y1 >= 0.0 &&
                  y1 < h)) {
                s.others.push_back(g);
                continue;
            }
            const TileScratch::Line line{
                static_cast<std::uint16_t>(x0), static_cast<std::uint16_t>(y0),
                static_cast<std::uint16_t>(x1), static_cast<std::uint16_t>(y1)};
            const auto t = static_cast<std::uint32_t>((line.y0 >> kTileShift) * tilesX +
                                                      (line.x0 >> kTileShift));
            s.line[n] = line;
            s.tile[n++] = t;
            ++s.start[t + 1u];
        }
        for (int t = 0; t < tiles; ++t) s.start[t + 1] += s.start[t];
        s.sorted.resize(n);
        for (std::size_t i = 0; i < n; ++i) s.sorted[s.start[s.tile[i]]++] = s.line[i];
        // Only the sorted lines are kept between redraws.
        s.tile = {};
        s.line = {};
    }

    void inside(std::span<const GridItem> items, double bx, double by, double s,
                std::vector<Index>& selected) {
        for (const GridItem& item : items) {
            if (item.home & GridItem::kSelected) {
                selected.push_back(item.graphic);
            } else if (item.home & GridItem::kPlainLine) {
                detail::bresenham(raster_, static_cast<int>(bx + item.x0 * s),
                                  static_cast<int>(by - item.y0 * s),
                                  static_cast<int>(bx + item.x1 * s),
                                  static_cast<int>(by - item.y1 * s), options_.foreground);
            } else {
                graphic(item.graphic, false);
            }
        }
    }

    void marks(const engine::GraphicRecord& r) {
        for (std::uint32_t i = 0; i < r.vertexCount; ++i) {
            const engine::Point3& p = positions_[r.firstVertex + i];
            drawMark(raster_, map_.x(p), map_.y(p), options_.vertexMark, options_.selection);
        }
    }

    void text(Index g, QRgb colour) {
        const engine::GraphicExtra* x = d_.extra(g);
        const engine::GraphicRecord& r = d_.record(g);
        if (x == nullptr || x->text.empty() || r.vertexCount == 0) return;
        const double pixels = x->textHeight * map_.scale;
        if (!(pixels >= 1.0) || pixels > 1e5) return;  // too small to read, or absurd
        const engine::Point3& at = positions_[r.firstVertex];
        const double px = map_.x(at), py = map_.y(at);
        if (!std::isfinite(px) || !std::isfinite(py)) return;
        QPainter& p = painter();
        QFont font = p.font();
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
        p.setFont(font);
        p.setPen(QColor::fromRgb(colour));
        p.save();
        p.translate(px, py);
        if (x->rotation != 0) p.rotate(-x->rotation * 180.0 / M_PI);
        p.drawText(QPointF(0, 0), QString::fromStdString(x->text));
        p.restore();
    }

    QPainter& painter() {
        if (!painter_) {
            painter_.emplace(&surface_);
            painter_->setRenderHint(QPainter::TextAntialiasing);
        }
        return *painter_;
    }

    const engine::Drawing& d_;
    QImage& surface_;
    Raster raster_;
    const RenderOptions& options_;
    PixelMap map_;
    engine::WindowMapping window_;
    std::span<const engine::Point3> positions_;
    std::span<const std::uint8_t> flags_;
    std::optional<QPainter> painter_;
};

}  // namespace

void renderView(const engine::Drawing& drawing, const engine::View& view, QImage& surface,
                const RenderOptions& options) {
    if (!view.redrawEnabled) return;
    Renderer r(drawing, view, surface, options);
    if (!r.usable()) return;
    if (options.clear) r.clear();
    // A large drawing is walked through its culling grid: only the cells the window shows, in
    // cell order, which also keeps the writes to the surface close together; one the window
    // shows whole needs no culling and no grid, only that order.
    const engine::Projection projection = view.projection();
    const engine::WindowMapping m =
        engine::WindowMapping::of(view.rect, surface.width(), surface.height());
    const ViewWindow visible{m.centreX - m.halfWidth / m.scale, m.centreY - m.halfHeight / m.scale,
                             m.centreX + m.halfWidth / m.scale, m.centreY + m.halfHeight / m.scale};
    const Walk walk = chooseWalk(drawing, projection, visible);
    if (walk.kind == Walk::InOrder) {
        r.all();
        return;
    }
    // Surfaces up to the tiles' 16-bit coordinates.
    if (walk.kind == Walk::ByTiles && surface.width() < 32768 && surface.height() < 32768) {
        r.allByTiles(tileScratch);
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
        [&](Index g) { r.graphic(g, false); });
    for (Index g : selected) r.graphic(g, false);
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
