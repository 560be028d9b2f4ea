/*
 * Turns the ids that objects hold into live engine entities, and turns failures into automation
 * errors that carry the member's name. The lookups build on each other: drawing checks that the
 * application is still running, and graphic and view take the drawing it returned.
 */
#include "session.h"

#include <exception>

#include "quillex/engine/error.h"
#include "viewbinding.h"

namespace quillex::objects {

namespace {
std::string described(std::string_view member, std::string_view message) {
    std::string s(member);
    s += ": ";
    s += message;
    return s;
}
}  // namespace

void fail(std::string_view member, std::string_view message, std::int32_t number) {
    throw automation::Error(number, described(member, message), std::string(member));
}

// Unlike fail, the description is passed on without the member's name in front.
void gone(std::string_view member, std::string_view what) {
    throw automation::Error(automation::Error::kEntityGone, std::string(what), std::string(member));
}

// Call only from inside a catch block: the bare throw needs a current exception, and without one
// the program terminates.
void rethrowFor(std::string_view member) {
    try {
        throw;
    } catch (const automation::Error&) {
        // Already has its own member and number, so it passes unchanged.
        throw;
    } catch (const engine::EngineError& e) {
        fail(member, e.what());
    } catch (const std::bad_alloc&) {
        fail(member, "out of memory", automation::Error::kOutOfMemory);
    } catch (const std::exception& e) {
        fail(member, e.what(), automation::Error::kAutomationError);
    } catch (...) {
        fail(member, "unknown failure", automation::Error::kAutomationError);
    }
}

Session::Session() = default;
Session::~Session() = default;

void Session::checkAlive(std::string_view member) const {
    if (app.hasQuit()) gone(member, "The application has quit");
}

engine::Drawing& Session::drawing(engine::DrawingId id, std::string_view member) {
    checkAlive(member);
    engine::Drawing* d = app.drawing(id);
    if (!d) gone(member, "The drawing has been closed");
    return *d;
}

engine::Index Session::graphic(engine::Drawing& d, engine::GraphicId id, std::string_view member) {
    const engine::Index g = d.find(id);
    if (g == engine::kNone) gone(member, "The graphic has been deleted");
    return g;
}

engine::View& Session::view(engine::Drawing& d, engine::ViewId id, std::string_view member) {
    engine::View* v = d.view(id);
    if (!v) gone(member, "The view has been closed");
    return *v;
}

void Session::pruneBindings() {
    // Asks the application directly because Session::drawing would throw for a closed drawing.
    std::erase_if(bindings, [this](const auto& b) {
        engine::Drawing* d = app.drawing(b.first.first);
        return !d || !d->view(b.first.second);
    });
}

void Session::closeDrawing(engine::DrawingId id) {
    // Closing comes first, since pruneBindings drops what the application no longer finds.
    app.close(id);
    openingWarnings.erase(id);
    pruneBindings();
}

}  // namespace quillex::objects
