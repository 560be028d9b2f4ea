// The command line under the view and the drawing tools it and the menus start: commands by
// name or alias, points typed as CAD users type them, the tools' options in brackets, Enter or
// Space to repeat the last command, the arrow keys through what was typed, Tab to complete.

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "automation/error.h"
#include "enginestate.h"
#include "graphicvalues.h"
#include "mainwindow.h"
#include "typedinput.h"

namespace quillex::app {

namespace {
using automation::Ref;
using automation::Variant;
using engine::Point3;

// Options and completed names are compared with upper-case literals, so "c " typed with a trailing
// space still matches "C".
QString upper(const QString& s) {
    return s.trimmed().toUpper();
}
}  // namespace

// Moves the picture box into the new central widget, so picBox must exist before this runs. It
// also creates prompt_, command_ and log_, which the other command line methods use without a null
// check.
void MainWindow::buildCommandLine() {
    auto* area = new QWidget(this);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch factor 1 gives the picture box all the spare height; the history pane and the input
    // row keep their own.
    layout->addWidget(picBox, 1);
    // What was asked and typed, as the command line went (View > Command History, F2).
    log_ = new QPlainTextEdit(area);
    log_->setObjectName(QStringLiteral("txtCommandHistory"));
    log_->setReadOnly(true);
    // Without focus the history pane takes no keystrokes, so a click on it does not draw typing
    // away from the command line.
    log_->setFocusPolicy(Qt::NoFocus);
    // Beyond 500 blocks the oldest are dropped, so a long session does not grow the pane without
    // end.
    log_->setMaximumBlockCount(500);
    log_->setFixedHeight(log_->fontMetrics().lineSpacing() * 4 + 8);
    log_->hide();
    layout->addWidget(log_);
    auto* line = new QWidget(area);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(4, 1, 4, 1);
    prompt_ = new QLabel(line);
    prompt_->setObjectName(QStringLiteral("lblPrompt"));
    row->addWidget(prompt_);
    command_ = new QLineEdit(line);
    command_->setObjectName(QStringLiteral("txtCommand"));
    command_->setFrame(false);
    command_->setPlaceholderText(tr("Type a command"));
    // The window's eventFilter sees the keys before the line edit does. Tab has to be caught this
    // way, as Qt would otherwise use it to move the focus.
    command_->installEventFilter(this);
    row->addWidget(command_, 1);
    layout->addWidget(line);
    setCentralWidget(area);
}

// Returns true when the key was used up here, and false to leave it to the line edit as ordinary
// typing.
bool MainWindow::commandLineKey(QKeyEvent* key) {
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // In a text's content a space is a character to insert, so only Enter ends it there.
            if (typingText() && key->key() == Qt::Key_Space) return false;
            commandEntered(command_->text());
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            if (history_.isEmpty()) return true;
            // historyAt_ runs from 0 to history_.size(), where the size itself stands for the
            // blank line after the newest entry. With three entries, Up goes from 3 to 2, the
            // newest, and Down from 2 goes back to 3 and clears the line.
            historyAt_ += key->key() == Qt::Key_Up ? -1 : 1;
            historyAt_ = std::clamp<qsizetype>(historyAt_, 0, history_.size());
            command_->setText(historyAt_ < history_.size() ? history_[historyAt_] : QString());
            return true;
        }
        case Qt::Key_Tab: {
            // The next command name that starts with what was typed before completing.
            const QString typed = command_->text().left(command_->cursorPosition());
            const QStringList names = commandsStartingWith(typed);
            if (names.isEmpty()) return true;
            // indexOf gives -1 while the line holds no full name, so the first Tab shows names[0].
            // Later ones step on and wrap: with three matches, index 2 leads to (2 + 1) % 3 = 0.
            const qsizetype at = names.indexOf(upper(command_->text()));
            command_->setText(names[(at + 1) % names.size()]);
            // The cursor goes back to the end of what was typed, because the next Tab takes the
            // text left of the cursor as its prefix. Left at the end, it would match only the name
            // just completed.
            command_->setCursorPosition(static_cast<int>(typed.size()));
            return true;
        }
        default:
            return false;
    }
}

// Tries the readings of the typed text in a fixed order: a text's content, an empty line, a
// command name, a tool option, a number, then a point. The first that fits wins, so moving one
// changes what the same input means.
void MainWindow::commandEntered(const QString& typed) {
    const QString text = typed.trimmed();
    command_->clear();
    picBox->setFocus();
    if (!text.isEmpty()) {
        // An entry typed again moves to the end instead of appearing twice.
        history_.removeAll(text);
        history_ << text;
    }
    historyAt_ = history_.size();
    // Logged before anything runs, since the command may replace the prompt this text answered.
    log_->appendPlainText(prompt_->text().isEmpty() ? tr("Command: %1").arg(text)
                                                    : prompt_->text() + u' ' + text);
    guarded([&] {
        // Gets the untrimmed text, so spaces around a text's content survive, and comes before the
        // empty check, so that TEXT can answer a bare Enter itself. When it returns false the
        // input goes on as a point.
        if (tool_ == Tool::Text && textInput(typed)) return;
        if (text.isEmpty()) {
            // With the select tool, firstPixel_ means a window's first corner is set; Enter then
            // ends that instead of repeating the last command.
            if (tool_ != Tool::Select || firstPixel_)
                finishTool();
            else if (!lastCommand_.isEmpty())
                runCommand(lastCommand_);
            return;
        }
        // Only these two tools take command names. While another tool runs, the same word is tried
        // as its option, number or point.
        if (tool_ == Tool::Select || tool_ == Tool::SelectFor) {
            if (const auto name = commandNamed(text)) {
                runCommand(*name);
                return;
            }
            statusBar()->showMessage(tr("Unknown command \"%1\"").arg(text), 5000);
            return;
        }
        if (tool_ == Tool::Layer) {
            layerInput(text);
            return;
        }
        if (toolOption(text)) return;
        if (tool_ == Tool::Offset && !offsetBy_) {
            // Zero, a negative number or plain text leaves offsetBy_ unset and falls through to
            // the message at the end, so the distance is asked for until a positive one comes.
            if (const auto n = typedNumber(text); n && *n > 0) {
                offsetBy_ = *n;
                prompt_->setText(tr("Select a graphic to offset, or press Enter:"));
                return;
            }
        }
        if (tool_ == Tool::Offset && offsetPicked_) {
            // The side is read with neither a last point nor a pointer position to measure from.
            if (const auto p = typedPoint(text, std::nullopt, std::nullopt)) {
                offsetToward(*p);
                return;
            }
        }
        if (tool_ == Tool::Modify) {
            if (modifyOption(text)) return;
            // A bare number is a value for the command only once a base point is given. For MOVE,
            // COPY and MIRROR it goes on to typedPoint below, together with the last point and the
            // pointer.
            if (const auto n = typedNumber(text); n && !points_.empty() && modify_ != u"MOVE" &&
                                                  modify_ != u"COPY" && modify_ != u"MIRROR") {
                modifyNumber(*n);
                return;
            }
        }
        if (isDrawingTool() || tool_ == Tool::Place || tool_ == Tool::Modify) {
            const std::optional<Point3> last =
                points_.empty() ? std::optional<Point3>() : points_.back();
            // A circle's radius needs no direction.
            const auto radius = typedNumber(text);
            // Takes every input while the tangent circle runs, so a typed point never reaches
            // givePoint. Only a number typed after two picks is used.
            if (tool_ == Tool::Circle && circleBy_ == CircleBy::Tangents) {
                if (tangents_.size() == 2 && radius) {
                    tangentCircleOfRadius(*radius);
                    return;
                }
                statusBar()->showMessage(tangents_.size() == 2 ? tr("Type the radius")
                                                               : tr("Click a line, circle or arc"),
                                         5000);
                return;
            }
            if (tool_ == Tool::Circle && circleBy_ == CircleBy::Centre && last && radius) {
                // The radius becomes a point that far along x, which roundPoint measures back.
                // Centre (2, 3) and radius 5 give (7, 3), at distance 5. Before the centre is
                // given, last is empty and a number is not taken as a radius.
                givePoint({last->x + *radius, last->y, last->z});
                return;
            }
            if (const auto p = typedPoint(text, last, pointer_)) {
                givePoint(*p);
                return;
            }
        }
        statusBar()->showMessage(tr("\"%1\" is no point or option here").arg(text), 5000);
    });
}

// Starts the command by its full name; commandEntered has already looked the typed text up through
// commandNamed. A name that matches no branch does nothing.
void MainWindow::runCommand(const QString& name) {
    if (!drawing_) {
        statusBar()->showMessage(tr("Open or start a drawing first."), 5000);
        return;
    }
    // Set before the command runs, so Enter repeats it even if it was cancelled. A command refused
    // for want of a drawing is not remembered.
    lastCommand_ = name;
    if (name == u"LINE") {
        mnuInsertLine_Click();
    } else if (name == u"PLINE") {
        mnuInsertPolyline_Click();
    } else if (name == u"RECTANG") {
        mnuInsertRectangle_Click();
    } else if (name == u"CIRCLE") {
        mnuInsertCircle_Click();
    } else if (name == u"ARC") {
        mnuInsertArc_Click();
    } else if (name == u"OFFSET") {
        startTool(Tool::Offset, tr("OFFSET Specify offset distance:"));
        picBox->setMousePointer(platform::MousePointer::Default);
    } else if (name == u"TRIM") {
        startTool(Tool::Trim,
                  tr("TRIM Click a line or polyline where it should go (every graphic cuts):"));
        picBox->setMousePointer(platform::MousePointer::Default);
    } else if (name == u"EXTEND") {
        startTool(
            Tool::Extend,
            tr("EXTEND Click a line or polyline near the end to extend (every graphic bounds):"));
        picBox->setMousePointer(platform::MousePointer::Default);
    } else if (name == u"TEXT" || name == u"MTEXT") {
        startText(name == u"MTEXT");
    } else if (name == u"LAYER") {
        startLayerCommand();
    } else if (name == u"ZOOM") {
        startTool(Tool::Zoom, tr("ZOOM [Window/Extents/In/Out] <Window>:"));
    } else if (isModifyCommand(name)) {
        // With graphics selected the command starts at once. Otherwise the SelectFor tool collects
        // them, and finishTool starts the command kept in pendingCommand_.
        if (drawingState(app_, drawingId_)->selected > 0) {
            startModify(name);
            return;
        }
        startTool(Tool::SelectFor, tr("%1 Select graphics, then press Enter:").arg(name));
        pendingCommand_ = name;
        picBox->setMousePointer(platform::MousePointer::Default);
    } else if (name == u"ERASE" || name == u"EXPLODE") {
        // Typed while graphics are being picked, ERASE or EXPLODE acts at once on what is selected
        // so far, whichever command the picking was for.
        if (tool_ == Tool::SelectFor || drawingState(app_, drawingId_)->selected > 0) {
            endTool();
            if (name == u"ERASE")
                mnuEditDelete_Click();
            else
                explodeSelection();
            return;
        }
        startTool(Tool::SelectFor, name == u"ERASE"
                                       ? tr("ERASE Select graphics, then press Enter:")
                                       : tr("%1 Select graphics, then press Enter:").arg(name));
        pendingCommand_ = name;
        picBox->setMousePointer(platform::MousePointer::Default);
    }
}

void MainWindow::mnuInsertLine_Click() {
    startTool(Tool::Line, tr("LINE Specify first point:"));
    statusBar()->showMessage(tr("Draws lines, one from the end of the last"), 5000);
}

void MainWindow::mnuInsertPolyline_Click() {
    startTool(Tool::Polyline, tr("PLINE Specify start point:"));
    statusBar()->showMessage(tr("Draws a polyline: one graphic through every point given"), 5000);
}

void MainWindow::mnuInsertRectangle_Click() {
    startTool(Tool::Rectangle, tr("RECTANG Specify first corner:"));
    statusBar()->showMessage(tr("Draws a rectangle between two corners"), 5000);
}

void MainWindow::mnuInsertCircle_Click() {
    startTool(Tool::Circle, tr("CIRCLE Specify centre point or [2P/3P/TTR]:"));
    // Each CIRCLE starts by centre and radius, whatever option the last one used.
    circleBy_ = CircleBy::Centre;
    statusBar()->showMessage(tr("Draws a circle: centre and radius, two points or three"), 5000);
}

void MainWindow::mnuInsertArc_Click() {
    startTool(Tool::Arc, tr("ARC Specify start point:"));
    statusBar()->showMessage(tr("Draws an arc through three points"), 5000);
}

namespace {
// The circle through three points; nothing when they lie on a line.
std::optional<std::pair<Point3, double>> circleThrough(const Point3& a, const Point3& b,
                                                       const Point3& c) {
    // Works relative to a. For (0, 0), (2, 0) and (0, 2), d is 8 and b2 and c2 are 4, which gives
    // the centre (1, 1) and a radius of about 1.414.
    const double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
    const double d = 2 * (bx * cy - by * cx);
    // d is four times the triangle's signed area, so it is zero when the points lie on a line or
    // two coincide, and the divisions below need it nonzero. The test is exact: points almost in
    // line give a very large circle.
    if (d == 0) return std::nullopt;
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const Point3 centre{a.x + (cy * b2 - by * c2) / d, a.y + (bx * c2 - cx * b2) / d, a.z};
    return std::pair{centre, std::hypot(a.x - centre.x, a.y - centre.y)};
}
}  // namespace

// Returns false while more points are needed, and givePoint then stores p. True ends the tool,
// which includes the case of three points in line, where nothing is drawn.
bool MainWindow::roundPoint(const Point3& p) {
    const Ref graphics(drawing_.get("Graphics"));
    auto circle = [&](const Point3& centre, double radius) {
        Ref g(graphics.call("AddCircle", centre.x, centre.y, centre.z, radius));
        undoRecord(u"Circle").call("AddGraphic", g.asVariant());
        return true;
    };
    // Counts p too, which is not yet in points_.
    const std::size_t given = points_.size() + 1;
    if (tool_ == Tool::Circle && circleBy_ == CircleBy::Centre && given == 2)
        return circle(points_[0], std::hypot(p.x - points_[0].x, p.y - points_[0].y));
    // The two points are the diameter's ends: (0, 0) and (6, 8) give the centre (3, 4) and radius
    // 5.
    if (tool_ == Tool::Circle && circleBy_ == CircleBy::TwoPoints && given == 2)
        return circle({(points_[0].x + p.x) / 2, (points_[0].y + p.y) / 2, points_[0].z},
                      std::hypot(p.x - points_[0].x, p.y - points_[0].y) / 2);
    if (given < 3) return false;
    const auto through = circleThrough(points_[0], points_[1], p);
    if (!through) {
        statusBar()->showMessage(tr("The three points lie on one line: no circle passes them"),
                                 5000);
        return true;
    }
    const auto& [centre, radius] = *through;
    if (tool_ == Tool::Circle) return circle(centre, radius);
    // The arc runs anticlockwise from its start to its end, by way of the second point.
    const auto angle = [&](const Point3& q) { return std::atan2(q.y - centre.y, q.x - centre.x); };
    const Point3& a = points_[0];
    const Point3& b = points_[1];
    // The sign of the cross product tells which way the three points turn. (1, 0), (0, 1), (-1, 0)
    // give 2, so the arc runs from angle 0 to pi. Given in reverse they yield -2, the ends are
    // swapped, and the same arc results.
    const bool anticlockwise = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) > 0;
    const double start = anticlockwise ? angle(a) : angle(p);
    const double end = anticlockwise ? angle(p) : angle(a);
    Ref g(graphics.call("AddArc", centre.x, centre.y, centre.z, radius, start, end));
    undoRecord(u"Arc").call("AddGraphic", g.asVariant());
    return true;
}

// Stores one pick as a circle or as a segment, with the place clicked. A click on nothing is
// ignored and the prompt stays.
void MainWindow::pickTangent(double x, double y) {
    const Ref g = graphicAt(x, y);
    // Taken without snapping, so the pick is where the user clicked and not a nearby vertex.
    const auto at = worldPoint(x, y, false);
    if (!g || !at) return;
    TangentTo t;
    t.picked = *at;
    const QString kind = QString::fromStdU16String(g.get("CurveKind").toString());
    const std::vector<Point3> points = verticesOf(g);
    // A circle or arc has its centre as first vertex and its radius as first curve parameter.
    if ((kind == u"Circle" || kind == u"Arc") && !points.empty()) {
        t.round = true;
        t.centre = points[0];
        t.radius = curveParameters(g).at(0);
    } else if (kind.isEmpty() && points.size() >= 2) {
        // The segment of a line or polyline nearest the pick.
        double nearest = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const Point3 &a = points[i], &b = points[i + 1];
            const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
            // A segment of no length would divide by zero in the projection below.
            if (l2 == 0) continue;
            // The clamp keeps the nearest place on the segment itself. For (0, 0) to (10, 0) and a
            // pick at (12, 3), s is 1.2 and becomes 1, so the distance is measured to the end,
            // about 3.6.
            const double s = std::clamp(((at->x - a.x) * dx + (at->y - a.y) * dy) / l2, 0.0, 1.0);
            const double d = std::hypot(a.x + s * dx - at->x, a.y + s * dy - at->y);
            if (d < nearest) {
                nearest = d;
                t.a = a;
                t.b = b;
            }
        }
        // Still infinite when every segment was skipped for having no length.
        if (!std::isfinite(nearest)) return;
    } else {
        statusBar()->showMessage(tr("Click a line, circle or arc"), 5000);
        return;
    }
    tangents_.push_back(t);
    prompt_->setText(tangents_.size() == 1
                         ? tr("Specify point on object for second tangent of circle:")
                         : tr("Specify radius of circle:"));
}

// Needs two entries in tangents_, which commandEntered checks. When no circle fits, the tool keeps
// running with its picks, so another radius can be typed.
void MainWindow::tangentCircleOfRadius(double radius) {
    const auto fit = tangentCircle(tangents_[0], tangents_[1], radius);
    if (!fit) {
        statusBar()->showMessage(tr("No circle of that radius touches both"), 5000);
        return;
    }
    Ref g(Ref(drawing_.get("Graphics"))
              .call("AddCircle", fit->centre.x, fit->centre.y, fit->centre.z, fit->radius));
    undoRecord(u"Circle").call("AddGraphic", g.asVariant());
    endTool();
    refresh();
}

// The undo step is opened by the first graphic added and shared by those that follow while record_
// is held, so they are undone together. The caption counts only on that first call.
Ref& MainWindow::undoRecord(const char16_t* caption) {
    if (!record_) record_ = Ref(drawing_.call("AddUndoRecord", caption));
    return record_;
}

void MainWindow::addSegment(const Point3& a, const Point3& b) {
    Ref g(Ref(drawing_.get("Graphics")).call("AddLineSingle", a.x, a.y, a.z, b.x, b.y, b.z));
    undoRecord(u"Line").call("AddGraphic", g.asVariant());
    // Kept in order so that the Undo option can take the last segment out again.
    added_.push_back(std::move(g));
}

Ref MainWindow::polylineThrough(const std::vector<Point3>& points) {
    Ref g(Ref(drawing_.get("Graphics")).call("Add"));
    undoRecord(u"Polyline").call("AddGraphic", g.asVariant());
    const Ref vertices(g.get("Vertices"));
    for (const Point3& p : points) vertices.call("Add", p.x, p.y, p.z);
    return g;
}

// Cases that break store p as the start of the next segment; those that return have finished the
// tool, refused the point or handed it to another method. A first point draws nothing.
void MainWindow::givePoint(const Point3& p) {
    switch (tool_) {
        case Tool::Line:
            if (!points_.empty()) addSegment(points_.back(), p);
            break;
        case Tool::Polyline: {
            if (points_.empty()) break;
            // A straight segment gives 0.0, which counts as a value; only an arc that cannot be
            // drawn leaves this empty. The point is then not stored, and drawing goes on from the
            // previous one.
            const auto bulge = polylineArc_ ? arcBulgeTo(p) : 0.0;
            if (!bulge) {
                statusBar()->showMessage(tr("An arc cannot turn straight back"), 5000);
                return;
            }
            addPolylinePoint(p, *bulge);
            break;
        }
        case Tool::Rectangle:
            if (!points_.empty()) {
                const Point3 a = points_.back();
                // Five points, the last equal to the first, close the outline. Corners (0, 0) and
                // (4, 3) give (0, 0), (4, 0), (4, 3), (0, 3), (0, 0), all at the first corner's
                // height.
                polylineThrough({a, {p.x, a.y, a.z}, {p.x, p.y, a.z}, {a.x, p.y, a.z}, a});
                endTool();
                refresh();
                return;
            }
            break;
        case Tool::Circle:
        case Tool::Arc:
            if (roundPoint(p)) {
                endTool();
                refresh();
                return;
            }
            break;
        case Tool::Text:
        case Tool::MText:
            textPoint(p);
            return;
        case Tool::Grip:
            moveGrip(p);
            return;
        case Tool::Place:
            placeRegenGraphic(p);
            return;
        case Tool::Modify:
            modifyPoint(p);
            return;
        default:
            return;
    }
    eraseBand();  // from the last point; the next starts here
    points_.push_back(p);
    firstPoint_ = p;
    if (tool_ == Tool::Rectangle)
        prompt_->setText(tr("Specify other corner:"));
    else if (tool_ == Tool::Circle && circleBy_ == CircleBy::Centre)
        prompt_->setText(tr("Specify radius:"));
    else if (tool_ == Tool::Circle && circleBy_ == CircleBy::TwoPoints)
        prompt_->setText(tr("Specify second end of the diameter:"));
    else if (tool_ == Tool::Circle || tool_ == Tool::Arc)
        prompt_->setText(points_.size() == 1 ? tr("Specify second point:")
                                             : tr("Specify end point:"));
    else if (tool_ == Tool::Polyline)
        polylinePrompt();
    else if (points_.size() >= 3)
        prompt_->setText(tr("Specify next point or [Close/Undo]:"));
    else
        prompt_->setText(tr("Specify next point or [Undo]:"));
    refresh();
}

void MainWindow::polylinePrompt() {
    if (polylineArc_)
        prompt_->setText(points_.size() >= 2 ? tr("Specify end point of arc or [Line/Close/Undo]:")
                                             : tr("Specify end point of arc or [Line/Undo]:"));
    else
        prompt_->setText(points_.size() >= 2 ? tr("Specify next point or [Arc/Close/Undo]:")
                                             : tr("Specify next point or [Arc/Undo]:"));
}

// Needs at least one point in points_ and, from two points on, the last segment's bulge at the end
// of bulges_.
std::optional<double> MainWindow::arcBulgeTo(const Point3& p) const {
    const std::size_t n = points_.size();
    const Point3& from = points_.back();
    // The direction the polyline arrives in: along the last segment as it ends (an arc ends
    // turned from its chord by half its angle, whose cosine and sine its bulge gives
    // exactly); along x for the first one.
    double tx = 1, ty = 0;
    if (n >= 2) {
        const Point3& a = points_[n - 2];
        const double cx = from.x - a.x, cy = from.y - a.y, length = std::hypot(cx, cy);
        // A last segment with bulge 1, a half circle, gives c = 0 and s = 1: with its chord along
        // x, the polyline arrives heading along y.
        const double b = bulges_.back(), c = (1 - b * b) / (1 + b * b), s = 2 * b / (1 + b * b);
        tx = (cx * c - cy * s) / length;
        ty = (cx * s + cy * c) / length;
    }
    // The bulge is the tangent of half the turn from that direction to the chord.
    const double vx = p.x - from.x, vy = p.y - from.y;
    // Uses tan(t/2) = sin t / (1 + cos t), with both sides multiplied by the chord. Arriving along
    // x at (0, 0) and going to (3, 3), across and along are 3 and the chord is 4.243, so the bulge
    // is 0.414, a quarter circle.
    const double across = tx * vy - ty * vx, chord = std::hypot(vx, vy), along = tx * vx + ty * vy;
    // Catches p on the last point and p straight behind, where chord + along goes to zero. The
    // tolerance scales with the chord, so it works alike in small and large drawings.
    if (chord == 0 || chord + along <= 1e-12 * chord) return std::nullopt;
    return across / (chord + along);
}

// Must run before p is pushed onto points_, because the first segment starts at points_.back().
// Later points extend the same graphic.
void MainWindow::addPolylinePoint(const Point3& p, double bulge) {
    if (polyline_)
        Ref(polyline_.get("Vertices")).call("Add", p.x, p.y, p.z);
    else
        polyline_ = polylineThrough({points_.back(), p});
    bulges_.push_back(bulge);
    const bool curved =
        std::any_of(bulges_.begin(), bulges_.end(), [](double b) { return b != 0; });
    // The index is that of the vertex the segment starts from: the second segment makes bulges_
    // two long and sets index 1. A polyline with straight segments only never gets a SetBulge
    // call.
    if (curved) polyline_.call("SetBulge", static_cast<std::int32_t>(bulges_.size() - 1), bulge);
}

// False means the text is no option at this stage, and commandEntered goes on to read it as a
// number or point.
bool MainWindow::toolOption(const QString& typed) {
    const QString o = upper(typed);
    if (tool_ == Tool::Zoom) {
        if (o != u"W" && o != u"E" && o != u"I" && o != u"O") return false;
        // ZOOM's own prompt ends first, so that the view command does not run inside it.
        endTool();
        if (o == u"W") mnuViewZoomWindow_Click();
        if (o == u"E") mnuViewExtents_Click();
        if (o == u"I") mnuViewZoomIn_Click();
        if (o == u"O") mnuViewZoomOut_Click();
        return true;
    }
    // How the circle is given can be chosen only before its first point.
    if (tool_ == Tool::Circle && points_.empty() && (o == u"2P" || o == u"3P")) {
        circleBy_ = o == u"2P" ? CircleBy::TwoPoints : CircleBy::ThreePoints;
        prompt_->setText(o == u"2P" ? tr("Specify first end of the diameter:")
                                    : tr("Specify first point:"));
        return true;
    }
    if (tool_ == Tool::Circle && points_.empty() && (o == u"T" || o == u"TTR")) {
        circleBy_ = CircleBy::Tangents;
        tangents_.clear();
        prompt_->setText(tr("Specify point on object for first tangent of circle:"));
        picBox->setMousePointer(platform::MousePointer::Default);
        return true;
    }
    if (tool_ != Tool::Line && tool_ != Tool::Polyline) return false;
    // While PLINE runs, "LINE" and "ARC" switch the kind of segment and do not start those
    // commands. Before the start point only the mode changes and the prompt stays.
    if (tool_ == Tool::Polyline && (o == u"A" || o == u"ARC" || o == u"L" || o == u"LINE")) {
        polylineArc_ = o.startsWith(u'A');
        if (!points_.empty()) polylinePrompt();
        return true;
    }
    // Three points are two lines, so closing makes a triangle; with two it would only run back
    // over the first line. A polyline may close from two points, by an arc.
    if ((o == u"C" || o == u"CLOSE" || o == u"CL") &&
        points_.size() >= (tool_ == Tool::Line ? 3 : 2)) {
        if (tool_ == Tool::Line) {
            addSegment(points_.back(), points_.front());
        } else {
            const auto bulge = polylineArc_ ? arcBulgeTo(points_.front()) : 0.0;
            // An arc that cannot be drawn, or a straight way back from the second point, is
            // refused here and ends in the message of commandEntered.
            if (!bulge || (points_.size() == 2 && *bulge == 0)) return false;
            addPolylinePoint(points_.front(), *bulge);
        }
        endTool();
        refresh();
        return true;
    }
    if ((o == u"U" || o == u"UNDO") && !points_.empty()) {
        // Back to the point before the last: its segment goes (inside the same undo step).
        points_.pop_back();
        if (tool_ == Tool::Line && !added_.empty()) {
            record_.call("RemoveGraphic", added_.back().asVariant());
            added_.pop_back();
        } else if (tool_ == Tool::Polyline && polyline_) {
            // The polyline is replaced, not shortened: the old graphic leaves the undo step and a
            // new one goes through the remaining points. With one point left polyline_ is empty,
            // and the next point starts a fresh graphic.
            record_.call("RemoveGraphic", polyline_.asVariant());
            bulges_.pop_back();
            polyline_ = points_.size() >= 2 ? polylineThrough(points_) : Ref();
            // The rebuilt polyline starts out straight, so only the curved segments need their
            // bulge set again.
            for (std::size_t i = 0; i < bulges_.size(); ++i)
                if (bulges_[i] != 0)
                    polyline_.call("SetBulge", static_cast<std::int32_t>(i), bulges_[i]);
        }
        if (points_.empty()) {
            // With no point left, the tool waits for its start point again instead of ending.
            firstPoint_.reset();
            prompt_->setText(tool_ == Tool::Line ? tr("LINE Specify first point:")
                                                 : tr("PLINE Specify start point:"));
        } else {
            firstPoint_ = points_.back();
            if (tool_ == Tool::Polyline) polylinePrompt();
        }
        eraseBand();
        refresh();
        return true;
    }
    return false;
}

void MainWindow::finishTool() {
    // With a selection window still open this is passed over: Enter then ends the tool and the
    // pending command does not run.
    if (tool_ == Tool::SelectFor && !firstPixel_) {
        const QString command = pendingCommand_;
        endTool();
        if (command == u"ERASE") mnuEditDelete_Click();
        if (command == u"EXPLODE") explodeSelection();
        // Started only if something was picked; otherwise the command ends here without a message.
        if (isModifyCommand(command) && drawingState(app_, drawingId_)->selected > 0)
            startModify(command);
        return;
    }
    // Enter alone takes Window, the default the ZOOM prompt shows in angle brackets.
    if (tool_ == Tool::Zoom) {
        endTool();
        mnuViewZoomWindow_Click();
        return;
    }
    if (tool_ == Tool::Modify && modify_ == u"MIRROR" && points_.size() == 2) {
        modifyOption(QStringLiteral("N"));  // the default: keep the source
        return;
    }
    // Lines and polyline segments were added as their points came, so finishing has nothing more
    // to add.
    endTool();
    refresh();
}

}  // namespace quillex::app
