#pragma once

// The orthographic camera of a model-space view and the projection it gives: world points onto
// the view plane (x right, y up) plus depth along the viewing direction, measured from the
// plane through the target. Paper space uses the identity projection (view x, y = world x, y).

#include <optional>
#include <string>

#include "quillex/engine/geometry.h"

namespace quillex::engine {

struct Camera {
    Point3 eye{0, 0, 1};
    Point3 target{0, 0, 0};
    Point3 up{0, 1, 0};
    friend bool operator==(const Camera&, const Camera&) = default;
};

// Why a camera cannot look anywhere (coincident eye and target, up along the view, not
// finite), or nothing when it is sound.
std::optional<std::string> cameraProblem(const Camera& camera);

// An orthonormal frame: view = (dot(p - origin, right), dot(p - origin, up),
// dot(p - origin, direction)).
struct Projection {
    Point3 origin{0, 0, 0};
    Point3 right{1, 0, 0};
    Point3 up{0, 1, 0};
    Point3 direction{0, 0, -1};  // from the eye towards the target

    // The camera's frame; a camera with a problem yields the top frame.
    static Projection of(const Camera& camera);
    // Paper space: the plane z = 0 seen from above.
    static Projection paper() { return {}; }

    ViewPoint toView(Point3 p) const {
        const Point3 d = p - origin;
        return {dot(d, right), dot(d, up), dot(d, direction)};
    }
    Point3 toWorld(ViewPoint v) const {
        return origin + right * v.x + up * v.y + direction * v.depth;
    }
    // The view-plane box a world box covers (exact for boxes seen along an axis).
    ViewBox project(const Box3& box) const;
};

}  // namespace quillex::engine
