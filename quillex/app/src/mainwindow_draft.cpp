// The drafting aids: running object snaps (F3) and their kinds, ortho (F8), polar tracking
// (F10) at a chosen angle, the grid (F7 shows it, F9 snaps to it) with its spacing; the point
// they make of the pointer, its marker and the name of what placed it.

#include <QInputDialog>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>
#include <cmath>
#include <numbers>

#include "automation/error.h"
#include "enginestate.h"
#include "mainwindow.h"
#include "tracking.h"

namespace quillex::app {

namespace {
using automation::CallKind;
using automation::Ref;
using automation::Variant;

// SnapMode is read as a set of bits, and this is the one that resolvePoint tests. A mode of 12 (8
// + 4) has it, a mode of 4 does not.
constexpr std::int32_t kSnapToVertex = 8;

// Both strings are kept untranslated and go through tr() where they are used. The caption carries
// the menu mnemonic, the name is plain text.
struct SnapInfo {
    SnapKind kind;
    const char* caption;
    const char* name;  // in the tooltip at the marker
};
// The entries must stand in the order of the SnapKind values, because resolvePoint finds a kind's
// name by using the kind itself as the index. The translation context has to stay the class whose
// tr() looks the strings up.
constexpr SnapInfo kSnapInfo[] = {
    {SnapKind::Endpoint, QT_TRANSLATE_NOOP("quillex::app::MainWindow", "&Endpoint"),
     QT_TRANSLATE_NOOP("quillex::app::MainWindow", "Endpoint")},
    {SnapKind::Midpoint, QT_TRANSLATE_NOOP("quillex::app::MainWindow", "&Midpoint"),
     QT_TRANSLATE_NOOP("quillex::app::MainWindow", "Midpoint")},
    {SnapKind::Centre, QT_TRANSLATE_NOOP("quillex::app::MainWindow", "&Centre"),
     QT_TRANSLATE_NOOP("quillex::app::MainWindow", "Centre")},
    {SnapKind::Quadrant, QT_TRANSLATE_NOOP("quillex::app::MainWindow", "&Quadrant"),
     QT_TRANSLATE_NOOP("quillex::app::MainWindow", "Quadrant")},
    {SnapKind::Intersection, QT_TRANSLATE_NOOP("quillex::app::MainWindow", "&Intersection"),
     QT_TRANSLATE_NOOP("quillex::app::MainWindow", "Intersection")},
    {SnapKind::Perpendicular, QT_TRANSLATE_NOOP("quillex::app::MainWindow", "&Perpendicular"),
     QT_TRANSLATE_NOOP("quillex::app::MainWindow", "Perpendicular")},
    {SnapKind::Tangent, QT_TRANSLATE_NOOP("quillex::app::MainWindow", "&Tangent"),
     QT_TRANSLATE_NOOP("quillex::app::MainWindow", "Tangent")},
    {SnapKind::Nearest, QT_TRANSLATE_NOOP("quillex::app::MainWindow", "&Nearest"),
     QT_TRANSLATE_NOOP("quillex::app::MainWindow", "Nearest")},
};
// This ties the number of entries to the number of kinds, so a new kind does not compile until it
// has a row here. It checks the count only; the order is up to whoever edits the table.
static_assert(std::size(kSnapInfo) == kSnapKindCount);

// The marker of each kind, in the shapes CAD users know, about `c`, `r` pixels out.
std::vector<std::array<double, 4>> markerLines(SnapKind kind, double cx, double cy) {
    // Window pixels, with y growing downwards, so `t` is the upper edge. Every shape fits a box 10
    // pixels wide, whatever the zoom.
    constexpr double r = 5;
    const double l = cx - r, t = cy - r, rt = cx + r, b = cy + r;
    switch (kind) {
        case SnapKind::Endpoint:  // a square
            return {{l, t, rt, t}, {rt, t, rt, b}, {rt, b, l, b}, {l, b, l, t}};
        case SnapKind::Midpoint:  // a triangle
            return {{l, b, cx, t}, {cx, t, rt, b}, {rt, b, l, b}};
        case SnapKind::Centre:
        case SnapKind::Tangent: {  // a circle (with a tangent on top)
            std::vector<std::array<double, 4>> lines;
            constexpr int kSides = 12;
            for (int k = 0; k < kSides; ++k) {
                const double a = 2 * 3.14159265358979 * k / kSides;
                const double e = 2 * 3.14159265358979 * (k + 1) / kSides;
                // Twelve chords of 30 degrees each, every one starting where the last ended, so
                // the outline closes on itself.
                lines.push_back({cx + r * std::cos(a), cy + r * std::sin(a), cx + r * std::cos(e),
                                 cy + r * std::sin(e)});
            }
            if (kind == SnapKind::Tangent) lines.push_back({l, t, rt, t});
            return lines;
        }
        case SnapKind::Quadrant:  // a diamond
            return {{cx, t, rt, cy}, {rt, cy, cx, b}, {cx, b, l, cy}, {l, cy, cx, t}};
        case SnapKind::Intersection:  // a cross
            return {{l, t, rt, b}, {l, b, rt, t}};
        case SnapKind::Perpendicular:  // a right angle on a base line
            return {{l, b, rt, b}, {l, b, l, t}, {l, cy, cx, cy}, {cx, cy, cx, b}};
        case SnapKind::Nearest:  // an hourglass
            return {{l, t, rt, t}, {rt, t, l, b}, {l, b, rt, b}, {rt, b, l, t}};
    }
    return {};
}

}  // namespace

// Loads the settings before any action exists, then builds the actions and finally brings them
// into line with the settings. The Tools menu must already be there, since the new menu is
// inserted in front of it.
void MainWindow::buildDraftMenu() {
    draft_ = DraftSettings::load();
    mnuDraft = new QMenu(tr("&Drafting"), this);
    menuBar()->insertMenu(mnuTools->menuAction(), mnuDraft);

    // The pointer to member lets one loop and one handler serve all the switches: each row says
    // which bool of draft_ it flips.
    struct Toggle {
        const char* caption;
        const char* hint;
        bool DraftSettings::*flag;
        Qt::Key key;
        const char* shortName;  // on the toolbar
    };
    const Toggle toggles[] = {
        {QT_TR_NOOP("Object &Snap"), QT_TR_NOOP("Take points from the running object snaps"),
         &DraftSettings::objectSnap, Qt::Key_F3, QT_TR_NOOP("OSNAP")},
        {QT_TR_NOOP("&Ortho"), QT_TR_NOOP("Keep lines horizontal or vertical"),
         &DraftSettings::ortho, Qt::Key_F8, QT_TR_NOOP("ORTHO")},
        {QT_TR_NOOP("Polar &Tracking"),
         QT_TR_NOOP("Hold lines to multiples of the polar angle when the pointer is near one"),
         &DraftSettings::polar, Qt::Key_F10, QT_TR_NOOP("POLAR")},
        {QT_TR_NOOP("&Grid"), QT_TR_NOOP("Show the grid"), &DraftSettings::grid, Qt::Key_F7,
         QT_TR_NOOP("GRID")},
        {QT_TR_NOOP("Snap to Gri&d"), QT_TR_NOOP("Take points from the grid"),
         &DraftSettings::gridSnap, Qt::Key_F9, QT_TR_NOOP("SNAP")},
    };
    // Set while the loop handles the object snap row and used after the loop without a check, so
    // that row must stay in the table.
    QMenu* kinds = nullptr;
    for (const Toggle& t : toggles) {
        QAction* a = mnuDraft->addAction(tr(t.caption));
        a->setStatusTip(tr(t.hint));
        // The mnemonic mark is stripped for the tooltip: "Object &Snap" with F3 reads "Object Snap
        // (F3)".
        a->setToolTip(QStringLiteral("%1 (%2)").arg(
            tr(t.caption).remove(u'&'), QKeySequence(t.key).toString(QKeySequence::NativeText)));
        // A tool button takes its text from its default action's icon text, so this is what the
        // status bar shows while the menu keeps the full caption.
        a->setIconText(tr(t.shortName));
        a->setShortcut(QKeySequence(t.key));
        a->setCheckable(true);
        // Copied because the handler outlives both `t` and the local table it refers to.
        const auto flag = t.flag;
        connect(a, &QAction::toggled, this, [this, flag](bool on) {
            // syncDraftActions sets the check marks and so fires this signal again. By then draft_
            // already holds the new value, and this test ends the round. For example, switching
            // ortho on clears draft_.polar, the sync unchecks the polar action, and its handler
            // finds nothing left to do.
            if (draft_.*flag == on) return;
            draft_.*flag = on;
            // Ortho and polar tracking bend the same point: one at a time.
            if (on && flag == &DraftSettings::ortho) draft_.polar = false;
            if (on && flag == &DraftSettings::polar) draft_.ortho = false;
            draft_.save();
            syncDraftActions();
            // Only the grid is part of the drawn picture. The other switches take effect the next
            // time a point is resolved.
            if (flag == &DraftSettings::grid) guarded([&] { refresh(); });
        });
        // On the status bar too, as CAD users find them.
        auto* button = new QToolButton(this);
        button->setDefaultAction(a);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        statusBar()->addPermanentWidget(button);
        draftToggles_.push_back({a, t.flag});
        if (t.flag == &DraftSettings::objectSnap) {
            kinds = mnuDraft->addMenu(tr("&Running Snaps"));
            kinds->menuAction()->setStatusTip(tr("Choose which object snaps F3 switches on"));
        } else if (t.flag == &DraftSettings::polar) {
            QAction* angle = mnuDraft->addAction(tr("Polar &Angle..."));
            angle->setStatusTip(tr("Choose the angle polar tracking follows multiples of"));
            connect(angle, &QAction::triggered, this, [this] {
                const QStringList angles = {QStringLiteral("5"),  QStringLiteral("10"),
                                            QStringLiteral("15"), QStringLiteral("22.5"),
                                            QStringLiteral("30"), QStringLiteral("45"),
                                            QStringLiteral("90")};
                bool ok = false;
                const QString current = QString::number(draft_.polarDegrees);
                const QString chosen = QInputDialog::getItem(
                    this, tr("Polar Angle"), tr("Track multiples of (degrees):"), angles,
                    std::max<int>(0, static_cast<int>(angles.indexOf(current))), true, &ok);
                const double degrees = chosen.toDouble(&ok);
                // Written as !(degrees > 0) so that a NaN is turned away as well as zero and
                // negative angles. The list is editable, so any text can arrive here.
                if (!ok || !(degrees > 0) || degrees > 180) return;
                draft_.polarDegrees = degrees;
                draft_.save();
            });
        } else if (t.flag == &DraftSettings::gridSnap) {
            QAction* spacing = mnuDraft->addAction(tr("Grid S&pacing..."));
            spacing->setStatusTip(tr("Choose how far apart the grid's points are"));
            connect(spacing, &QAction::triggered, this, [this] {
                bool ok = false;
                const double d = QInputDialog::getDouble(this, tr("Grid Spacing"), tr("Spacing:"),
                                                         draft_.gridSpacing, 1e-9, 1e12, 6, &ok);
                // A cancelled dialog leaves the stored spacing alone, and only a positive one is
                // ever stored from here.
                if (!ok || !(d > 0)) return;
                draft_.gridSpacing = d;
                draft_.save();
                guarded([&] { refresh(); });
            });
        }
    }
    for (const SnapInfo& info : kSnapInfo) {
        QAction* a = kinds->addAction(tr(info.caption));
        a->setStatusTip(tr("Snap to this point of graphics: %1").arg(tr(info.name)));
        a->setToolTip(tr(info.name));
        a->setCheckable(true);
        const SnapKind kind = info.kind;
        connect(a, &QAction::toggled, this, [this, kind](bool on) {
            // The same guard against the sync's own signals as for the switches above. The kinds
            // do not exclude one another, so no sync is needed after a change.
            if (draft_.snaps.has(kind) == on) return;
            draft_.snaps.set(kind, on);
            draft_.save();
        });
        // Stored by kind because syncDraftActions turns the index back into a SnapKind. Every slot
        // must be filled before that call, as it uses them all unchecked.
        snapKindActions_[static_cast<std::size_t>(kind)] = a;
    }
    syncDraftActions();
}

// Carries draft_ over to the check marks, never the other way. Change draft_ first and then call
// this; otherwise the handlers take the old marks for a user's choice.
void MainWindow::syncDraftActions() {
    for (const DraftToggle& t : draftToggles_) t.action->setChecked(draft_.*t.flag);
    for (std::size_t k = 0; k < snapKindActions_.size(); ++k)
        snapKindActions_[k]->setChecked(draft_.snaps.has(static_cast<SnapKind>(k)));
}

// The call takes three world coordinates and fills the last three slots with the view's. The depth
// in the last slot is dropped, as drafting works in the plane of the view.
ViewXY MainWindow::viewOf(const engine::Point3& p) const {
    std::array<Variant, 6> wv{p.x, p.y, p.z, Variant(), Variant(), Variant()};
    view_.invoke("WorldToView", CallKind::Method, wv);
    return {wv[3].toR8(), wv[4].toR8()};
}

// View units per window pixel, measured between two neighbouring pixels. Using the distance rather
// than the difference in x keeps it right in a turned view.
double MainWindow::pixelSize() const {
    const ViewXY a = toView(0, 0), b = toView(1, 0);
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Turns a window position into a world point, by falling priority: an object snap, then ortho or
// polar tracking from the base, then the grid, then the bare pointer. Snaps return at once, so
// ortho cannot pull a point off the end it snapped to. `how` stays empty when nothing moved the
// point, and callers rely on that.
MainWindow::ResolvedPoint MainWindow::resolvePoint(double x, double y) {
    const ViewXY at = toView(x, y);
    const double pixel = pixelSize();
    // Pixels become view units here, so the reach looks the same at any zoom: 10 pixels at 0.25
    // units per pixel is 2.5 units.
    const double aperture = aperturePixels(app_) * pixel;
    // The line tool's base: what ortho, polar tracking and perpendicular work from.
    const std::optional<engine::Point3> base =
        isDrawingTool() || tool_ == Tool::Modify ? firstPoint_ : std::optional<engine::Point3>();
    // The host's SnapMode "snap to vertex" snaps to ends whatever F3 says.
    SnapKinds kinds = draft_.objectSnap ? draft_.snaps : SnapKinds{};
    // Added to the local copy only, so the user's saved choice of kinds is not touched.
    if ((app_.get("SnapMode").toI4() & kSnapToVertex) != 0) kinds.set(SnapKind::Endpoint, true);
    if (const auto snap = findSnap(app_, drawingId_, viewId_, {at.x, at.y, aperture, kinds, base}))
        return {snap->at, tr(kSnapInfo[static_cast<std::size_t>(snap->kind)].name), snap->kind};
    ViewXY p = at;
    QString how;
    if (base) {
        const ViewXY from = viewOf(*base);
        if (draft_.ortho) {
            p = orthoPoint(from, p);
            how = tr("Ortho");
        } else if (draft_.polar) {
            // The reach is twice that of the object snaps. With the pointer further than that from
            // a tracked direction there is no result, `how` stays empty and the grid below gets
            // its turn.
            if (const auto polar = polarPoint(from, p, draft_.polarDegrees, 2 * aperture)) {
                p = polar->at;
                // Distance from the base, then direction: a point 3 across and 3 up, held at 45
                // degrees, reads "Polar: 4.24264 < 45°".
                how = tr("Polar: %1 < %2°")
                          .arg(std::hypot(p.x - from.x, p.y - from.y), 0, 'g', 6)
                          .arg(polar->degrees);
            }
        }
    }
    if (how.isEmpty() && draft_.gridSnap) {
        p = gridPoint(p, draft_.gridSpacing);
        how = tr("Grid");
    }
    // A point that was not snapped has no depth of its own, so it is put at view depth 0. A
    // snapped point returned earlier and keeps the world position it was found at.
    std::array<Variant, 6> wv{p.x, p.y, 0.0, Variant(), Variant(), Variant()};
    view_.invoke("ViewToWorld", CallKind::Method, wv);
    return {{wv[3].toR8(), wv[4].toR8(), wv[5].toR8()}, how, std::nullopt};
}

// Resolves the pointer, then rebuilds everything that follows it: the stored world point, the
// rubber band, the snap marker and the text. Band and marker are drawn from the resolved point,
// not the raw pointer, so the user sees what a click would take.
void MainWindow::trackPointer(double x, double y) {
    const ResolvedPoint p = resolvePoint(x, y);
    const WindowPoint w = toWindow(p.at);
    pointer_ = p.at;
    std::vector<Segment> band;
    if (firstPoint_ && tool_ == Tool::Rectangle) {
        const WindowPoint a = toWindow(*firstPoint_);
        // The sides run along the window's axes: from (10, 10) to (30, 20) the other corners are
        // (30, 10) and (10, 20).
        band = {{a, {w.x, a.y}}, {{w.x, a.y}, w}, {w, {a.x, w.y}}, {{a.x, w.y}, a}};
    } else if (firstPoint_ && tool_ == Tool::Circle && circleBy_ == CircleBy::Centre) {
        // The circle the click would make, and its radius.
        const WindowPoint c = toWindow(*firstPoint_);
        const double r = std::hypot(w.x - c.x, w.y - c.y);
        constexpr int kSides = 48;
        for (int k = 0; k < kSides; ++k) {
            const double a = 2 * std::numbers::pi * k / kSides;
            const double b = 2 * std::numbers::pi * (k + 1) / kSides;
            band.push_back({{c.x + r * std::cos(a), c.y + r * std::sin(a)},
                            {c.x + r * std::cos(b), c.y + r * std::sin(b)}});
        }
        band.push_back({c, w});
    } else if (const auto bulge = tool_ == Tool::Polyline && polylineArc_ && firstPoint_
                                      ? arcBulgeTo(p.at)
                                      : std::nullopt;
               bulge && *bulge != 0) {
        // The arc segment the click would add.
        const engine::Point3 a = *firstPoint_;
        const double vx = p.at.x - a.x, vy = p.at.y - a.y;
        // The bulge is the tangent of a quarter of the sweep, and `k` places the centre off the
        // chord's middle, in chord lengths. From (0, 0) to (2, 0) with bulge 1, k is 0, the centre
        // is (1, 0), the radius 1 and the sweep half a turn. A negative bulge flips the signs of
        // both `k` and the sweep, so the arc bends to the other side.
        const double k = (1 - *bulge * *bulge) / (4 * *bulge);
        const engine::Point3 c{a.x + vx / 2 - vy * k, a.y + vy / 2 + vx * k, a.z};
        const double r = std::hypot(a.x - c.x, a.y - c.y);
        const double from = std::atan2(a.y - c.y, a.x - c.x), sweep = 4 * std::atan(*bulge);
        constexpr int kSteps = 32;
        WindowPoint last = toWindow(a);
        for (int i = 1; i <= kSteps; ++i) {
            const double t = from + sweep * i / kSteps;
            // The arc is computed in world units and each point is converted by itself, so it
            // follows the zoom and turn of the view.
            const WindowPoint next = toWindow({c.x + r * std::cos(t), c.y + r * std::sin(t), a.z});
            band.push_back({last, next});
            last = next;
        }
    } else if (firstPoint_ && (isDrawingTool() || tool_ == Tool::Modify)) {
        band.push_back({toWindow(*firstPoint_), w});
    }
    // The marker goes into the same band as the rubber lines, so it is replaced along with them on
    // the next move.
    if (p.snap)
        for (const auto& l : markerLines(*p.snap, w.x, w.y))
            band.push_back({{l[0], l[1]}, {l[2], l[3]}});
    setBand(std::move(band));
    tracking_->setText(p.how);
    // Without this the tooltip of an earlier snap would linger after the pointer had left it.
    if (p.how.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // Shifted by 12 pixels to clear the marker, which reaches 5 pixels from the point.
    const QPoint tip(static_cast<int>(w.x) + 12, static_cast<int>(w.y) + 12);
    QToolTip::showText(picBox->mapToGlobal(tip), p.how, picBox);
}

void MainWindow::drawGrid() {
    if (!draft_.grid) return;
    const double pixel = pixelSize();
    // Too dense to tell apart: the grid shows only as far as its points stay apart.
    constexpr double kClosestPixels = 6;
    // The first test also shields the division from a zero pixel size. With a spacing of 10 and 2
    // units per pixel the dots would be 5 pixels apart, so none are drawn. The limit also bounds
    // the work, since every dot costs a call to the view.
    if (!(pixel > 0) || draft_.gridSpacing / pixel < kClosestPixels) {
        statusBar()->showMessage(tr("The grid is too dense to show at this zoom."), 3000);
        return;
    }
    const engine::ViewRect shown = shownRect();
    const double s = draft_.gridSpacing;
    QImage& surface = picBox->surface();
    const QRgb dot = qRgb(128, 128, 128);
    // Starts at the first multiple of the spacing inside the view, so the dots stay put while
    // panning: with a left edge of -7 and a spacing of 5, ceil(-1.4) * 5 gives -5. View y grows
    // upwards, so the rows run from top - height up to top.
    for (double gx = std::ceil(shown.left / s) * s; gx <= shown.left + shown.width; gx += s) {
        for (double gy = std::ceil((shown.top - shown.height) / s) * s; gy <= shown.top; gy += s) {
            std::array<Variant, 5> sv{gx, gy, Variant(), Variant(), Variant()};
            view_.invoke("ViewToScreen", CallKind::Method, sv);
            // floor rather than a bare cast, which would round -0.4 to 0 and draw a dot from just
            // outside on the edge.
            const int px = static_cast<int>(std::floor(sv[2].toR8()));
            const int py = static_cast<int>(std::floor(sv[3].toR8()));
            // A dot exactly on the far edge can land one pixel beyond the image, where setPixel
            // must not be called.
            if (surface.rect().contains(px, py)) surface.setPixel(px, py, dot);
        }
    }
    picBox->flush();
}

}  // namespace quillex::app
