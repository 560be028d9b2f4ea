/*
 * Pulls a pointer position onto an axis through its base, a ray at a multiple of an angle, or a
 * grid crossing. The functions keep no state; polarPoint takes its angle from degreesOf and then
 * rounds it to a step.
 */
#include "tracking.h"

#include <cmath>
#include <numbers>

namespace quillex::app {

namespace {
constexpr double kRadiansPerDegree = std::numbers::pi / 180;
}  // namespace

ViewXY orthoPoint(ViewXY from, ViewXY to) {
    // A tie goes to the horizontal.
    if (std::abs(to.x - from.x) >= std::abs(to.y - from.y)) return {to.x, from.y};
    return {from.x, to.y};
}

double degreesOf(ViewXY from, ViewXY to) {
    const double d = std::atan2(to.y - from.y, to.x - from.x) / kRadiansPerDegree;
    return d < 0 ? d + 360 : d;
}

std::optional<PolarPoint> polarPoint(ViewXY from, ViewXY to, double incrementDegrees,
                                     double tolerance) {
    if (!(incrementDegrees > 0)) return std::nullopt;
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double distance = std::hypot(dx, dy);
    if (!(distance > 0)) return std::nullopt;
    double degrees = std::round(degreesOf(from, to) / incrementDegrees) * incrementDegrees;
    // In steps of 45 a pointer at 350 degrees rounds to 8 steps, 360, which is the ray at 0.
    if (degrees >= 360) degrees -= 360;
    // Exact along the axes: cos 90 degrees is not quite 0 in doubles.
    const double r = degrees * kRadiansPerDegree;
    const bool axis = std::fmod(degrees, 90) == 0;
    const double ux = axis ? (degrees == 0 ? 1 : degrees == 180 ? -1 : 0) : std::cos(r);
    const double uy = axis ? (degrees == 90 ? 1 : degrees == 270 ? -1 : 0) : std::sin(r);
    const double along = dx * ux + dy * uy;
    // The dot product measures along the ray, the cross product the distance across it. In steps
    // of 180 a pointer straight above the base has along 0 and is refused.
    if (along <= 0 || std::abs(dy * ux - dx * uy) > tolerance) return std::nullopt;
    const ViewXY at = axis ? ViewXY{ux == 0 ? from.x : from.x + along * ux,
                                    uy == 0 ? from.y : from.y + along * uy}
                           : ViewXY{from.x + along * ux, from.y + along * uy};
    return PolarPoint{at, degrees};
}

ViewXY gridPoint(ViewXY p, double spacing) {
    if (!(spacing > 0)) return p;
    return {std::round(p.x / spacing) * spacing, std::round(p.y / spacing) * spacing};
}

}  // namespace quillex::app
