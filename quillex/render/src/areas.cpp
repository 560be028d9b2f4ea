#include "areas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillex::render {

using engine::Point3;

bool filledCorners(const engine::Drawing& d, engine::Index g) {
    const engine::GraphicRecord& r = d.record(g);
    return r.vertexCount == 5 && r.type != engine::kTypeGraphic && r.type != engine::kTypeText &&
           !r.curved() && r.children == engine::kNone &&
           (d.typeName(g) == "SOLID" || d.typeName(g) == "TRACE");
}

bool hasWidths(const engine::Curve& curve) {
    return curve.kind == engine::CurveKind::Polyline &&
           std::any_of(curve.widths.begin(), curve.widths.end(), [](double w) { return w != 0; });
}

double widestWidth(const engine::Curve& curve) {
    double most = 0;
    for (const double w : curve.widths)
        if (std::isfinite(w)) most = std::max(most, std::abs(w));
    return most;
}

namespace {

// Turned anticlockwise about the normal (reversed where it was not).
void turnAnticlockwise(std::vector<Point3>& ring, Point3 normal) {
    Point3 twiceArea{0, 0, 0};
    for (std::size_t i = 0; i < ring.size(); ++i)
        twiceArea = twiceArea + engine::cross(ring[i], ring[(i + 1) % ring.size()]);
    if (engine::dot(twiceArea, normal) < 0) std::reverse(ring.begin(), ring.end());
}

// One side of a band: where it starts and ends, and which way its first and last chords run.
struct Side {
    Point3 start, startWay, end, endWay;
    static Side of(const std::vector<Point3>& points) {
        const std::size_t n = points.size();
        return {points[0], points[1] - points[0], points[n - 1], points[n - 1] - points[n - 2]};
    }
};
// One segment's band, its left side forward and its right side back, and its two sides, where
// the neighbouring bands' joins meet it.
struct Band {
    std::vector<Point3> ring;
    Side left, right;
};

Band band(Point3 a, Point3 b, double bulge, double w0, double w1, Point3 normal, double tolerance) {
    Band out;
    const Point3 chord = b - a;
    const double length = engine::length(chord);
    std::vector<Point3> left, right;
    if (bulge == 0 || !std::isfinite(bulge) || length == 0) {
        const Point3 n =
            length == 0 ? Point3{0, 0, 0} : engine::cross(normal, chord) * (1 / length);
        left = {a + n * (w0 / 2), b + n * (w1 / 2)};
        right = {a - n * (w0 / 2), b - n * (w1 / 2)};
    } else {
        // The arc's centre lies off the chord's midpoint by (length / 2) cot(angle / 2), to its
        // left for an anticlockwise arc of less than half a turn; tan(angle / 4) is the bulge.
        const double angle = 4 * std::atan(bulge);
        const Point3 across = engine::cross(normal, chord) * (1 / length);
        const Point3 centre =
            (a + b) * 0.5 + across * (length / 2 * (1 - bulge * bulge) / (2 * bulge));
        const Point3 u = a - centre;
        const double radius = engine::length(u);
        const double outer = radius + std::max(std::abs(w0), std::abs(w1)) / 2;
        const double step =
            tolerance < outer ? 2 * std::acos(1 - tolerance / outer) : std::numbers::pi / 2;
        const int steps = std::clamp(static_cast<int>(std::ceil(std::abs(angle) / step)), 1, 4096);
        const Point3 v = engine::cross(normal, u);
        // Left of the way along: towards the centre going anticlockwise, away from it clockwise.
        const double inward = angle > 0 ? -1 : 1;
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps, phi = angle * t;
            const Point3 radial = u * std::cos(phi) + v * std::sin(phi);
            const Point3 p = i == 0 ? a : i == steps ? b : centre + radial;
            const Point3 side = radial * (inward / radius) * ((w0 + (w1 - w0) * t) / 2);
            left.push_back(p + side);
            right.push_back(p - side);
        }
    }
    out.left = Side::of(left);
    out.right = Side::of(right);
    out.ring = std::move(left);
    out.ring.insert(out.ring.end(), right.rbegin(), right.rend());
    return out;
}

// The piece that fills the notch between a band's side ending at `from` and the next band's
// side starting at `to`, about the corner between them; none on the inside of the turn or where
// the two run on straight.
std::vector<Point3> join(Point3 corner, const Side& from, const Side& to, Point3 normal) {
    const Point3 u = from.endWay, v = to.startWay, gap = to.start - from.end;
    const double turn = engine::dot(engine::cross(u, v), normal);
    if (!(std::abs(turn) > 1e-12 * engine::length(u) * engine::length(v))) return {};
    // Where the two edges, carried on, cross: ahead of the one and behind the other outside
    // the turn.
    const double s = engine::dot(engine::cross(gap, v), normal) / turn;
    const double t = engine::dot(engine::cross(gap, u), normal) / turn;
    if (!(s > 0 && t < 0)) return {};
    const Point3 tip = from.end + u * s;
    const double a = engine::length(from.end - corner), b = engine::length(to.start - corner);
    // Bands of one width mitred; of two, cut across (a mitre would jut out past the narrower).
    std::vector<Point3> ring{corner, from.end};
    if (std::abs(a - b) <= 1e-9 * std::max(a, b) && engine::length(tip - corner) <= 4 * a)
        ring.push_back(tip);
    ring.push_back(to.start);
    turnAnticlockwise(ring, normal);
    return ring;
}

}  // namespace

std::vector<std::vector<Point3>> widthPieces(const engine::Curve& curve,
                                             std::span<const Point3> vertices, double tolerance) {
    std::vector<std::vector<Point3>> pieces;
    const std::size_t n = vertices.size();
    if (n < 2 || curve.widths.size() < 2 * n) return pieces;
    const std::size_t segments = curve.closed ? n : n - 1;
    auto wide = [&](std::size_t i) {
        return std::isfinite(curve.widths[2 * i]) && std::isfinite(curve.widths[2 * i + 1]) &&
               (curve.widths[2 * i] != 0 || curve.widths[2 * i + 1] != 0);
    };
    std::vector<Band> bands(segments);
    for (std::size_t i = 0; i < segments; ++i) {
        if (!wide(i)) continue;
        const double bulge = i < curve.bulges.size() ? curve.bulges[i] : 0;
        bands[i] = band(vertices[i], vertices[(i + 1) % n], bulge, curve.widths[2 * i],
                        curve.widths[2 * i + 1], curve.normal, tolerance);
        turnAnticlockwise(bands[i].ring, curve.normal);
        pieces.push_back(std::move(bands[i].ring));
    }
    // Where two bands meet, the notch outside the corner filled: mitred, or cut straight across
    // (see join).
    for (std::size_t i = curve.closed ? 0 : 1; i < segments; ++i) {
        const std::size_t before = (i + segments - 1) % segments;
        if (!wide(before) || !wide(i)) continue;
        for (const auto& [from, to] : {std::pair{bands[before].left, bands[i].left},
                                       std::pair{bands[before].right, bands[i].right}})
            if (auto ring = join(vertices[i], from, to, curve.normal); !ring.empty())
                pieces.push_back(std::move(ring));
    }
    return pieces;
}

}  // namespace quillex::render
