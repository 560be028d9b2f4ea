// Grips: the small squares on the selected graphics, with no tool running. Clicking one makes it
// hot; the next point (clicked, dragged to, typed, snapped) is where it goes: a line's or
// polyline's vertex stretches there, a circle's or arc's centre moves there, a quadrant (an
// arc's middle) gives the radius. One undo step each.

#include <QPainter>
#include <QStatusBar>
#include <cmath>
#include <numbers>

#include "enginestate.h"
#include "graphicvalues.h"
#include "mainwindow.h"

namespace quillex::app {

namespace {
using automation::Ref;
using engine::Point3;

constexpr std::size_t kMostGripped = 100;  // graphics shown with grips; beyond, none
constexpr int kGripHalf = 3;               // pixels either side of the grip's point
}  // namespace

// Builds the list afresh from the selection on each call and stores nothing, so drawGrips and
// gripAt both see the graphics' present positions. A grip's vertex index matters to moveGrip only
// for the Vertex and Centre kinds.
std::vector<MainWindow::Grip> MainWindow::grips() const {
    std::vector<Grip> out;
    if (!drawing_) return out;
    // Asks for one more than the limit: 101 ids are enough to tell that the selection is too
    // large, without needing the rest.
    const auto ids = selectedGraphicIds(app_, drawingId_, kMostGripped + 1);
    if (ids.size() > kMostGripped) return out;
    const Ref graphics(drawing_.get("Graphics"));
    for (const engine::GraphicId id : ids) {
        // Item is given a string key here, such as "#42" for id 42, which finds the graphic by id.
        // An integer would be taken as a position, as topGraphics uses it.
        const Ref g(graphics.call("Item", QStringLiteral("#%1").arg(id.value()).toStdU16String()));
        const std::u16string type = g.get("Type").toString();
        if (type != u"GRAPHIC" && type != u"TEXT") continue;  // made by a regen method
        const std::u16string kind = g.get("CurveKind").toString();
        const std::vector<Point3> points = verticesOf(g);
        if (kind == u"Circle" || kind == u"Arc") {
            const std::vector<double> values = curveParameters(g);
            const Point3 c = points.at(0);
            const double r = values.at(0);
            out.push_back({g, GripKind::Centre, 0, c});
            if (kind == u"Circle") {
                // The four quadrants: a centre of (10, 5) and radius 2 give (12, 5), (10, 7), (8,
                // 5) and (10, 3).
                for (const auto& [dx, dy] : {std::pair{r, 0.0}, {0.0, r}, {-r, 0.0}, {0.0, -r}})
                    out.push_back({g, GripKind::Radius, 0, {c.x + dx, c.y + dy, c.z}});
            } else {
                // The angles are in radians and run counter-clockwise, so an arc passing through
                // angle zero has an end smaller than its start. From 3π/2 to π/2 the difference is
                // -π, corrected to π, and the middle falls at 2π, the arc's rightmost point.
                double sweep = values.at(2) - values.at(1);
                if (sweep <= 0) sweep += 2 * std::numbers::pi;
                const double middle = values.at(1) + sweep / 2;
                out.push_back({g,
                               GripKind::Radius,
                               0,
                               {c.x + r * std::cos(middle), c.y + r * std::sin(middle), c.z}});
            }
        } else if (kind.empty() || kind == u"Polyline") {
            // A closed outline that repeats its first point gets two grips in the same place;
            // moveGrip copes with either being picked.
            for (std::size_t i = 0; i < points.size(); ++i)
                out.push_back({g, GripKind::Vertex, static_cast<std::int32_t>(i), points[i]});
        }
    }
    return out;
}

void MainWindow::drawGrips() {
    if (tool_ != Tool::Select && tool_ != Tool::Grip) return;
    const std::vector<Grip> all = grips();
    if (all.empty()) return;
    QPainter painter(&picBox->surface());
    for (const Grip& grip : all) {
        // grips() returns new objects each time, so the hot one is recognised by graphic id and
        // exact position. Where two vertices of one graphic coincide, both are painted hot.
        const bool hot = hotGrip_ && hotGrip_->at == grip.at &&
                         hotGrip_->graphic.get("ID") == grip.graphic.get("ID");
        const WindowPoint w = toWindow(grip.at);
        // Rounded to the nearest pixel, then 3 pixels either side, which makes a 7 by 7 square.
        const QRect square(static_cast<int>(std::lround(w.x)) - kGripHalf,
                           static_cast<int>(std::lround(w.y)) - kGripHalf, 2 * kGripHalf + 1,
                           2 * kGripHalf + 1);
        painter.fillRect(square, hot ? QColor(220, 0, 0) : QColor(30, 90, 255));
        painter.setPen(Qt::white);
        // A one-pixel outline drawn by QPainter reaches one pixel past the rectangle's right and
        // bottom, so the rectangle is shrunk to keep the border inside the filled square.
        painter.drawRect(square.adjusted(0, 0, -1, -1));
    }
    // Painting has to be finished on the surface before it is flushed to the screen.
    painter.end();
    picBox->flush();
}

std::optional<MainWindow::Grip> MainWindow::gripAt(double x, double y) const {
    std::optional<Grip> nearest;
    // The reach in window pixels is never below 4, so a small aperture still lets the whole drawn
    // square be hit.
    double best = std::max<double>(aperturePixels(app_), kGripHalf + 1);
    for (Grip& grip : grips()) {
        const WindowPoint w = toWindow(grip.at);
        // The larger of the two offsets, not the straight distance, gives a square catching area
        // like the grip itself.
        const double d = std::max(std::abs(w.x - x), std::abs(w.y - y));
        // Equality counts as a hit, so of two grips equally near the later one wins. On a closed
        // outline that is the last vertex, not the first.
        if (d <= best) {
            best = d;
            nearest = std::move(grip);
        }
    }
    return nearest;
}

void MainWindow::startGrip(Grip grip, double x, double y) {
    startTool(Tool::Grip, grip.kind == GripKind::Vertex   ? tr("Specify stretch point:")
                          : grip.kind == GripKind::Centre ? tr("Specify the new centre:")
                                                          : tr("Specify a point on the circle:"));
    points_ = {grip.at};
    firstPoint_ = grip.at;
    // The grip is moved from here, so whatever reads it has to stand above this line.
    hotGrip_ = std::move(grip);
    pressedAt_ = WindowPoint{x, y};  // let go elsewhere: a drag, done there
    refresh();
}

// Needs a hot grip: hotGrip_ is dereferenced without a test. The change is recorded as one undo
// step, and the tool ends only when it succeeds.
void MainWindow::moveGrip(const Point3& to) {
    const Grip grip = *hotGrip_;
    Ref record(drawing_.call("AddUndoRecord", u"Grip Edit"));
    try {
        // Comes before any vertex or radius is changed, so the record receives the old geometry.
        record.call("KeepGeometry", grip.graphic.asVariant());
        const Ref vertices(grip.graphic.get("Vertices"));
        const auto place = [&](std::int32_t i) {
            const Ref v(vertices.call("Item", i));
            v.put("X", to.x);
            v.put("Y", to.y);
            v.put("Z", to.z);
        };
        if (grip.kind == GripKind::Radius) {
            const Point3 c = verticesOf(grip.graphic).at(0);
            const double r = std::hypot(to.x - c.x, to.y - c.y);
            // The radius is measured in x and y only. A centre of (1, 1) and a point at (4, 5)
            // give 5; a point right on the centre gives 0 and leaves the radius alone.
            if (r > 0) grip.graphic.call("SetRadius", r);
        } else {
            // Serves centre grips too: they carry index 0, and a circle's or arc's first vertex is
            // its centre.
            place(grip.vertex);
            // A closed outline's first and last vertex are one corner: they go together.
            const std::int32_t last = vertices.get("Count").toI4() - 1;
            const std::vector<Point3> points = verticesOf(grip.graphic);
            // Requiring last > 1 leaves out a two-vertex line, whose ends are separate points.
            if (grip.kind == GripKind::Vertex && last > 1 &&
                (grip.vertex == 0 || grip.vertex == last)) {
                const std::int32_t other = grip.vertex == 0 ? last : 0;
                // The vertex already placed has moved, but the other end still has its old
                // position. If that equals where the grip was, the outline was closed and the end
                // follows; an open polyline's far end differs and stays.
                if (points[static_cast<std::size_t>(other)] == grip.at) place(other);
            }
        }
    } catch (const automation::Error&) {
        record.call("Close");
        throw;
    }
    record.call("Close");
    endTool();
    statusBar()->showMessage(tr("Grip moved"), 3000);
    refresh();
}

}  // namespace quillex::app
