/*
 * Answers the window's questions about the engine behind an application reference. The calls look
 * the engine up anew and keep no pointer between them, so a quit application or a closed drawing
 * gives an empty answer. Most go through openDrawing, which turns an id into a drawing or null;
 * those that need no drawing use running. Only showLineweights writes anything, and that to a
 * single view.
 */
#include "enginestate.h"

#include "quillex/objects/host.h"

namespace quillex::app {

namespace {

const engine::Application* running(const automation::Ref& application) {
    const engine::Application* engine = objects::engineOf(application.object());
    return engine && !engine->hasQuit() ? engine : nullptr;
}

engine::Drawing* openDrawing(const automation::Ref& application, engine::DrawingId id) {
    engine::Application* engine = objects::engineOf(application.object());
    return engine && !engine->hasQuit() && !id.isNone() ? engine->drawing(id) : nullptr;
}

}  // namespace

std::optional<DrawingState> drawingState(const automation::Ref& application,
                                         engine::DrawingId drawing, engine::ViewId view) {
    const engine::Drawing* d = openDrawing(application, drawing);
    if (!d) return std::nullopt;
    // The values fill DrawingState by position, so their order must follow its fields. Without a
    // view id, hasView is false.
    return DrawingState{
        d->title(),        d->path(),    d->readOnly(), d->modified(),
        d->revision(),     d->canUndo(), d->canRedo(),  !view.isNone() && d->view(view) != nullptr,
        d->selectedCount()};
}

std::vector<engine::GraphicId> selectedGraphicIds(const automation::Ref& application,
                                                  engine::DrawingId drawing, std::size_t most) {
    std::vector<engine::GraphicId> ids;
    const engine::Drawing* d = openDrawing(application, drawing);
    if (!d || d->selectedCount() == 0) return ids;
    for (const engine::Index g : d->children(engine::Container::topLevel())) {
        // The limit is tested before adding, so a limit of 0 gives no ids.
        if (ids.size() == most) break;
        // A graphic that is selected but not drawn is left out, so the list can be shorter than
        // selectedCount.
        if (d->record(g).selected() && d->record(g).drawn()) ids.push_back(d->record(g).id);
    }
    return ids;
}

void showLineweights(const automation::Ref& application, engine::DrawingId drawing,
                     engine::ViewId view, bool show) {
    engine::Drawing* d = openDrawing(application, drawing);
    engine::View* v = d && !view.isNone() ? d->view(view) : nullptr;
    // Switching off clears the view's own choice instead of storing false, so the drawing's
    // setting decides again.
    if (v) v->lineweights = show ? std::optional<bool>(true) : std::nullopt;
}

engine::DrawingId activeDrawingId(const automation::Ref& application) {
    engine::Application* engine = objects::engineOf(application.object());
    // The engine pointer may be null up to here; running covers both that and an application that
    // has quit.
    if (!running(application)) return {};
    const engine::Drawing* active = engine->activeDrawing();
    return active ? active->id() : engine::DrawingId{};
}

std::vector<engine::DrawingId> openDrawingIds(const automation::Ref& application) {
    std::vector<engine::DrawingId> ids;
    engine::Application* engine = objects::engineOf(application.object());
    if (!running(application)) return ids;
    for (std::size_t i = 0; i < engine->drawingCount(); ++i)
        ids.push_back(engine->drawingAt(i).id());
    return ids;
}

engine::ViewId newestViewId(const automation::Ref& application, engine::DrawingId drawing) {
    const engine::Drawing* d = openDrawing(application, drawing);
    return d && !d->views().empty() ? d->views().back()->id : engine::ViewId{};
}

double aperturePixels(const automation::Ref& application) {
    const engine::Application* engine = running(application);
    return engine ? engine->aperture() : 5.0;
}

const engine::Drawing* drawingToDraw(const automation::Ref& application,
                                     engine::DrawingId drawing) {
    // The pointer is borrowed from the engine, so ask again by id after anything that may close
    // the drawing.
    return openDrawing(application, drawing);
}

std::optional<engine::ViewBox> drawingExtents(const automation::Ref& application,
                                              engine::DrawingId drawing, engine::ViewId view) {
    const engine::Drawing* d = openDrawing(application, drawing);
    const engine::View* v = d ? d->view(view) : nullptr;
    if (!v) return std::nullopt;
    // Extents are measured through this view's projection, so two views of one drawing can give
    // different boxes.
    const engine::ViewBox box = d->viewExtents(v->projection());
    if (box.empty()) return std::nullopt;
    return box;
}

}  // namespace quillex::app
