#pragma once

// The host's automation objects as the programs that embed the engine see them: a fresh
// Application, and the way from it to the engine and back (the host program draws, opens and
// picks through the engine directly and hands objects to plug-ins).

#include "automation/variant.h"
#include "quillex/engine/application.h"

namespace quillex::objects {

// A new Application with no drawings, owned by the caller.
automation::ObjectRef createApplication();

// The engine behind an Application made by createApplication; nullptr for any other object.
engine::Application* engineOf(const automation::ObjectRef& application);

// Objects for engine entities of that application.
automation::ObjectRef drawingObject(const automation::ObjectRef& application,
                                    engine::DrawingId drawing);
automation::ObjectRef graphicObject(const automation::ObjectRef& application,
                                    engine::DrawingId drawing, engine::GraphicId graphic);
automation::ObjectRef viewObject(const automation::ObjectRef& application,
                                 engine::DrawingId drawing, engine::ViewId view);

}  // namespace quillex::objects
