#include "quillex/render/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillex::render {

Raster Raster::of(QImage& image) {
    if (image.isNull()) return {};
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        return {};
    return Raster{reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
                  static_cast<int>(image.bytesPerLine() / 4)};
}

namespace {

// Liang-Barsky clip of the segment to [0, w) x [0, h); false when nothing is left.
bool clip(double& x0, double& y0, double& x1, double& y1, double w, double h) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0, w - x0, y0, h - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
    }
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    const double bx = x0 + t1 * dx, by = y0 + t1 * dy;
    x0 = ax;
    y0 = ay;
    x1 = bx;
    y1 = by;
    return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
}

inline int pixel(double v, int limit) {
    // Clipping leaves v in [0, limit]; the far edge itself belongs to the last pixel.
    return std::clamp(static_cast<int>(v), 0, limit - 1);
}

}  // namespace

namespace detail {

void drawClippedLine(const Raster& r, double x0, double y0, double x1, double y1, QRgb colour) {
    if (r.empty()) return;
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) return;
    if (!clip(x0, y0, x1, y1, r.width, r.height)) return;
    bresenham(r, pixel(x0, r.width), pixel(y0, r.height), pixel(x1, r.width), pixel(y1, r.height),
              colour);
}

}  // namespace detail

void drawMark(const Raster& r, double x, double y, int size, QRgb colour) {
    if (r.empty() || size <= 0 || !std::isfinite(x) || !std::isfinite(y)) return;
    const double half = size / 2.0;
    const double left = std::floor(x - half + 0.5);
    const double top = std::floor(y - half + 0.5);
    if (left >= r.width || top >= r.height || left + size <= 0 || top + size <= 0) return;
    const int x0 = std::max(0, static_cast<int>(left));
    const int y0 = std::max(0, static_cast<int>(top));
    const int x1 = std::min(r.width, static_cast<int>(left) + size);
    const int y1 = std::min(r.height, static_cast<int>(top) + size);
    for (int yy = y0; yy < y1; ++yy)
        std::fill(r.bits + static_cast<std::ptrdiff_t>(yy) * r.stride + x0,
                  r.bits + static_cast<std::ptrdiff_t>(yy) * r.stride + x1, colour);
}

void fill(const Raster& r, QRgb colour) {
    if (r.empty()) return;
    // One row pixel by pixel, the rest copied from it: memcpy moves whole vectors where a
    // 32-bit fill loop may store one pixel at a time.
    std::fill(r.bits, r.bits + r.width, colour);
    const std::size_t bytes = static_cast<std::size_t>(r.width) * sizeof(std::uint32_t);
    for (int y = 1; y < r.height; ++y)
        std::memcpy(r.bits + static_cast<std::ptrdiff_t>(y) * r.stride, r.bits, bytes);
}

}  // namespace quillex::render
