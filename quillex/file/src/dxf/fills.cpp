/*
 * Turns the ordered pairs of a HATCH, WIPEOUT or IMAGE into paths of curve edges and one flat list
 * of vertices. readFill clears the result, lets readHatch or readPicture fill it, then refuses it
 * when a coordinate or measure it tests is not finite. A Cursor walks the pairs once, forward, and
 * a typed read consumes a pair only when its code is next, so the calls must follow the order of
 * the groups. For a hatch, Edges maps each boundary piece to world coordinates and appends it. An
 * edge stores just its count of vertices, so the vertices must be appended in the order of the
 * edges.
 */
#include "fills.h"

#include "text.h"
#include "xdata.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace quillex::file::dxf {

namespace {

using engine::Curve;
using engine::CurveKind;
using engine::FillEdge;
using engine::FillPath;

constexpr double kDegree = std::numbers::pi / 180;

// The pairs in order; a value that is not a number reads as NaN, which refuses the fill.
class Cursor {
  public:
    explicit Cursor(const std::vector<XItem>& pairs) : p_(pairs) {}
    bool done() const { return i_ >= p_.size(); }
    int code() const { return done() ? -1 : p_[i_].code; }
    int codeAfter() const { return i_ + 1 < p_.size() ? p_[i_ + 1].code : -1; }
    void skip() { ++i_; }
    bool at(int code) const { return code == this->code(); }
    // The fallback stands for a missing group only: a malformed value is consumed and comes back
    // as NaN.
    double real(int code, double fallback = 0) {
        if (!at(code)) return fallback;
        return number(p_[i_++].value);
    }
    // Unlike real, this turns a malformed or huge value into the fallback, so a bad count reads as
    // 0 and its loop does nothing. A fraction is cut: 2.7 gives 2.
    long integer(int code, long fallback = 0) {
        const double v = real(code, static_cast<double>(fallback));
        return std::isfinite(v) && std::abs(v) < 1e15 ? static_cast<long>(v) : fallback;
    }
    std::string text(int code) { return at(code) ? p_[i_++].value : std::string(); }
    // x, y of the codes `code` and `code + 10`; false when the x code is not next.
    bool xy(int code, double elevation, Point3& out) {
        if (!at(code)) return false;
        out.x = real(code);
        out.y = real(code + 10);
        out.z = elevation;
        return true;
    }

  private:
    static double number(std::string_view s) {
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        double v = 0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        // The whole text must be a number: "1.5x" parses to 1.5 but stops before the x, and gives
        // NaN.
        return r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : NAN;
    }
    const std::vector<XItem>& p_;
    std::size_t i_ = 0;
};

bool finite(Point3 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Builds the edges of a fill in world coordinates from object coordinates.
class Edges {
  public:
    Edges(const Xform& map, Point3 normal, ReadFill& out) : map_(map), normal_(normal), out_(out) {}

    void line(Point3 a, Point3 b) {
        Curve k;
        k.kind = CurveKind::Polyline;
        k.normal = normal_;
        add(std::move(k), {map_.apply(a), map_.apply(b)}, false);
    }
    // Angles and parameters anticlockwise, in radians.
    void conic(Point3 c, Point3 u, Point3 v, double t0, double t1, bool round, bool clockwise) {
        // A whole turn in either direction, within 1e-9 radians: 0 to 360 degrees, once converted,
        // is full.
        const bool full = std::abs(std::abs(t1 - t0) - 2 * std::numbers::pi) < 1e-9;
        // A plain map is not applied: centre and axes go in as the file gives them.
        if (map_.plain) {
            Curve k;
            k.normal = normal_;
            if (round) {
                k.kind = full ? CurveKind::Circle : CurveKind::Arc;
                k.radius = engine::length(u);
            } else {
                k.kind = CurveKind::Ellipse;
                k.major = u;
                k.ratio = engine::length(u) > 0 ? engine::length(v) / engine::length(u) : 1;
            }
            // A full circle has no ends to keep, so both become 0; a full ellipse keeps its
            // parameters.
            k.start = full && round ? 0 : t0;
            k.end = full && round ? 0 : t1;
            add(std::move(k), {c}, clockwise);
            return;
        }
        PlacedConic placed = placeConic(map_, c, u, v, t0, t1, full, round);
        add(std::move(placed.curve), {placed.centre}, clockwise);
    }
    void polyline(std::vector<Point3> points, std::vector<double> bulges) {
        Curve k;
        k.kind = CurveKind::Polyline;
        k.closed = true;
        k.normal = normal_;
        double scale = 1;
        bool bulged = false;
        for (double b : bulges) bulged = bulged || b != 0;
        if (bulged && !keepsShapes(map_, scale)) {
            // Squeezed, its arcs are arcs no longer: chords.
            k.bulges = std::move(bulges);
            std::vector<Point3> chords;
            // Chords are cut before the points are mapped, while the bulges still describe true
            // arcs, with a tolerance of 1e-4 of the curve's size. The bulges must be set for this
            // call and cleared after it, since they belong to the old points and not to the
            // chords.
            engine::tessellate(k, points, 1e-4 * engine::curveSize(k, points), chords);
            k.bulges.clear();
            points = std::move(chords);
            if (points.size() > 1 && points.back() == points.front()) points.pop_back();
        } else if (bulged) {
            k.bulges = std::move(bulges);
        }
        for (Point3& p : points) p = map_.apply(p);
        add(std::move(k), std::move(points), false);
    }
    void spline(Curve k, std::vector<Point3> control) {
        k.normal = normal_;
        for (Point3& p : control) p = map_.apply(p);
        for (Point3& p : k.fit) p = map_.apply(p);
        k.startTangent = map_.vector(k.startTangent);
        k.endTangent = map_.vector(k.endTangent);
        // Fit points take over when there are no control points, or when splineUsable refuses
        // these and fit points exist. Knots and weights belong to the control points, so they are
        // cleared with them.
        if (control.empty() || (!engine::splineUsable(k, control.size()) && !k.fit.empty())) {
            control = std::move(k.fit);
            k.fit.clear();
            k.knots.clear();
            k.weights.clear();
        }
        // The edge is dropped but its path stays; a fill left with no vertices at all is refused
        // by readFill.
        if (control.size() < 2) return;
        add(std::move(k), std::move(control), false);
    }

    void startPath(std::uint32_t flags) { out_.fill.paths.push_back({.flags = flags}); }

  private:
    void add(Curve k, std::vector<Point3> points, bool clockwise) {
        if (out_.fill.paths.empty()) startPath(1);
        out_.fill.paths.back().edges.push_back(
            {.curve = std::move(k),
             .vertices = static_cast<std::uint32_t>(points.size()),
             .clockwise = clockwise});
        // The vertices of all edges run on in one list: a line followed by an arc takes 0 and 1,
        // then 2. Inserting out of step with the edges would shift the curves after it.
        out_.vertices.insert(out_.vertices.end(), points.begin(), points.end());
    }

    const Xform& map_;
    Point3 normal_;
    ReadFill& out_;
};

// 50 and 51 of an arc or ellipse edge, anticlockwise: a clockwise one gives them as 360 less
// its end and start.
void edgeAngles(Cursor& c, bool& clockwise, double& t0, double& t1) {
    // Read in the order of the groups: 50, 51, then 73. With neither angle present the edge is a
    // full turn, 0 to 360.
    const double start = c.real(50), end = c.real(51, 360);
    clockwise = c.integer(73, 1) == 0;
    // A clockwise edge from 270 to 360 becomes 0 to 90: the ends swap as they are mirrored, so t0
    // stays below t1 whenever the start is below the end.
    t0 = (clockwise ? 360 - end : start) * kDegree;
    t1 = (clockwise ? 360 - start : end) * kDegree;
}

void splineEdge(Cursor& c, double elevation, Edges& edges) {
    Curve k;
    k.kind = CurveKind::Spline;
    // Clamped before the cast, which would wrap: 259 would turn into 3.
    k.degree = static_cast<std::uint8_t>(std::clamp<long>(c.integer(94, 3), 0, 255));
    const bool rational = c.integer(73) != 0;
    const bool periodic = c.integer(74) != 0;
    k.closed = periodic;
    k.splineFlags = static_cast<std::uint16_t>((periodic ? 2 : 0) | (rational ? 4 : 0));
    const long knots = c.integer(95), controls = c.integer(96);
    // The loop ends at the count or at the first other group, so a count larger than the data
    // costs nothing.
    for (long i = 0; i < knots && c.at(40); ++i) k.knots.push_back(c.real(40));
    std::vector<Point3> control;
    for (long i = 0; i < controls; ++i) {
        Point3 p;
        if (!c.xy(10, elevation, p)) break;
        control.push_back(p);
        if (c.at(42)) k.weights.push_back(c.real(42));
    }
    // Fit data (R2010 on): a count, which a spline without it leaves to the path's count of
    // source objects; told apart by what follows.
    if (c.at(97) && (c.codeAfter() == 11 || c.codeAfter() == 12)) {
        const long fits = c.integer(97);
        for (long i = 0; i < fits; ++i) {
            Point3 p;
            if (!c.xy(11, elevation, p)) break;
            k.fit.push_back(p);
        }
        if (c.at(12)) c.xy(12, 0, k.startTangent);
        if (c.at(13)) c.xy(13, 0, k.endTangent);
    }
    edges.spline(std::move(k), std::move(control));
}

void hatchPaths(Cursor& c, double elevation, Edges& edges) {
    const long paths = c.integer(91);
    for (long p = 0; p < paths && !c.done(); ++p) {
        while (!c.done() && !c.at(92)) c.skip();
        if (c.done()) return;
        const auto flags = static_cast<std::uint32_t>(c.integer(92));
        edges.startPath(flags);
        if (flags & 2) {
            const bool bulged = c.integer(72) != 0;
            // Read to move on: left in place, it would keep the 93 from being next, the count
            // would be 0 and the path would stay empty.
            c.integer(73);  // closed: a boundary always is
            const long n = c.integer(93);
            std::vector<Point3> points;
            std::vector<double> bulges;
            for (long i = 0; i < n; ++i) {
                Point3 q;
                if (!c.xy(10, elevation, q)) break;
                points.push_back(q);
                // One bulge for each point, 0 where the group is missing, keeps the two lists
                // equally long.
                bulges.push_back(bulged ? c.real(42) : 0);
            }
            if (points.size() >= 2) edges.polyline(std::move(points), std::move(bulges));
        } else {
            const long n = c.integer(93);
            // Each edge must consume all its groups, or the next 72 is not in front and the rest
            // of the path's edges are passed over.
            for (long i = 0; i < n && c.at(72); ++i) {
                const long type = c.integer(72);
                Point3 a, b;
                bool clockwise = false;
                double t0 = 0, t1 = 0;
                if (type == 1) {
                    c.xy(10, elevation, a);
                    c.xy(11, elevation, b);
                    edges.line(a, b);
                } else if (type == 2) {
                    c.xy(10, elevation, a);
                    const double r = c.real(40);
                    edgeAngles(c, clockwise, t0, t1);
                    edges.conic(a, {r, 0, 0}, {0, r, 0}, t0, t1, true, clockwise);
                } else if (type == 3) {
                    c.xy(10, elevation, a);
                    c.xy(11, 0, b);
                    const double ratio = c.real(40, 1);
                    edgeAngles(c, clockwise, t0, t1);
                    // The minor axis is the major one turned a quarter anticlockwise and scaled:
                    // (4, 0) with ratio 0.5 gives (0, 2).
                    edges.conic(a, b, Point3{-b.y, b.x, 0} * ratio, t0, t1, false, clockwise);
                } else if (type == 4) {
                    splineEdge(c, elevation, edges);
                }
            }
        }
        // The source objects the boundary was made from.
        const long sources = c.integer(97);
        for (long i = 0; i < sources && c.at(330); ++i) c.skip();
    }
}

void patternLines(Cursor& c, engine::Fill& fill) {
    const long n = c.integer(78);
    for (long i = 0; i < n && c.at(53); ++i) {
        engine::PatternLine line;
        line.angle = c.real(53) * kDegree;
        // Braces evaluate from left to right, so 43 is consumed before 44; as arguments of an
        // ordinary function call their order would be open.
        line.base = {c.real(43), c.real(44), 0};
        line.offset = {c.real(45), c.real(46), 0};
        const long dashes = c.integer(79);
        for (long d = 0; d < dashes && c.at(49); ++d) line.dashes.push_back(c.real(49));
        fill.lines.push_back(std::move(line));
    }
}

bool readHatch(const Entity& e, const Xform& T, ReadFill& out) {
    engine::Fill& fill = out.fill;
    const Xform map = T * Xform::ocs(e.extrusion);
    // When the map is not plain, the normal comes from the mapped axes, so a mirroring map turns
    // it over: x sent to (-1, 0, 0) with y kept gives (0, 0, -1). Angles and bulges then still run
    // anticlockwise about it.
    const Point3 normal =
        map.plain ? unit(e.extrusion) : unit(cross(map.vector({1, 0, 0}), map.vector({0, 1, 0})));
    fill.normal = normal;
    Edges edges(map, normal, out);
    Cursor c(e.pairs);
    double elevation = 0;
    while (!c.done()) {
        switch (c.code()) {
            case 30:
                // Reaches only the paths read after it, so the 30 has to come before the 91.
                elevation = c.real(30);
                break;
            case 2:
                fill.pattern = c.text(2);
                break;
            case 70:
                fill.solid = c.integer(70) != 0;
                break;
            case 91:
                hatchPaths(c, elevation, edges);
                break;
            case 75:
                fill.islandStyle = static_cast<std::uint8_t>(std::clamp<long>(c.integer(75), 0, 2));
                break;
            case 76:
                fill.patternType = static_cast<std::uint8_t>(std::clamp<long>(c.integer(76), 0, 2));
                break;
            case 52:
                fill.patternAngle = c.real(52) * kDegree;
                break;
            case 41:
                fill.patternScale = c.real(41, 1);
                break;
            case 77:
                fill.patternDouble = c.integer(77) != 0;
                break;
            case 78:
                patternLines(c, fill);
                break;
            default:
                c.skip();
        }
    }
    // Pattern lines of a solid fill are dropped here, after the loop, so that 70 and 78 may come
    // in either order.
    if (fill.solid) fill.lines.clear();
    return !fill.paths.empty();
}

// A WIPEOUT's or IMAGE's frame: its clipping boundary when it has one (14, in pixels from the
// top left corner, two for a rectangle), else its whole picture.
bool readPicture(const Entity& e, const Xform& T, ReadFill& out) {
    engine::Fill& fill = out.fill;
    fill.kind = e.kind == Kind::Wipeout ? engine::FillKind::Wipeout : engine::FillKind::Image;
    fill.solid = fill.kind == engine::FillKind::Wipeout;
    fill.pattern.clear();
    const Point3 origin = T.apply(e.p0), u = T.vector(e.p1), v = T.vector(e.p2);
    const double wide = e.p3.x, high = e.p3.y;
    fill.origin = origin;
    fill.u = u;
    fill.v = v;
    fill.pixelsWide = wide;
    fill.pixelsHigh = high;
    const Point3 n = cross(u, v);
    fill.normal = engine::length(n) > 0 ? unit(n) : Point3{0, 0, 1};
    std::vector<Point3> clip;
    bool clipping = fill.kind == engine::FillKind::Wipeout;
    Cursor c(e.pairs);
    while (!c.done()) {
        Point3 p;
        if (c.xy(14, 0, p)) {
            clip.push_back(p);
        } else if (c.at(280)) {
            const bool on = c.integer(280) != 0;
            // One nonzero 280 is enough, and a later 0 does not undo it; a WIPEOUT clips from the
            // start.
            clipping = clipping || on;
        } else if (c.at(340)) {
            out.imageHandle = c.text(340);
        } else {
            c.skip();
        }
    }
    for (std::size_t i = 0; i + 1 < e.xdata.size(); ++i)
        if (e.xdata[i].code == 1000 && e.xdata[i].value == xdata::kImageFile)
            fill.file = decodeString(e.xdata[i + 1].value);
    // Pixel centres lie on whole numbers, so a picture 100 wide runs from -0.5 to 99.5. The two
    // corners given here become four in the next step, which therefore has to come after this one.
    if (!clipping || clip.size() < 2) clip = {{-0.5, -0.5, 0}, {wide - 0.5, high - 0.5, 0}};
    if (clip.size() == 2)
        clip = {clip[0], {clip[1].x, clip[0].y, 0}, clip[1], {clip[0].x, clip[1].y, 0}};
    if (clip.size() > 2 && clip.back() == clip.front()) clip.pop_back();
    std::vector<Point3> frame;
    // Clip y counts down from the top while v points up, hence high - p.y below, and the half
    // pixels here cancel those of the clip. In a picture 50 high, (-0.5, 49.5) lands on the origin
    // and (-0.5, -0.5) on origin + 50 v.
    const Point3 corner = origin + u * 0.5 - v * 0.5;
    for (const Point3& p : clip) frame.push_back(corner + u * p.x + v * (high - p.y));
    Curve k;
    k.kind = CurveKind::Polyline;
    k.closed = true;
    k.normal = fill.normal;
    fill.paths.push_back(
        {.flags = 1 | 2,
         .edges = {{.curve = std::move(k), .vertices = static_cast<std::uint32_t>(frame.size())}}});
    out.vertices = std::move(frame);
    return true;
}

}  // namespace

bool readFill(const Entity& e, const Xform& T, ReadFill& out) {
    // A reused result would otherwise keep the paths of the entity before. When false is returned,
    // it may hold a partly read fill.
    out = {};
    const bool made = e.kind == Kind::Hatch ? readHatch(e, T, out) : readPicture(e, T, out);
    if (!made || out.vertices.empty()) return false;
    for (const Point3& p : out.vertices)
        if (!finite(p)) return false;
    const engine::Fill& f = out.fill;
    const double values[] = {f.patternAngle, f.patternScale, f.u.x, f.u.y,        f.u.z,
                             f.v.x,          f.v.y,          f.v.z, f.pixelsWide, f.pixelsHigh};
    for (double v : values)
        if (!std::isfinite(v)) return false;
    for (const engine::PatternLine& l : f.lines) {
        if (!std::isfinite(l.angle) || !finite(l.base) || !finite(l.offset)) return false;
        for (double d : l.dashes)
            if (!std::isfinite(d)) return false;
    }
    for (const FillPath& p : f.paths)
        for (const FillEdge& edge : p.edges) {
            const Curve& k = edge.curve;
            // The cursor lets a malformed number through as NaN; a bad radius or start angle of a
            // plain arc, for example, is first noticed here.
            const double cv[] = {k.radius,  k.ratio,   k.start,  k.end,
                                 k.major.x, k.major.y, k.major.z};
            for (double v : cv)
                if (!std::isfinite(v)) return false;
            for (const auto* list : {&k.knots, &k.weights, &k.bulges})
                for (double v : *list)
                    if (!std::isfinite(v)) return false;
            for (const Point3& q : k.fit)
                if (!finite(q)) return false;
            if (!finite(k.startTangent) || !finite(k.endTangent)) return false;
        }
    return true;
}

}  // namespace quillex::file::dxf
