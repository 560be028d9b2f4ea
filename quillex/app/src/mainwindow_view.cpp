// View: zooms, the zoom window, pans and the wheel, as changes of the view's rectangle.

#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <cmath>

#include "automation/error.h"
#include "enginestate.h"
#include "hostrefs/zoomfactor.h"
#include "mainwindow.h"

namespace quillex::app {

namespace {
using automation::Ref;

// The application's zoom factor ("MagnifyStep").
double magnifyStep(const Ref& app) {
    const double step = Ref(Ref(app.get("Properties")).get("Item", u"MagnifyStep"))
                            .get("Value", std::int32_t{0})
                            .toR8();
    if (!host::isZoomFactor(step))
        throw automation::Error(
            automation::Error::kInvalidCall,
            "The zoom factor must be a number greater than 0 and less than 1e15");
    return step;
}

// Each notch of the wheel away from the user shows the drawing this much larger.
constexpr double kWheelStep = 1.25;
}  // namespace

engine::ViewRect MainWindow::viewRect() const {
    return {view_.get("Left").toR8(), view_.get("Top").toR8(), view_.get("Width").toR8(),
            view_.get("Height").toR8()};
}

// Measures what the window shows by converting its top left and bottom right corners. View y grows
// upwards, so the height is top minus bottom: corners (0,100) and (200,0) give left 0, top 100,
// width 200 and height 100.
engine::ViewRect MainWindow::shownRect() const {
    const ViewXY a = toView(0, 0);
    const ViewXY b = toView(picBox->width(), picBox->height());
    return {a.x, a.y, b.x - a.x, a.y - b.y};
}

void MainWindow::showRect(const std::optional<engine::ViewRect>& rect) {
    // No rectangle means the requested change was not possible; the view keeps its present one.
    if (!rect) {
        statusBar()->showMessage(tr("The view cannot be zoomed or moved any further."), 3000);
        return;
    }
    view_.put("Left", rect->left);
    view_.put("Top", rect->top);
    view_.put("Width", rect->width);
    view_.put("Height", rect->height);
    refresh();
}

void MainWindow::zoomByStep(bool in) {
    guarded([&] {
        const double step = magnifyStep(app_);
        const engine::ViewRect shown = shownRect();
        const ViewXY centre = zoomCentre(shown, drawingExtents(app_, drawingId_, viewId_));
        // The factor scales the rectangle, not the drawing. With a step of 2, zooming in passes
        // 0.5: half the width is shown, so the drawing appears twice as large.
        showRect(zoomedAbout(viewRect(), centre, in ? 1.0 / step : step));
    });
}

void MainWindow::mnuViewZoomIn_Click() {
    zoomByStep(true);
}

void MainWindow::mnuViewZoomOut_Click() {
    zoomByStep(false);
}

void MainWindow::mnuViewZoomWindow_Click() {
    startTool(Tool::ZoomWindow, tr("Click the first corner of the area to show"));
}

void MainWindow::mnuViewExtents_Click() {
    guarded([&] {
        view_.call("ZoomExtents");
        refresh();
    });
}

void MainWindow::zoomToWindow(double x, double y) {
    // Both corners are converted before endTool, which clears firstPixel_.
    const ViewXY a = toView(firstPixel_->x, firstPixel_->y);
    const ViewXY b = toView(x, y);
    endTool();
    showRect(spanning(a, b));
}

void MainWindow::wheelZoom(double x, double y, int eighthsOfDegrees) {
    if (!view_) return;
    guarded([&] {
        // 120 eighths of a degree per notch; touchpads send less at a time.
        const double notches = eighthsOfDegrees / 120.0;
        // The exponent is negative because a smaller rectangle shows the drawing larger. One notch
        // away from the user (120) gives 0.8, one towards the user gives 1.25, and half a notch
        // away about 0.89. Zooming about the pointer's position keeps the point under it in place.
        showRect(zoomedAbout(viewRect(), toView(x, y), std::pow(kWheelStep, -notches)));
    });
}

void MainWindow::buildBackgroundToggle() {
    mnuView->addSeparator();
    QAction* dark = mnuView->addAction(tr("Dar&k Background"));
    dark->setObjectName(QStringLiteral("actDarkBackground"));
    dark->setStatusTip(tr("Show the drawing on a dark background, its lines in white"));
    dark->setCheckable(true);
    dark->setChecked(draft_.darkBackground);
    connect(dark, &QAction::toggled, this, [this](bool on) {
        draft_.darkBackground = on;
        draft_.save();
        showBackground();
        guarded([&] { refresh(); });
    });
    showBackground();
    QAction* weights = mnuView->addAction(tr("Li&neweights"));
    weights->setObjectName(QStringLiteral("actLineweights"));
    weights->setStatusTip(tr("Draw lines as wide as their lineweights, in millimetres"));
    weights->setCheckable(true);
    weights->setChecked(draft_.lineweights);
    connect(weights, &QAction::toggled, this, [this](bool on) {
        draft_.lineweights = on;
        draft_.save();
        guarded([&] { refresh(); });
    });
}

void MainWindow::showBackground() {
    // The views draw their lines in contrast with the window's back colour; the light one is
    // the system's.
    picBox->setBackColor(draft_.darkBackground ? QColor(0x21, 0x28, 0x30)
                                               : picBox->palette().color(QPalette::Base));
}

}  // namespace quillex::app
