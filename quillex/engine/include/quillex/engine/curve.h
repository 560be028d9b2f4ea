#pragma once

// Curves kept as curves: what a graphic flagged graphicflag::kCurve draws instead of straight
// segments between its vertices. The graphic's vertices hold the curve's defining points (a
// circle's, arc's or ellipse's centre; a spline's control points, or its fit points when it has
// no control points; a polyline's vertices) and the curve its other values. Drawing and picking
// evaluate the curve to chords within a tolerance they choose (a fraction of a pixel); nothing
// flattened is kept.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "quillex/engine/geometry.h"

namespace quillex::engine {

enum class CurveKind : std::uint8_t {
    Circle,    // centre, radius, normal
    Arc,       // centre, radius, normal, start and end angle
    Ellipse,   // centre, major axis, ratio, normal, start and end parameter
    Spline,    // NURBS: degree, knots, weights; control points (or fit points) as vertices
    Polyline,  // vertices with bulges and widths
    Fill       // a hatch, wipeout or image (fill.h): its boundary edges' points as vertices
};

struct Fill;
// A fill's values, shared by copies of its graphic (a fill is replaced whole, never changed in
// place); equal when the values are.
struct FillRef {
    std::shared_ptr<const Fill> fill;
    friend bool operator==(const FillRef& a, const FillRef& b);
};

struct Curve {
    CurveKind kind = CurveKind::Circle;
    bool closed = false;            // spline, polyline: the last vertex joins the first
    std::uint8_t degree = 3;        // spline
    std::uint16_t splineFlags = 0;  // spline: DXF's (periodic, ...); polyline: kPolylineEntity
    Point3 normal{0, 0, 1};         // of the curve's plane, a unit vector
    Point3 major;                   // ellipse: from the centre to the end of its major axis
    double radius = 0;              // circle, arc
    double ratio = 1;               // ellipse: minor axis / major axis
    // Arc: angles (radians) about the normal from the plane's x axis (the arbitrary axis
    // rule: planeAxes); ellipse: parameters from the major axis. Anticlockwise seen from
    // the normal's side; end below start wraps round.
    double start = 0, end = 0;
    std::vector<double> knots, weights;  // spline (weights empty: all 1)
    std::vector<Point3> fit;             // spline fit points, kept as the file gave them
    Point3 startTangent, endTangent;     // spline: 0 when not given
    // Polyline: the bulge of the segment from each vertex to the next (tan of a quarter of
    // its included angle, positive anticlockwise about the normal); empty or one per vertex.
    std::vector<double> bulges;
    // Polyline: start and end width of each segment, two per vertex; empty when none.
    std::vector<double> widths;
    FillRef fill;  // Fill

    friend bool operator==(const Curve&, const Curve&) = default;
};

// A polyline's flag: it came as a 2D POLYLINE from a file that could have had a LWPOLYLINE, and
// is written back as one.
inline constexpr std::uint16_t kPolylineEntity = 1;

// The x and y axes of the plane with this normal by the arbitrary axis rule (DXF's object
// coordinates): for (0, 0, 1) they are the world's x and y.
void planeAxes(Point3 normal, Point3& x, Point3& y);
// The unit vector along v; (0, 0, 1) for a zero vector.
Point3 unit(Point3 v);

// Appends points along the curve from its start to its end (both included), each chord within
// `tolerance` (world units) of the curve, at most `most` points. A curve whose values do not
// make one (a spline whose knots do not fit) gives its vertices as they are.
void tessellate(const Curve& curve, std::span<const Point3> vertices, double tolerance,
                std::vector<Point3>& out, std::size_t most = 1 << 16);
// The curve's box: exact for circles, arcs, ellipses and bulged segments; a spline's is its
// control points' (which hold it).
Box3 curveBox(const Curve& curve, std::span<const Point3> vertices);
// A box that holds the curve, found without trigonometry: larger than curveBox for arcs and
// tilted conics, for passing over curves quickly.
Box3 curveReach(const Curve& curve, std::span<const Point3> vertices);
// The curve's size: the diagonal of its box.
double curveSize(const Curve& curve, std::span<const Point3> vertices);

// A spline's NURBS is usable: degree 1-15, knots that fit the control points, ascending, and
// weights none or one per control point.
bool splineUsable(const Curve& curve, std::size_t controlPoints);
// The point of a usable spline at parameter u (de Boor).
Point3 splineAt(const Curve& curve, std::span<const Point3> control, double u);

}  // namespace quillex::engine
