#pragma once

// What every object of one Application shares: the engine, the regen-method plug-ins created
// so far, and the window bindings of views. Objects hold the session and ids, never engine
// pointers, and look their entity up on every call.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "automation/dispatch.h"
#include "automation/error.h"
#include "quillex/engine/application.h"
#include "viewbinding.h"

namespace quillex::objects {

class ViewBinding;

struct Session : std::enable_shared_from_this<Session> {
    Session();
    ~Session();

    engine::Application app;
    // Regen-method plug-ins by registered name, created on first use.
    std::map<std::string, automation::ObjectRef, std::less<>> regenMethods;
    // Views bound to picture boxes, by (drawing, view).
    std::map<std::pair<engine::DrawingId, engine::ViewId>, std::unique_ptr<ViewBinding>> bindings;

    // The member that regenerations are reported under (Graphics.Add while it makes one).
    std::string regenContext = "Graphic.Regenerate";
    // Regen methods that regenerate other graphics may not recurse without end.
    int regenDepth = 0;
    // What the last refusal of a name registered as a class of another kind said, for the
    // warning a drawing gets once when it opens.
    std::string regenRefusal;
    // What each drawing could not take when it was read (entities left out, refused regen
    // methods), one warning a line, for its Warning property.
    std::map<engine::DrawingId, std::string> openingWarnings;

    // The entity lookups; each raises the "gone" error naming `member`.
    void checkAlive(std::string_view member) const;
    engine::Drawing& drawing(engine::DrawingId id, std::string_view member);
    engine::Index graphic(engine::Drawing& d, engine::GraphicId id, std::string_view member);
    engine::View& view(engine::Drawing& d, engine::ViewId id, std::string_view member);

    // The plug-in of a regen method, created through the class registry on first use. Only a
    // class registered as a regen method (class name "Regen") is created, so a name in a drawing
    // cannot bring any other library into the host; `asker` ("graphic 9") names who asked in
    // the error.
    automation::ObjectRef regenMethod(const std::string& name, std::string_view member,
                                      std::string_view asker = {});

    // Drops window bindings of views that no longer exist.
    void pruneBindings();
    void closeDrawing(engine::DrawingId id);
};

// A failure of `member` ("Drawing.Close") with a description naming it.
[[noreturn]] void fail(std::string_view member, std::string_view message,
                       std::int32_t number = automation::Error::kInvalidCall);
// The entity behind an object is gone.
[[noreturn]] void gone(std::string_view member, std::string_view what);
// Re-raises an engine failure or any other exception as an automation error of `member`.
[[noreturn]] void rethrowFor(std::string_view member);

}  // namespace quillex::objects
