#pragma once

// Window and crossing selection: which top-level graphics a rectangle of the view plane takes.
// A window (dragged left to right) takes the graphics wholly inside it, a crossing (right to
// left) those inside it or touching its edges; neither takes graphics that do not show
// (invisible, or on a layer that is off or frozen) or lie on a locked layer. Read straight from the
// engine in one pass, since one window may take millions of graphics.

#include <vector>

#include "automation/ref.h"
#include "quillex/engine/drawing.h"

namespace quillex::app {

enum class WindowKind { Window, Crossing };

// Whether a graphic of a drawing of the application can be selected (Drawing::selectable);
// false when it is gone.
bool onPickableLayer(const automation::Ref& application, engine::DrawingId drawing,
                     engine::GraphicId graphic);

std::vector<engine::GraphicId> graphicsInWindow(const engine::Drawing& drawing,
                                                const engine::Projection& projection,
                                                const engine::ViewBox& box, WindowKind kind);

// The same for a drawing of the application, as one of its views projects it; nothing when
// the drawing or view is closed.
std::vector<engine::GraphicId> graphicsInWindow(const automation::Ref& application,
                                                engine::DrawingId drawing, engine::ViewId view,
                                                const engine::ViewBox& box, WindowKind kind);

}  // namespace quillex::app
