#pragma once

// Points, directions and boxes of the three coordinate systems: world (3D drawing units), view
// (the camera's projection plane, drawing units, plus depth) and window (pixels, y down).
// Distinct types so no step of window -> view -> world is skipped silently.

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillex::engine {

// A point or direction in world coordinates.
struct Point3 {
    double x = 0, y = 0, z = 0;
    friend bool operator==(const Point3&, const Point3&) = default;
};

inline Point3 operator+(Point3 a, Point3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Point3 operator-(Point3 a, Point3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Point3 operator*(Point3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline double dot(Point3 a, Point3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Point3 cross(Point3 a, Point3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Point3 a) {
    return std::sqrt(dot(a, a));
}
inline bool isFinite(Point3 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A point in view coordinates: x, y on the projection plane, depth along the viewing direction
// from the plane through the camera's target.
struct ViewPoint {
    double x = 0, y = 0, depth = 0;
    friend bool operator==(const ViewPoint&, const ViewPoint&) = default;
};

// A point in window pixels of the bound window, y downwards.
struct WindowPoint {
    double x = 0, y = 0;
    friend bool operator==(const WindowPoint&, const WindowPoint&) = default;
};

// An axis-aligned box in world coordinates; empty until a point is added.
struct Box3 {
    Point3 min{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
               std::numeric_limits<double>::infinity()};
    Point3 max{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
               -std::numeric_limits<double>::infinity()};

    bool empty() const { return !(min.x <= max.x); }
    void add(Point3 p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    void add(const Box3& b) {
        if (b.empty()) return;
        add(b.min);
        add(b.max);
    }
    // Halves first, so a box reaching past the largest double still has a finite centre.
    Point3 centre() const { return min * 0.5 + max * 0.5; }
    Point3 halfSize() const { return max * 0.5 - min * 0.5; }
};

// A rectangle on the view plane: the visible window of a view. `top` is the upper edge and
// y grows upwards, so the lower edge is top - height.
struct ViewRect {
    double left = 0, top = 10, width = 10, height = 10;
    double centreX() const { return left + width / 2; }
    double centreY() const { return top - height / 2; }
    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// A 2D box on the view plane, for extents seen through a camera.
struct ViewBox {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    bool empty() const { return !(minX <= maxX); }
    void add(double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
};

}  // namespace quillex::engine
