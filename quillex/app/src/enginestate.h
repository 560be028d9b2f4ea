#pragma once

// What the host program's window reads from the engine directly: only what the automation
// objects do not tell (a drawing's revision, unsaved changes, file, undo state, extents, the
// open drawings in order). Everything here reads; nothing changes the engine.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "automation/ref.h"
#include "quillex/engine/application.h"

namespace quillex::app {

struct DrawingState {
    std::string title;
    std::string path;  // empty: never saved
    bool readOnly = false;
    bool modified = false;
    std::uint64_t revision = 0;
    bool canUndo = false;
    bool canRedo = false;
    bool hasView = false;      // the view asked about is still open
    std::size_t selected = 0;  // top-level graphics selected
};

// Nothing when the drawing is closed or the application has quit.
std::optional<DrawingState> drawingState(const automation::Ref& application,
                                         engine::DrawingId drawing, engine::ViewId view = {});

// Has the view draw its lines as wide as their lineweights (`show`), or as its drawing says.
void showLineweights(const automation::Ref& application, engine::DrawingId drawing,
                     engine::ViewId view, bool show);

// The active drawing's id; 0 when there is none (or the application has quit).
engine::DrawingId activeDrawingId(const automation::Ref& application);

// The ids of the open drawings, in order.
std::vector<engine::DrawingId> openDrawingIds(const automation::Ref& application);

// The ids of the first `most` selected top-level graphics, in the drawing's order.
std::vector<engine::GraphicId> selectedGraphicIds(const automation::Ref& application,
                                                  engine::DrawingId drawing, std::size_t most);

// The id of the drawing's newest view (the one Views.Add just made); 0 when it has none.
engine::ViewId newestViewId(const automation::Ref& application, engine::DrawingId drawing);

// The pick aperture in window pixels as the engine reads it (a value that is no usable radius
// counts as the default, as PickPoint's own search does).
double aperturePixels(const automation::Ref& application);

// The drawing itself, to be drawn (printed); nothing when it is closed.
const engine::Drawing* drawingToDraw(const automation::Ref& application, engine::DrawingId drawing);

// The drawing's extents in the view's coordinates; nothing for an empty drawing.
std::optional<engine::ViewBox> drawingExtents(const automation::Ref& application,
                                              engine::DrawingId drawing, engine::ViewId view);

}  // namespace quillex::app
