/*
 * Starts the automation engine through a factory, binds a view of the current drawing to the
 * picture area, picks graphics under the pointer and shuts everything down. StartEngine has to
 * succeed before a drawing can be opened, and AttachView needs CurrentDrawing set first. The
 * handles are shared with the menu and mouse routines, for which an empty handle means that
 * nothing is open.
 */
#include "draftbench/routines/enginemodule.h"

#include <string_view>

#include "automation/classregistry.h"
#include "draftbench/routines/cameramodule.h"
#include "draftbench/routines/failure.h"
#include "platform/windowhelpers.h"

namespace draftbench {

namespace {
constexpr std::int16_t kModelSpace = 1;
constexpr std::int16_t kPaperSpace = 0;
constexpr std::string_view kEngineClass = "Quillex.Application";
}  // namespace

// Creation waits until StartEngine calls the returned function; nothing is started here.
EngineFactory registeredEngine() {
    return [] { return automation::createObject(kEngineClass); };
}

void loadRegisteredEngineLibrary() {
    try {
        automation::loadClassLibrary(kEngineClass);
    } catch (const automation::Error&) {
        // StartEngine reports it when it creates the engine.
    }
}

EngineModule::EngineModule(EngineFactory factory) : factory_(std::move(factory)) {}

void EngineModule::StartEngine() {
    try {
        EngineApp = host::Application(factory_());
        EngineDrawings = EngineApp.Drawings();
    } catch (const automation::Error& e) {
        ReportFailure(e);
    }
}

// Releases from the inside out: view, drawing, collection, application. Each engine call is
// wrapped on its own, so a failing Close still lets Quit run, and the handles are emptied whether
// or not the call worked.
void EngineModule::StopEngine() {
    platform::skipOnFailure([&] {
        if (CurrentView) CurrentView.Close();
    });
    CurrentView = {};
    platform::skipOnFailure([&] {
        if (CurrentDrawing) CurrentDrawing.Close(false);
    });
    CurrentDrawing = {};
    EngineDrawings = {};
    platform::skipOnFailure([&] {
        if (EngineApp) EngineApp.Quit();
    });
    EngineApp = {};
}

void EngineModule::AttachView(PictureArea& picBox) {
    try {
        CurrentViews = CurrentDrawing.Views();
        CurrentView = CurrentViews.Add();
        CurrentView.setViewKind(std::int16_t(1));
        CurrentView.setWindowHandle(picBox.hWnd());
        const platform::TwipsRect place = picBox.placement();
        CurrentView.setLeft(place.left);
        CurrentView.setTop(place.top);
        CurrentView.setHeight(place.height);
        CurrentView.setWidth(place.width);
        CurrentView.setActive(true);
        // Redraw stays off until the space mode and the viewpoint are set; each branch further
        // down turns it on again.
        CurrentView.setRedrawEnabled(false);
        CurrentView.setAutoFit(false);
        const automation::Variant tileMode = CurrentDrawing.Properties().Item(u"TileMode").Value();
        if (tileMode.toR8() == 1) {
            CurrentView.setSpaceMode(kModelSpace);
            SetStandardView(CurrentView, TopView);
        } else {
            CurrentView.setSpaceMode(kPaperSpace);
        }
        picBox.Refresh();
        if (CurrentView.SpaceMode() == 1) {
            SetStandardView(CurrentView, TopView);
            CurrentView.setRedrawEnabled(true);
            CurrentView.Refresh();
        } else {
            CurrentView.ZoomExtents();
            CurrentView.setRedrawEnabled(true);
        }
    } catch (const automation::Error& e) {
        ReportFailure(e);
    }
}

// The aperture is a length on screen, so two screen points that far apart are mapped into the
// view, and the limit is the squared distance between them. If 10 pixels map to 5 view units, the
// limit is 25. Only the first entry is considered. Finding nothing also clears the drawing's
// selection, while a hit beyond the limit leaves it alone.
host::PickEntry EngineModule::pickWithinAperture(double x, double y) const {
    const host::Point2 at = CurrentView.ScreenToView(x, y);
    const host::PickResult picked = CurrentView.PickPoint(at.x, at.y);
    const double aperture = EngineApp.Properties().Item(u"Aperture").Value().toR8();
    const host::Point2 origin = CurrentView.ScreenToView(0, 0);
    const host::Point2 reach = CurrentView.ScreenToView(0, aperture);
    const double limit =
        (reach.x - origin.x) * (reach.x - origin.x) + (reach.y - origin.y) * (reach.y - origin.y);
    if (picked.Count() == 0) {
        CurrentDrawing.Graphics().UnselectAll();
        return {};
    }
    const host::PickEntry first = picked.Item(std::int16_t(0));
    if (first.Distance() > limit) return {};
    return first;
}

host::Graphic EngineModule::PickGraphic(double x, double y) const {
    const host::PickEntry entry = pickWithinAperture(x, y);
    return entry ? entry.Graphic() : host::Graphic();
}

host::Vertex EngineModule::PickVertex(double x, double y) const {
    const host::PickEntry entry = pickWithinAperture(x, y);
    return entry ? entry.Vertex() : host::Vertex();
}

}  // namespace draftbench
