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

// The part of a segment on a w x h surface, ends moved onto it; false when nothing is left.
bool clippedEnds(double& x0, double& y0, double& x1, double& y1, int w, int h) {
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)))
        return false;
    return clip(x0, y0, x1, y1, w, h);
}

}  // namespace

namespace detail {

void drawClippedLine(const Raster& r, double x0, double y0, double x1, double y1, QRgb colour) {
    if (r.empty()) return;
    if (!clippedEnds(x0, y0, x1, y1, r.width, r.height)) return;
    bresenham(r, pixel(x0, r.width), pixel(y0, r.height), pixel(x1, r.width), pixel(y1, r.height),
              colour);
}

void bresenhamInRows(const Raster& r, int top, int x0, int y0, int x1, int y1, std::uint32_t c) {
    const int end = top + r.height;
    if (std::max(y0, y1) < top || std::min(y0, y1) >= end) return;
    if (std::min(y0, y1) >= top && std::max(y0, y1) < end) {
        bresenham(r, x0, y0 - top, x1, y1 - top, c);
        return;
    }
    // The line crosses an edge of the rows, so it is not horizontal: dy >= 1. As bresenham
    // steps, after k steps along the longer axis it has made m(k) steps along the other, where
    // err = half - k * minor + m(k) * major stays in [0, major); so the steps that fall in
    // the rows, and the state of the loop at the first of them, follow without walking there.
    const std::int64_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
    const bool xMajor = dx >= dy;
    const std::int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx, half = major / 2;
    auto minorSteps = [&](std::int64_t k) { return (k * minor - half + major - 1) / major; };
    // The first step after which `n` >= 1 steps along the other axis have been made (x-major).
    auto stepOfMinor = [&](std::int64_t n) {
        return (n * major + half - major + 1 + minor - 1) / minor;
    };
    // Steps along y from y0 to the first and the last row held.
    const std::int64_t first = std::max<std::int64_t>(0, sy > 0 ? top - y0 : y0 - (end - 1));
    const std::int64_t last = std::min<std::int64_t>(dy, sy > 0 ? end - 1 - y0 : y0 - top);
    const std::int64_t k0 = xMajor ? (first == 0 ? 0 : stepOfMinor(first)) : first;
    const std::int64_t k1 = xMajor ? std::min(major, stepOfMinor(last + 1) - 1) : last;
    if (k1 < k0) return;
    const std::int64_t m0 = minorSteps(k0);
    const std::int64_t x = x0 + sx * (xMajor ? k0 : m0), y = y0 + sy * (xMajor ? m0 : k0);
    std::uint32_t* p = r.bits + (y - top) * r.stride + x;
    const std::ptrdiff_t stepX = sx, stepY = static_cast<std::ptrdiff_t>(sy) * r.stride;
    const std::ptrdiff_t stepMajor = xMajor ? stepX : stepY, stepMinor = xMajor ? stepY : stepX;
    std::int64_t err = half - k0 * minor + m0 * major;
    for (std::int64_t k = k0; k <= k1; ++k) {
        *p = c;
        err -= minor;
        if (err < 0) {
            err += major;
            p += stepMinor;
        }
        p += stepMajor;
    }
}

}  // namespace detail

void drawLineInRows(const Raster& r, int top, int height, double x0, double y0, double x1,
                    double y1, QRgb colour) {
    if (r.empty()) return;
    // Lines wholly above or below the rows (which also rejects none that would show): the
    // picture's bottom edge itself belongs to its last row.
    const int end = top + r.height;
    if ((y0 < top && y1 < top) || (end < height && y0 >= end && y1 >= end)) return;
    const double w = r.width, h = height;
    if (!(x0 >= 0.0 && x0 < w && y0 >= 0.0 && y0 < h && x1 >= 0.0 && x1 < w && y1 >= 0.0 &&
          y1 < h)) {
        if (!clippedEnds(x0, y0, x1, y1, r.width, height)) return;
        detail::bresenhamInRows(r, top, pixel(x0, r.width), pixel(y0, height), pixel(x1, r.width),
                                pixel(y1, height), colour);
        return;
    }
    detail::bresenhamInRows(r, top, static_cast<int>(x0), static_cast<int>(y0),
                            static_cast<int>(x1), static_cast<int>(y1), colour);
}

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
