#pragma once

#include <cstdint>

#include <QImage>
#include <QRgb>

namespace quillex::render {

// A 32-bit surface's pixels as the line rasterizer writes them.
struct Raster {
    std::uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // in pixels

    // A view of a Format_RGB32 or ARGB32 image; empty for other formats.
    static Raster of(QImage& image);
    bool empty() const noexcept { return bits == nullptr || width <= 0 || height <= 0; }
};

namespace detail {
// Integer Bresenham between two pixels that both lie inside the raster.
inline void bresenham(const Raster& r, int x0, int y0, int x1, int y1, std::uint32_t c) {
    int dx = x1 - x0;
    int dy = y1 - y0;
    std::ptrdiff_t sx = 1;
    std::ptrdiff_t sy = r.stride;
    if (dx < 0) {
        dx = -dx;
        sx = -1;
    }
    if (dy < 0) {
        dy = -dy;
        sy = -sy;
    }
    std::uint32_t* p = r.bits + static_cast<std::ptrdiff_t>(y0) * r.stride + x0;
    // Step along the longer axis; `err` says when to take a step along the other.
    const int major = dx >= dy ? dx : dy;
    const int minor = dx >= dy ? dy : dx;
    const std::ptrdiff_t stepMajor = dx >= dy ? sx : sy;
    const std::ptrdiff_t stepMinor = dx >= dy ? sy : sx;
    int err = major / 2;
    // Without branches in the loop: the minor steps of short lines follow no pattern a
    // predictor could learn.
    for (int i = 0; i <= major; ++i) {
        *p = c;
        err -= minor;
        const int behind = err >> 31;  // all ones once err < 0
        err += major & behind;
        p += stepMajor + (stepMinor & behind);
    }
}

// The clipping path of drawLine, for lines that do not lie inside the raster.
void drawClippedLine(const Raster& raster, double x0, double y0, double x1, double y1, QRgb colour);

// What bresenham draws between two pixels of a picture, only the pixels in the rows of it that
// the raster holds: rows [top, top + raster.height).
void bresenhamInRows(const Raster& raster, int top, int x0, int y0, int x1, int y1,
                     std::uint32_t c);
}  // namespace detail

// Draws a 1-pixel line between two pixel-space points (a point (x, y) lights pixel
// (floor x, floor y)), clipped to the raster. Endpoints far outside the raster and non-finite
// coordinates are handled safely.
inline void drawLine(const Raster& r, double x0, double y0, double x1, double y1, QRgb colour) {
    const double w = r.width;
    const double h = r.height;
    // The common case: both ends on the surface (this also rejects NaN).
    if (x0 >= 0.0 && x0 < w && y0 >= 0.0 && y0 < h && x1 >= 0.0 && x1 < w && y1 >= 0.0 && y1 < h) {
        detail::bresenham(r, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                          static_cast<int>(y1), colour);
        return;
    }
    detail::drawClippedLine(r, x0, y0, x1, y1, colour);
}

// What drawLine draws on a picture `height` rows tall, only the pixels in the rows of it that
// the raster holds: rows [top, top + raster.height). Drawn band by band, a picture too large
// to hold whole comes out as drawn whole.
void drawLineInRows(const Raster& raster, int top, int height, double x0, double y0, double x1,
                    double y1, QRgb colour);

// Fills an axis-aligned square of side `size` centred on the point, clipped.
void drawMark(const Raster& raster, double x, double y, int size, QRgb colour);

// Fills the whole raster.
void fill(const Raster& raster, QRgb colour);

}  // namespace quillex::render
