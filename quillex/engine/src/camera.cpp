/*
 * Checks a camera, turns it into three perpendicular unit axes around the target, and projects
 * boxes onto them. Projection::of divides by lengths, so it asks cameraProblem first and returns a
 * default projection for a camera that fails.
 */
#include "quillex/engine/camera.h"

namespace quillex::engine {

std::optional<std::string> cameraProblem(const Camera& camera) {
    if (!isFinite(camera.eye) || !isFinite(camera.target) || !isFinite(camera.up))
        return "the camera's points must be finite numbers";
    const Point3 dir = camera.target - camera.eye;
    const double len = length(dir);
    if (!(len > 0)) return "the eye and the target are the same point";
    const double upLen = length(camera.up);
    if (!(upLen > 0)) return "the up direction is zero";
    // With both vectors at unit length this is the sine of the angle between them, whatever the
    // distances.
    if (!(length(cross(dir * (1 / len), camera.up * (1 / upLen))) > 1e-9))
        return "the up direction is parallel to the viewing direction";
    return std::nullopt;
}

Projection Projection::of(const Camera& camera) {
    if (cameraProblem(camera)) return Projection{};
    Projection p;
    p.origin = camera.target;
    const Point3 dir = camera.target - camera.eye;
    p.direction = dir * (1 / length(dir));
    const Point3 r = cross(p.direction, camera.up);
    p.right = r * (1 / length(r));
    p.up = cross(p.right, p.direction);
    return p;
}

ViewBox Projection::project(const Box3& box) const {
    ViewBox out;
    if (box.empty()) return out;
    const Point3 c = box.centre() - origin;
    const Point3 h = box.halfSize();
    const double cx = dot(c, right), cy = dot(c, up);
    // Each half size counts by the axis's share of it: right (0.6, 0.8, 0) and half sizes (10, 5,
    // 0) give 6 + 4 = 10.
    const double hx = std::abs(right.x) * h.x + std::abs(right.y) * h.y + std::abs(right.z) * h.z;
    const double hy = std::abs(up.x) * h.x + std::abs(up.y) * h.y + std::abs(up.z) * h.z;
    out.add(cx - hx, cy - hy);
    out.add(cx + hx, cy + hy);
    return out;
}

}  // namespace quillex::engine
