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

// Draws a 1-pixel line between two pixel-space points (pixel centres at integer + 0.5 are
// not assumed: a point (x, y) lights pixel (floor x, floor y)), clipped to the raster.
// Endpoints far outside the raster and non-finite coordinates are handled safely.
void drawLine(const Raster& raster, double x0, double y0, double x1, double y1, QRgb colour);

// Fills an axis-aligned square of side `size` centred on the point, clipped.
void drawMark(const Raster& raster, double x, double y, int size, QRgb colour);

// Fills the whole raster.
void fill(const Raster& raster, QRgb colour);

}  // namespace quillex::render
