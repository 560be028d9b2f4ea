// OFFSET, TRIM, EXTEND and EXPLODE: a parallel copy of a line, polyline, circle or arc at a
// distance on the side pointed at; a line cut back to where other graphics cross it, or drawn
// on to the first it meets; polylines broken into their segments.

#include <QStatusBar>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "cutting.h"
#include "graphicvalues.h"
#include "mainwindow.h"

namespace quillex::app {

namespace {
using automation::Ref;
using engine::Point3;

// The edge from a to b moved `d` to its left (negative: right).
std::array<Point3, 2> shifted(const Point3& a, const Point3& b, double d) {
    const double l = std::hypot(b.x - a.x, b.y - a.y);
    const double nx = -(b.y - a.y) / l * d, ny = (b.x - a.x) / l * d;
    return {Point3{a.x + nx, a.y + ny, a.z}, Point3{b.x + nx, b.y + ny, b.z}};
}

// Where the lines through two shifted edges meet; the first's end when they run parallel.
Point3 joint(const std::array<Point3, 2>& e, const std::array<Point3, 2>& f) {
    const double ex = e[1].x - e[0].x, ey = e[1].y - e[0].y;
    const double fx = f[1].x - f[0].x, fy = f[1].y - f[0].y;
    const double det = ex * fy - ey * fx;
    if (std::abs(det) < 1e-12 * std::hypot(ex, ey) * std::hypot(fx, fy)) return e[1];
    const double t = ((f[0].x - e[0].x) * fy - (f[0].y - e[0].y) * fx) / det;
    Point3 p{e[0].x + ex * t, e[0].y + ey * t, e[1].z};
    if (ex == 0) p.x = e[0].x;
    if (ey == 0) p.y = e[0].y;
    if (fx == 0) p.x = f[0].x;
    if (fy == 0) p.y = f[0].y;
    return p;
}
// The arc of a bulged polyline segment from a to b (bulge: the tangent of a quarter of its
// sweep, positive counter-clockwise): centre, radius, start and end angle counter-clockwise.
struct BulgeArc {
    Point3 centre;
    double radius, start, end;
};
BulgeArc bulgeArc(const Point3& a, const Point3& b, double bulge) {
    const double cx = b.x - a.x, cy = b.y - a.y;
    // From the chord's middle along its left normal, half the chord times (1 - b^2) / 2b.
    const double along = (1 - bulge * bulge) / (4 * bulge);
    const Point3 centre{(a.x + b.x) / 2 - cy * along, (a.y + b.y) / 2 + cx * along, a.z};
    const double from = std::atan2(a.y - centre.y, a.x - centre.x);
    const double to = std::atan2(b.y - centre.y, b.x - centre.x);
    const double radius = std::hypot(cx, cy) * (1 + bulge * bulge) / (4 * std::abs(bulge));
    return bulge > 0 ? BulgeArc{centre, radius, from, to} : BulgeArc{centre, radius, to, from};
}
}  // namespace

namespace {

// The segment of a polyline nearest c, and how far along it c's foot lies.
std::pair<std::size_t, double> nearestSegment(const std::vector<Point3>& points, const Point3& c) {
    std::pair<std::size_t, double> best{0, 0};
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Point3 &a = points[i], &b = points[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        if (l2 == 0) continue;
        const double t = std::clamp(((c.x - a.x) * dx + (c.y - a.y) * dy) / l2, 0.0, 1.0);
        const double d = std::hypot(a.x + t * dx - c.x, a.y + t * dy - c.y);
        if (d < nearest) {
            nearest = d;
            best = {i, t};
        }
    }
    return best;
}

// A piece cut from a graphic keeps its layer and style.
void keepStyle(const Ref& from, const Ref& piece) {
    for (const char* property : {"Layer", "Color", "Linetype", "LinetypeScale", "Lineweight"})
        piece.put(property, from.get(property));
}

}  // namespace

// A polyline with arc segments: each straight segment moves across, each arc keeps its centre
// and bulge with its radius less or more by the distance; where two segments meet at a corner
// the straight ones are mitred, and segments that meet smoothly (as PLINE's arcs do) meet
// again after the offset.
void MainWindow::offsetBulged(const Ref& g, const Point3& p, double d) {
    const std::vector<Point3> points = verticesOf(g);
    std::vector<double> bulges = curveBulges(g);
    const bool flagged = curveParameters(g).at(0) != 0;  // the last vertex joins the first
    const std::size_t n = points.size(), segments = flagged ? n : n - 1;
    bulges.resize(n, 0);
    // The side: that of the segment nearest the point, by its chord.
    std::vector<Point3> loop(points);
    if (flagged) loop.push_back(points.front());
    const std::size_t near = nearestSegment(loop, p).first;
    const Point3 &a = loop[near], &b = loop[near + 1];
    bool toLeft = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) > 0;
    if (bulges[near] != 0) {
        const BulgeArc arc = bulgeArc(a, b, bulges[near]);
        const bool inside = std::hypot(p.x - arc.centre.x, p.y - arc.centre.y) < arc.radius;
        toLeft = inside == (bulges[near] > 0);  // anticlockwise, the centre is on the left
    }
    const double left = toLeft ? d : -d;
    std::vector<std::array<Point3, 2>> moved;
    for (std::size_t i = 0; i < segments; ++i) {
        const Point3 &from = loop[i], &to = loop[i + 1];
        if (bulges[i] == 0) {
            moved.push_back(shifted(from, to, left));
            continue;
        }
        const BulgeArc arc = bulgeArc(from, to, bulges[i]);
        const double r = arc.radius + (bulges[i] > 0 ? -left : left);
        if (!(r > 0)) {
            statusBar()->showMessage(tr("The offset would leave no arc"), 5000);
            return;
        }
        const auto scaled = [&](const Point3& q) {
            const double k = r / arc.radius;
            return Point3{arc.centre.x + (q.x - arc.centre.x) * k,
                          arc.centre.y + (q.y - arc.centre.y) * k, q.z};
        };
        moved.push_back({scaled(from), scaled(to)});
    }
    const bool closed = flagged || (n > 3 && points.front() == points.back());
    const auto meet = [&](std::size_t i, std::size_t j) -> std::optional<Point3> {
        const auto &e = moved[i], &f = moved[j];
        if (bulges[i] == 0 && bulges[j] == 0) return joint(e, f);
        const double size = std::hypot(e[1].x - e[0].x, e[1].y - e[0].y) + std::abs(d);
        if (std::hypot(e[1].x - f[0].x, e[1].y - f[0].y) <= 1e-9 * size) return e[1];
        return std::nullopt;
    };
    std::vector<Point3> out;
    const auto first = closed ? meet(moved.size() - 1, 0) : std::optional(moved.front()[0]);
    if (!first) {
        statusBar()->showMessage(tr("OFFSET of a polyline whose arcs meet at corners is not done"),
                                 5000);
        return;
    }
    out.push_back(*first);
    for (std::size_t i = 1; i < moved.size(); ++i) {
        const auto corner = meet(i - 1, i);
        if (!corner) {
            statusBar()->showMessage(
                tr("OFFSET of a polyline whose arcs meet at corners is not done"), 5000);
            return;
        }
        out.push_back(*corner);
    }
    out.push_back(closed ? out.front() : moved.back()[1]);
    const Ref copy = polylineThrough(out);
    for (std::size_t i = 0; i < segments; ++i)
        if (bulges[i] != 0) copy.call("SetBulge", static_cast<std::int32_t>(i), bulges[i]);
    keepStyle(g, copy);
    refresh();
}

void MainWindow::offsetToward(const Point3& p) {
    const Ref g = offsetPicked_;
    offsetPicked_ = Ref();
    prompt_->setText(tr("Select a graphic to offset, or press Enter:"));
    const double d = *offsetBy_;
    const std::string kind = g.get("CurveKind").toUtf8();
    const std::vector<Point3> points = verticesOf(g);
    const Ref graphics(drawing_.get("Graphics"));
    Ref& record = undoRecord(u"Offset");
    if (kind == "Circle" || kind == "Arc") {
        const std::vector<double> values = curveParameters(g);
        const Point3 c = points.at(0);
        const double r = values.at(0);
        const double to = std::hypot(p.x - c.x, p.y - c.y) > r ? r + d : r - d;
        if (!(to > 0)) {
            statusBar()->showMessage(tr("The offset would leave no circle"), 5000);
            return;
        }
        Ref copy(kind == "Circle"
                     ? graphics.call("AddCircle", c.x, c.y, c.z, to)
                     : graphics.call("AddArc", c.x, c.y, c.z, to, values.at(1), values.at(2)));
        record.call("AddGraphic", copy.asVariant());
        refresh();
        return;
    }
    if (kind == "Polyline" && points.size() >= 2) {
        offsetBulged(g, p, d);
        return;
    }
    if (!kind.empty() || points.size() < 2) {
        statusBar()->showMessage(tr("OFFSET works on lines, polylines, circles and arcs"), 5000);
        return;
    }
    // The side: that of the edge nearest the point.
    std::size_t nearest = 0;
    double best = INFINITY;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Point3 &a = points[i - 1], &b = points[i];
        const double l2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
        if (!(l2 > 0)) continue;
        const double t =
            std::clamp(((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / l2, 0.0, 1.0);
        const double d2 =
            std::pow(p.x - a.x - t * (b.x - a.x), 2) + std::pow(p.y - a.y - t * (b.y - a.y), 2);
        if (d2 < best) {
            best = d2;
            nearest = i;
        }
    }
    if (nearest == 0) return;
    const Point3 &a = points[nearest - 1], &b = points[nearest];
    const double left = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) > 0 ? d : -d;
    std::vector<std::array<Point3, 2>> edges;
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i] != points[i - 1]) edges.push_back(shifted(points[i - 1], points[i], left));
    const bool closed = points.size() > 3 && points.front() == points.back();
    std::vector<Point3> out;
    out.push_back(closed ? joint(edges.back(), edges.front()) : edges.front()[0]);
    for (std::size_t i = 1; i < edges.size(); ++i) out.push_back(joint(edges[i - 1], edges[i]));
    out.push_back(closed ? out.front() : edges.back()[1]);
    if (out.size() == 2) {
        Ref copy(graphics.call("AddLineSingle", out[0].x, out[0].y, out[0].z, out[1].x, out[1].y,
                               out[1].z));
        record.call("AddGraphic", copy.asVariant());
    } else {
        polylineThrough(out);
    }
    refresh();
}

void MainWindow::trimAt(double x, double y) {
    const Ref g = graphicAt(x, y);
    if (!g) return;
    const std::vector<Point3> points = verticesOf(g);
    if (!g.get("CurveKind").toUtf8().empty() || points.size() < 2) {
        statusBar()->showMessage(tr("TRIM cuts lines and polylines of straight segments"), 5000);
        return;
    }
    // Along the polyline: segment k at t is k + t.
    const Point3 c = *worldPoint(x, y, false);
    const auto [segment, t] = nearestSegment(points, c);
    const double clicked = static_cast<double>(segment) + t;
    const engine::GraphicId id{g.get("ID").toI4()};
    struct Along {
        double s;
        Point3 at;
    };
    std::optional<Along> before, after;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        for (const Cut& cut : cutsAlong(app_, drawingId_, id, points[i], points[i + 1])) {
            const double s = static_cast<double>(i) + cut.t;
            if (s < clicked && (!before || s > before->s)) before = Along{s, cut.at};
            if (s > clicked && (!after || s < after->s)) after = Along{s, cut.at};
        }
    }
    const bool closed = points.size() > 3 && points.front() == points.back();
    if ((!before && !after) || (closed && (!before || !after))) {
        statusBar()->showMessage(tr("Nothing crosses it where it could be cut back to"), 5000);
        return;
    }
    // The part clicked goes: what lies between the crossings on either side of the click.
    const auto upTo = [&](const Along& cut) {
        return static_cast<std::size_t>(std::floor(cut.s));  // the segment it lies on
    };
    std::vector<std::vector<Point3>> pieces;
    if (closed) {
        // Round from the crossing after the click to the one before it.
        std::vector<Point3> piece{after->at};
        for (std::size_t i = upTo(*after) + 1; i + 1 < points.size(); ++i)
            piece.push_back(points[i]);
        for (std::size_t i = 0; i <= upTo(*before); ++i) piece.push_back(points[i]);
        piece.push_back(before->at);
        pieces.push_back(std::move(piece));
    } else {
        if (before) {
            std::vector<Point3> piece(points.begin(), points.begin() + upTo(*before) + 1);
            piece.push_back(before->at);
            pieces.push_back(std::move(piece));
        }
        if (after) {
            std::vector<Point3> piece{after->at};
            piece.insert(piece.end(), points.begin() + upTo(*after) + 1, points.end());
            pieces.push_back(std::move(piece));
        }
    }
    Ref& record = undoRecord(u"Trim");
    const Ref graphics(drawing_.get("Graphics"));
    for (const std::vector<Point3>& piece : pieces) {
        Ref made(graphics.call("Add"));
        record.call("AddGraphic", made.asVariant());
        const Ref vertices(made.get("Vertices"));
        for (const Point3& p : piece) vertices.call("Add", p.x, p.y, p.z);
        keepStyle(g, made);
    }
    record.call("RemoveGraphic", g.asVariant());
    refresh();
}

void MainWindow::extendAt(double x, double y) {
    const Ref g = graphicAt(x, y);
    if (!g) return;
    const std::vector<Point3> points = verticesOf(g);
    const std::size_t n = points.size();
    if (!g.get("CurveKind").toUtf8().empty() || n < 2 ||
        (n > 3 && points.front() == points.back())) {
        statusBar()->showMessage(tr("EXTEND extends lines and open polylines"), 5000);
        return;
    }
    // The end nearer the click goes on, along its end segment.
    const Point3 c = *worldPoint(x, y, false);
    const auto [segment, t] = nearestSegment(points, c);
    const bool atStart = static_cast<double>(segment) + t < static_cast<double>(n - 1) / 2;
    const Point3& end = atStart ? points[0] : points[n - 1];
    const Point3& from = atStart ? points[1] : points[n - 2];
    const std::optional<Point3> to =
        firstCutBeyond(app_, drawingId_, engine::GraphicId{g.get("ID").toI4()}, from, end);
    if (!to) {
        statusBar()->showMessage(tr("Nothing lies beyond the line's end to extend it to"), 5000);
        return;
    }
    undoRecord(u"Extend").call("KeepGeometry", g.asVariant());
    const Ref vertex(
        Ref(g.get("Vertices")).call("Item", static_cast<std::int32_t>(atStart ? 0 : n - 1)));
    vertex.put("X", to->x);
    vertex.put("Y", to->y);
    vertex.put("Z", to->z);
    refresh();
}

void MainWindow::explodeSelection() {
    std::vector<Ref> chosen;
    for (Ref& g : topGraphics())
        if (g.get("Selected").toBool()) chosen.push_back(std::move(g));
    const Ref graphics(drawing_.get("Graphics"));
    std::optional<Ref> record;
    int exploded = 0;
    for (const Ref& g : chosen) {
        if (!g.get("BlockName").toUtf8().empty()) {
            // A block reference: the graphics it draws, where it draws them.
            if (!record) record = Ref(drawing_.call("AddUndoRecord", u"Explode"));
            record->call("Explode", g.asVariant());
            ++exploded;
            continue;
        }
        const std::string kind = g.get("CurveKind").toUtf8();
        const std::vector<Point3> points = verticesOf(g);
        const std::vector<double> values = curveParameters(g);
        const bool bulged = kind == "Polyline";
        // Arcs lie in the x-y plane here, so bulged polylines only there.
        if (bulged && (values.size() < 4 || values[1] != 0 || values[2] != 0 || values[3] != 1))
            continue;
        if (!(bulged || (kind.empty() && Ref(g.get("Graphics")).get("Count").toI4() == 0)) ||
            points.size() < (bulged ? 2 : 3))
            continue;
        const std::vector<double> bulges = curveBulges(g);
        if (!record) record = Ref(drawing_.call("AddUndoRecord", u"Explode"));
        // The pieces keep the polyline's layer and style.
        auto piece = [&](const Ref& made) {
            keepStyle(g, made);
            record->call("AddGraphic", made.asVariant());
        };
        const std::size_t segments = bulged && values[0] != 0 ? points.size() : points.size() - 1;
        for (std::size_t i = 0; i < segments; ++i) {
            const Point3 &a = points[i], &b = points[(i + 1) % points.size()];
            if (a == b) continue;
            const double bulge = i < bulges.size() ? bulges[i] : 0;
            // A bulge too small to bend the segment measurably would put the centre at infinity.
            if (std::abs(bulge) > 1e-9) {
                const BulgeArc arc = bulgeArc(a, b, bulge);
                piece(Ref(graphics.call("AddArc", arc.centre.x, arc.centre.y, arc.centre.z,
                                        arc.radius, arc.start, arc.end)));
            } else {
                piece(Ref(graphics.call("AddLineSingle", a.x, a.y, a.z, b.x, b.y, b.z)));
            }
        }
        record->call("RemoveGraphic", g.asVariant());
        ++exploded;
    }
    if (record) record->call("Close");
    statusBar()->showMessage(exploded ? tr("%n graphic(s) exploded", nullptr, exploded)
                                      : tr("EXPLODE breaks polylines and block references"),
                             5000);
    refresh();
}

}  // namespace quillex::app
