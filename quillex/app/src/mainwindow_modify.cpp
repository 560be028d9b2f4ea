// The modifying commands: MOVE, COPY (as often as wanted), ROTATE and SCALE (each with a
// reference), MIRROR (keeping the source or not). Each works on the selection, made before it
// or when it asks, and is one undo step.

#include <QStatusBar>
#include <cmath>
#include <numbers>

#include "mainwindow.h"
#include "typedinput.h"

namespace quillex::app {

namespace {
using automation::Ref;
using engine::Point3;

constexpr double kDegree = std::numbers::pi / 180;

// Turning by `degrees` about `b`, exact for quarter turns.
std::array<double, 6> rotationAbout(const Point3& b, double degrees) {
    // The result is a, b, c, d, e, f in x' = a*x + b*y + e and y' = c*x + d*y + f, the order
    // shared by the three builders here. The last two keep b in place. Turning by 90 about (2, 0)
    // gives c = 0, s = 1 and offsets 2 and -2, so (3, 0) goes to (2, 1).
    double c = 0, s = 0;
    unitAt(degrees, c, s);
    return {c, -s, s, c, b.x - c * b.x + s * b.y, b.y - s * b.x - c * b.y};
}

// The offsets keep the base point fixed: with b.x = 10 and f = 2 the x offset is -10, so x = 10
// stays and x = 12 goes to 14.
std::array<double, 6> scaleAbout(const Point3& b, double f) {
    return {f, 0, 0, f, b.x - f * b.x, b.y - f * b.y};
}

// The reflection in the line through a and b.
std::array<double, 6> mirrorIn(const Point3& a, const Point3& b) {
    // The two points must differ, or the division by l gives no direction; modifyPoint ignores a
    // second point that lies on the first.
    const double l = std::hypot(b.x - a.x, b.y - a.y);
    const double ux = (b.x - a.x) / l, uy = (b.y - a.y) / l;
    // The matrix comes from the unit direction alone, with no angle. For the upright line x = 2
    // the direction is (0, 1), so xx = -1, xy = 0, yy = 1 and the x offset is 4: x = 1 goes to 3.
    const double xx = ux * ux - uy * uy, xy = 2 * ux * uy, yy = uy * uy - ux * ux;
    return {xx, xy, xy, yy, a.x - (xx * a.x + xy * a.y), a.y - (xy * a.x + yy * a.y)};
}

double degreesTo(const Point3& from, const Point3& to) {
    return std::atan2(to.y - from.y, to.x - from.x) / kDegree;
}
}  // namespace

bool MainWindow::isModifyCommand(const QString& name) {
    return name == u"MOVE" || name == u"COPY" || name == u"ROTATE" || name == u"SCALE" ||
           name == u"MIRROR";
}

void MainWindow::startModify(const QString& name) {
    startTool(Tool::Modify, name == u"MIRROR" ? tr("MIRROR Specify first point of mirror line:")
                                              : tr("%1 Specify base point:").arg(name));
    // Set after startTool, which runs endTool and so clears modify_; a name stored earlier would
    // be lost.
    modify_ = name;
    reference_.reset();
    askingReference_ = false;
    const QString what = name == u"MOVE"     ? tr("Moves the selection")
                         : name == u"COPY"   ? tr("Copies the selection, as often as wanted")
                         : name == u"ROTATE" ? tr("Rotates the selection about a base point")
                         : name == u"SCALE"  ? tr("Scales the selection about a base point")
                                             : tr("Mirrors the selection about a line");
    statusBar()->showMessage(what, 5000);
}

void MainWindow::transformSelection(const std::array<double, 6>& m, bool keepOriginals) {
    const char16_t* caption = modify_ == u"MOVE"     ? u"Move"
                              : modify_ == u"COPY"   ? u"Copy"
                              : modify_ == u"ROTATE" ? u"Rotate"
                              : modify_ == u"SCALE"  ? u"Scale"
                                                     : u"Mirror";
    undoRecord(caption).call("TransformSelected", keepOriginals, m[0], m[1], m[2], m[3], m[4],
                             m[5]);
}

// The first point is the base point, or the start of the mirror line, and moves the prompt on. A
// later one completes MOVE, adds a copy for COPY, or becomes an angle or a length for
// modifyNumber.
void MainWindow::modifyPoint(const Point3& p) {
    if (points_.empty()) {
        points_.push_back(p);
        firstPoint_ = p;
        prompt_->setText(modify_ == u"MOVE"     ? tr("Specify second point:")
                         : modify_ == u"COPY"   ? tr("Specify second point or [Exit]:")
                         : modify_ == u"ROTATE" ? tr("Specify rotation angle or [Reference]:")
                         : modify_ == u"SCALE"  ? tr("Specify scale factor or [Reference]:")
                                                : tr("Specify second point of mirror line:"));
        return;
    }
    const Point3 b = points_[0];
    if (modify_ == u"MOVE" || modify_ == u"COPY") {
        // The shift is measured from the base point, not from the last copy: base (1, 1) with
        // clicks at (4, 1) and (6, 1) shifts by 3, then by 5. COPY leaves the tool open for more.
        transformSelection({1, 0, 0, 1, p.x - b.x, p.y - b.y}, modify_ == u"COPY");
        if (modify_ == u"MOVE") endTool();
        refresh();
        return;
    }
    if (modify_ == u"ROTATE") {
        modifyNumber(degreesTo(b, p));
        return;
    }
    if (modify_ == u"SCALE") {
        modifyNumber(std::hypot(p.x - b.x, p.y - b.y));
        return;
    }
    if (points_.size() == 1 && !(std::hypot(p.x - b.x, p.y - b.y) > 0)) return;
    if (points_.size() == 1) {
        points_.push_back(p);
        eraseBand();
        firstPoint_.reset();
        prompt_->setText(tr("Erase source graphics? [Yes/No] <No>:"));
    }
}

void MainWindow::modifyNumber(double value) {
    const Point3 b = points_[0];
    // With a reference, the first number is stored and the next is the new value. ROTATE with
    // reference 30 and then 90 turns by 60; SCALE with reference 4 and then 6 scales by 1.5.
    if (askingReference_) {
        askingReference_ = false;
        reference_ = value;
        prompt_->setText(modify_ == u"ROTATE" ? tr("Specify the new angle:")
                                              : tr("Specify the new length:"));
        return;
    }
    if (modify_ == u"ROTATE") {
        transformSelection(rotationAbout(b, value - reference_.value_or(0)), false);
    } else {
        const double factor = reference_ ? value / *reference_ : value;
        // The negated test also catches NaN, as from 0 / 0, and isfinite catches other divisions
        // by a zero reference.
        if (!(factor > 0) || !std::isfinite(factor)) {
            statusBar()->showMessage(tr("The scale factor must be greater than 0"), 5000);
            return;
        }
        transformSelection(scaleAbout(b, factor), false);
    }
    endTool();
    refresh();
}

bool MainWindow::modifyOption(const QString& typed) {
    const QString o = typed.trimmed().toUpper();
    if ((modify_ == u"ROTATE" || modify_ == u"SCALE") && points_.size() == 1 && !reference_ &&
        !askingReference_ && (o == u"R" || o == u"REFERENCE")) {
        askingReference_ = true;
        prompt_->setText(modify_ == u"ROTATE" ? tr("Specify the reference angle:")
                                              : tr("Specify the reference length:"));
        return true;
    }
    if (modify_ == u"COPY" && (o == u"E" || o == u"EXIT")) {
        endTool();
        return true;
    }
    if (modify_ == u"MIRROR" && points_.size() == 2 &&
        (o == u"Y" || o == u"YES" || o == u"N" || o == u"NO")) {
        // The question is whether to erase the source, so No means keeping it: N or NO passes
        // keepOriginals as true.
        transformSelection(mirrorIn(points_[0], points_[1]), o.startsWith(u'N'));
        endTool();
        refresh();
        return true;
    }
    return false;
}

}  // namespace quillex::app
