// HATCH, WIPEOUT and IMAGE: a fill graphic's entity.

#include <cmath>
#include <numbers>

#include "quillex/engine/fill.h"
#include "writer.h"
#include "xdata.h"

namespace quillex::file::dxf {

namespace {
// Object coordinates of a point in the plane of this normal (the arbitrary axis rule).
struct Plane {
    // n is made unit length so that a dot product with it is a true distance along the normal, the
    // elevation. A normal of (0, 0, 1) gives x = (1, 0, 0) and y = (0, 1, 0), so points come out
    // unchanged.
    explicit Plane(engine::Point3 normal) : n(engine::unit(normal)) {
        engine::planeAxes(normal, x, y);
    }
    // Nothing is translated, so this serves for directions such as tangents as well as for points.
    engine::Point3 operator()(engine::Point3 p) const {
        return {engine::dot(p, x), engine::dot(p, y), engine::dot(p, n)};
    }
    engine::Point3 x, y, n;
};
}  // namespace

// A coordinate pair without its z: y goes ten codes above x, so c = 11 writes groups 11 and 21.
void Writer::point2(std::string& out, int c, engine::Point3 p) {
    real(out, c, p.x);
    real(out, c + 10, p.y);
}

// The graphic must be a fill, as its fill is dereferenced untested. The vertices of all paths lie
// in one run, path after path and edge after edge, and each edge takes its own count of them.
void Writer::fillEntity(std::string& out, Index g, Common& c) {
    const engine::Fill& f = *d_.curve(g)->fill.fill;
    const auto v = d_.vertices(g);
    if (f.kind != engine::FillKind::Hatch) {
        pictureEntity(out, f, v, c);
        return;
    }
    using engine::CurveKind;
    const Plane ocs(f.normal);
    start(out, "HATCH", c, "AcDbHatch");
    // Boundary points are written without z, so the height of the whole hatch along its normal is
    // given here, taken from the first vertex alone.
    point(out, 10, {0, 0, v.empty() ? 0 : ocs(v[0]).z});
    point(out, 210, f.normal);
    text(out, 2, f.pattern);
    integer(out, 70, f.solid ? 1 : 0);
    integer(out, 71, 0);
    integer(out, 91, static_cast<std::int64_t>(f.paths.size()));
    std::size_t at = 0;
    for (const engine::FillPath& path : f.paths) {
        // Only a path that is a single closed polyline can take the polyline form; an open one, or
        // one among other edges, is written as edges.
        const bool polyline = path.edges.size() == 1 &&
                              path.edges[0].curve.kind == CurveKind::Polyline &&
                              path.edges[0].curve.closed;
        // Bit 2 must agree with the form written below, whatever the stored flags say: flags of 1
        // go out as 3 for a polyline, and flags of 3 as 1 for edges.
        integer(out, 92, polyline ? path.flags | 2 : path.flags & ~2u);
        if (polyline) {
            const engine::Curve& k = path.edges[0].curve;
            bool bulged = false;
            for (double b : k.bulges) bulged = bulged || b != 0;
            integer(out, 72, bulged ? 1 : 0);
            integer(out, 73, 1);
            const std::uint32_t n = path.edges[0].vertices;
            integer(out, 93, n);
            for (std::uint32_t i = 0; i < n; ++i) {
                point2(out, 10, ocs(v[at + i]));
                // Bulges may be fewer than the vertices; the missing ones are straight. Group 72
                // above has announced whether these are present.
                if (bulged) real(out, 42, i < k.bulges.size() ? k.bulges[i] : 0);
            }
            at += n;
        } else {
            // The count comes before the edges in the file but is known only once they are made,
            // so they are gathered apart.
            std::string edges;
            std::int64_t count = 0;
            for (const engine::FillEdge& e : path.edges) {
                count += hatchEdge(edges, e, v.subspan(at, e.vertices), f.normal);
                // Advances by the vertices the edge owns, not by the DXF edges it made, which may
                // differ.
                at += e.vertices;
            }
            integer(out, 93, count);
            out += edges;
        }
        integer(out, 97, 0);
    }
    integer(out, 75, f.islandStyle);
    integer(out, 76, f.patternType);
    if (!f.solid) {
        real(out, 52, degrees(f.patternAngle));
        real(out, 41, f.patternScale);
        integer(out, 77, f.patternDouble ? 1 : 0);
        integer(out, 78, static_cast<std::int64_t>(f.lines.size()));
        for (const engine::PatternLine& l : f.lines) {
            real(out, 53, degrees(l.angle));
            // Base and offset go out as they are held, without passing through the plane's axes.
            real(out, 43, l.base.x);
            real(out, 44, l.base.y);
            real(out, 45, l.offset.x);
            real(out, 46, l.offset.y);
            integer(out, 79, static_cast<std::int64_t>(l.dashes.size()));
            for (double d : l.dashes) real(out, 49, d);
        }
    }
    integer(out, 98, 0);
    extended(out, c.items);
}

// One edge of a boundary given as edges; returns how many DXF edges it made (a polyline among
// other edges goes as its segments).
std::int64_t Writer::hatchEdge(std::string& out, const engine::FillEdge& e,
                               std::span<const engine::Point3> v, engine::Point3 normal) {
    using engine::CurveKind;
    const Plane ocs(normal);
    const engine::Curve& k = e.curve;
    // Anticlockwise angles; a clockwise edge gives them as 360 less its end and start.
    auto angles = [&](double start, double end) {
        // The end is kept above the start, so equal angles mean a full turn. From 350 to 10
        // degrees gives 350 and 370 anticlockwise, or -10 and 10 less than 360, that is 350, when
        // clockwise.
        double a = degrees(start), b = degrees(end);
        if (b <= a) b += 360;
        real(out, 50, e.clockwise ? 360 - b : a);
        real(out, 51, e.clockwise ? 360 - a : b);
        integer(out, 73, e.clockwise ? 0 : 1);
    };
    switch (k.kind) {
        case CurveKind::Circle:
        case CurveKind::Arc:
            integer(out, 72, 2);
            // The centre is the edge's only vertex used, so there must be at least one.
            point2(out, 10, ocs(v[0]));
            real(out, 40, k.radius);
            if (k.kind == CurveKind::Circle)
                angles(0, 2 * std::numbers::pi);
            else
                angles(k.start, k.end);
            return 1;
        case CurveKind::Ellipse:
            integer(out, 72, 3);
            point2(out, 10, ocs(v[0]));
            point2(out, 11, {engine::dot(k.major, ocs.x), engine::dot(k.major, ocs.y), 0});
            real(out, 40, k.ratio);
            angles(k.start, k.end);
            return 1;
        case CurveKind::Spline: {
            integer(out, 72, 4);
            // Without knots the vertices are fit points, written as a cubic with no control
            // points; with knots they are the control points, and the fit points come from the
            // curve. Weights, where given, must then match the vertices one for one.
            const bool fitOnly = k.knots.empty();
            integer(out, 94, fitOnly ? 3 : k.degree);
            integer(out, 73, k.weights.empty() ? 0 : 1);
            integer(out, 74, k.closed ? 1 : 0);
            integer(out, 95, static_cast<std::int64_t>(k.knots.size()));
            integer(out, 96, fitOnly ? 0 : static_cast<std::int64_t>(v.size()));
            for (double knot : k.knots) real(out, 40, knot);
            if (!fitOnly)
                for (std::size_t i = 0; i < v.size(); ++i) {
                    point2(out, 10, ocs(v[i]));
                    if (!k.weights.empty()) real(out, 42, k.weights[i]);
                }
            const auto fit = fitOnly ? v : std::span(k.fit);
            integer(out, 97, static_cast<std::int64_t>(fit.size()));
            for (const engine::Point3& p : fit) point2(out, 11, ocs(p));
            // A zero tangent stands for none, and its group is left out.
            if (!(k.startTangent == engine::Point3{})) point2(out, 12, ocs(k.startTangent));
            if (!(k.endTangent == engine::Point3{})) point2(out, 13, ocs(k.endTangent));
            return 1;
        }
        case CurveKind::Polyline:
        case CurveKind::Fill:
            break;
    }
    std::vector<engine::Point3> points;
    // The tolerance follows the curve's size: 0.001 for a size of 1000.
    engine::tessellate(k, v, 1e-6 * engine::curveSize(k, v), points);
    for (std::size_t i = 1; i < points.size(); ++i) {
        integer(out, 72, 1);
        point2(out, 10, ocs(points[i - 1]));
        point2(out, 11, ocs(points[i]));
    }
    // Each pair of neighbouring points made one line, so 4 points count as 3 edges; fewer than two
    // points make none.
    return points.size() > 1 ? static_cast<std::int64_t>(points.size() - 1) : 0;
}

// A WIPEOUT or IMAGE: its frame as a clipping boundary in pixels from its top left corner. The
// picture's file goes with our extended data.
void Writer::pictureEntity(std::string& out, const engine::Fill& f,
                           std::span<const engine::Point3> v, Common& c) {
    const bool wipeout = f.kind == engine::FillKind::Wipeout;
    // R12 has no objects: its images name their file in our extended data.
    if (r12_ && !wipeout && !f.file.empty()) {
        // Must be added before extended() writes the items at the end; the name goes first, then
        // its value.
        text(c.items, 1000, xdata::kImageFile);
        text(c.items, 1000, f.file);
    }
    start(out, wipeout ? "WIPEOUT" : "IMAGE", c, "AcDbRasterImage");
    integer(out, 90, 0);
    point(out, 10, f.origin);
    point(out, 11, f.u);
    point(out, 12, f.v);
    point2(out, 13, {f.pixelsWide, f.pixelsHigh, 0});
    if (!r12_ && !wipeout) {
        // Its file, in an IMAGEDEF of the objects.
        if (imageDictionary_ == 0) imageDictionary_ = next();
        const Handle def = next();
        imageDefs_.push_back({def, f.file, f.pixelsWide, f.pixelsHigh});
        hex(out, 340, def);
    }
    integer(out, 70, 7);
    integer(out, 280, 1);
    integer(out, 281, 50);
    integer(out, 282, 50);
    integer(out, 283, 0);
    integer(out, 71, 2);
    // One more than the vertices, because the first is repeated to close the boundary: 4 corners
    // count as 5.
    integer(out, 91, static_cast<std::int64_t>(v.size() + 1));
    // Half a pixel in from the lower left along u and down along v, so that whole numbers fall on
    // pixel centres. With unit u and v, origin 0 and a picture 4 by 3, the top left (0, 3) becomes
    // (-0.5, -0.5) and the lower right (4, 0) becomes (3.5, 2.5).
    const engine::Point3 corner = f.origin + f.u * 0.5 - f.v * 0.5;
    const double uu = engine::dot(f.u, f.u), uv = engine::dot(f.u, f.v), vv = engine::dot(f.v, f.v);
    const double det = uu * vv - uv * uv;
    auto pixel = [&](engine::Point3 p) {
        const engine::Point3 d = p - corner;
        const double a = engine::dot(d, f.u), b = engine::dot(d, f.v);
        // Solves d = px * u + qy * v from its dot products with u and v, so the two need not be
        // perpendicular. Parallel or zero vectors have no solution, and both come out 0.
        const double px = det != 0 ? (a * vv - b * uv) / det : 0;
        const double qy = det != 0 ? (b * uu - a * uv) / det : 0;
        // v runs up the picture while clipping rows count down from the top, hence the flip.
        return engine::Point3{px, f.pixelsHigh - qy, 0};
    };
    for (const engine::Point3& p : v) point2(out, 14, pixel(p));
    if (!v.empty()) point2(out, 14, pixel(v[0]));
    extended(out, c.items);
}

}  // namespace quillex::file::dxf
