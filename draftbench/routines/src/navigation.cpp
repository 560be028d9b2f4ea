/*
 * Zooms, refreshes and regenerates the current view and switches it between model and paper space.
 * The zoom in and zoom out commands go through ZoomBy, which turns redraw off, lets Zoom change
 * the view and then refreshes it. SpaceSwitching holds paint events back during a space switch,
 * and paint failures take their own delayed path to the message box.
 */
#include <QTimer>
#include <array>

#include "draftbench/routines/failure.h"
#include "draftbench/routines/mainroutines.h"
#include "draftbench/routines/waitcursor.h"

namespace draftbench {

namespace {
constexpr double kZoomIn = 0.8;
constexpr double kZoomOut = 1.2;
}  // namespace

// Factor 0 means zoom to extents. Otherwise a view outside mode 0 zooms through its camera, and
// mode 0, or a failure there, resizes the view rectangle about its centre.
void MainRoutines::Zoom(double factor) {
    const host::View& view = engine_.CurrentView;
    if (!view) return;
    // Zoom never reports: a model-space failure falls back to the paper-space rescale, and a
    // failing rescale ends the zoom.
    try {
        if (factor == 0) {
            view.ZoomExtents();
            return;
        }
    } catch (const automation::Error&) {
        return;
    }
    try {
        if (view.SpaceMode() != 0) {
            view.Camera().Zoom(factor);
            return;
        }
    } catch (const automation::Error&) {
    }
    try {
        const double w = view.Width();
        const double h = view.Height();
        const double left = view.Left();
        const double top = view.Top();
        // Top is the upper edge and y grows upwards, so the centre lies at top minus half the
        // height. With left 0, top 60, width 100, height 60 and factor 0.8, the centre is (50, 30)
        // and the new rectangle has left 10, top 54, width 80 and height 48.
        const double cx = left + w / 2;
        const double cy = top - h / 2;
        const double w2 = w * factor;
        const double h2 = h * factor;
        view.setAutoFit(false);
        view.setLeft(cx - w2 / 2);
        view.setTop(cy + h2 / 2);
        view.setWidth(w2);
        view.setHeight(h2);
    } catch (const automation::Error&) {
    }
}

void MainRoutines::ZoomBy(double factor) {
    const host::View& view = engine_.CurrentView;
    if (!view) return;
    try {
        view.setRedrawEnabled(false);
        // Zoom swallows its own automation failures, so redraw is turned on again even when the
        // zoom did nothing.
        Zoom(factor);
        form_.drawingArea().Cls();
        engine_.CurrentView.setRedrawEnabled(true);
        engine_.CurrentView.Refresh();
    } catch (const automation::Error& e) {
        ReportFailure(e);
    }
}

void MainRoutines::mnuViewZoom_In_Click() {
    ZoomBy(kZoomIn);
}

void MainRoutines::mnuViewZoomOut_Click() {
    ZoomBy(kZoomOut);
}

void MainRoutines::mnuViewZoomExtents_Click() {
    const host::View& view = engine_.CurrentView;
    if (!view) return;
    try {
        form_.drawingArea().Cls();
        view.setAutoFit(false);
        view.ZoomExtents();
        view.Refresh();
        view.setAutoFit(true);
    } catch (const automation::Error& e) {
        ReportFailure(e);
    }
}

void MainRoutines::mnuViewRefresh_Click() {
    const host::View& view = engine_.CurrentView;
    if (!view) return;
    try {
        form_.drawingArea().Cls();
        view.Refresh();
    } catch (const automation::Error& e) {
        ReportFailure(e);
    }
}

void MainRoutines::picBox_Paint() {
    if (!engine_.CurrentView || state_.SpaceSwitching) return;
    try {
        engine_.CurrentView.Refresh();
        paintFailureShown_ = false;
    } catch (const automation::Error& e) {
        reportPaintFailure(e);
    }
}

// A failing repaint is shown once until a repaint succeeds again, and never from inside the
// paint event itself (a modal box there would re-enter painting).
void MainRoutines::reportPaintFailure(const automation::Error& failure) {
    if (paintFailureShown_) return;
    paintFailureShown_ = true;
    // The lambda copies the failure, since the caller's reference is gone by the time the timer
    // fires.
    QTimer::singleShot(0, [failure] { ReportFailure(failure); });
}

void MainRoutines::cmSpaceMode_Click() {
    EngineModule& e = engine_;
    if (!e.CurrentView) return;
    try {
        state_.SpaceSwitching = true;
        form_.drawingArea().Cls();
        // The button's caption is the record of the current mode: M means model space, so a click
        // goes to paper, 0; any other caption goes to model, 1.
        const bool toPaper = form_.spaceModeCaption() == QStringLiteral("M");
        const std::int16_t space = toPaper ? 0 : 1;
        e.CurrentView.setSpaceMode(space);
        e.CurrentDrawing.Properties().Item(u"TileMode").setValue(space);
        form_.setSpaceModeCaption(toPaper ? QStringLiteral("P") : QStringLiteral("M"));
        e.CurrentView.ZoomExtents();
        e.CurrentView.Refresh();
        state_.SpaceSwitching = false;
    } catch (const automation::Error& err) {
        // The flag is cleared only after the message closes, so paints that the box sets off are
        // still skipped.
        ReportFailure(err);
        state_.SpaceSwitching = false;
    }
}

void MainRoutines::RegenAll_Click() {
    EngineModule& e = engine_;
    if (!e.CurrentDrawing) return;
    // Regenerating a large drawing takes seconds; the cursor shows the program is at work.
    WaitCursor wait;
    try {
        const host::Graphics graphics = e.CurrentDrawing.Graphics();
        for (const host::Graphic graphic : graphics) {
            graphic.Regenerate();
            // The view travels by reference; keep whatever view the call leaves in it.
            automation::Variant view = e.CurrentView.asVariant();
            graphic.Draw(view);
            e.CurrentView = host::View(automation::Ref(view));
        }
    } catch (const automation::Error& err) {
        // The normal cursor returns before the message box opens; the destructor's own restore
        // then does nothing.
        wait.restore();
        ReportFailure(err);
    }
}

}  // namespace draftbench
