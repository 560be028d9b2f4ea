#pragma once

// The host's automation objects as the programs that embed the engine see them: a fresh
// Application, and the way from it to the engine and back (the host program draws, opens and
// picks through the engine directly and hands objects to plug-ins).

#include <string>
#include <string_view>
#include <vector>

#include "automation/dispatch.h"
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

// The lasting path of an object that stands for an entity of that application, below the
// application ("Drawing/2/Graphic/17", "Drawing/2/Property/TileMode"); empty for any other
// object. Property keys keep letters and digits, other bytes become _XX.
std::string identityPath(const automation::ObjectRef& application,
                         const automation::Dispatch& object);
// The object at such a path; raises kEntityGone when its entity was closed or deleted, and
// Object variable not set for a path that names nothing.
automation::ObjectRef objectAtIdentityPath(const automation::ObjectRef& application,
                                           std::string_view path);

// One page of the nodes below such a path ("" is the application): the drawings under
// "Drawing", a drawing's graphics under "Drawing/2/Graphic", and so on, so that tools can walk
// the tree. `cursor` is empty for the first page, else the `next` of the page before; `next`
// is empty after the last page.
struct ChildPage {
    std::vector<std::string> names;
    std::string next;
};
ChildPage childrenAtIdentityPath(const automation::ObjectRef& application, std::string_view path,
                                 std::string_view cursor, std::size_t count);

}  // namespace quillex::objects
