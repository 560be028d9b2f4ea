/*
 * Owns the open drawings, tracks the active one, and delays destroying drawings closed while busy_
 * is above zero, so pointers to them stay valid until then.
 */
#include "quillex/engine/application.h"

#include <algorithm>

namespace quillex::engine {

Application::Application() {
    properties_.add("Aperture", Value::i4(5));
    properties_.add("MagnifyStep", Value::r8(2.0));
}

Drawing& Application::addDrawing() {
    auto d = std::make_unique<Drawing>();
    d->setTitle(nextUntitledTitle());
    return adopt(std::move(d));
}

Drawing& Application::adopt(std::unique_ptr<Drawing> drawing) {
    drawing->setId(DrawingId{nextDrawingId_++});
    drawing->setRegenHandler(regen_);
    drawings_.push_back(std::move(drawing));
    active_ = drawings_.back()->id();
    return *drawings_.back();
}

Drawing* Application::drawing(DrawingId id) noexcept {
    for (auto& d : drawings_)
        if (d->id() == id) return d.get();
    return nullptr;
}

void Application::close(DrawingId id) {
    for (auto it = drawings_.begin(); it != drawings_.end(); ++it) {
        if ((*it)->id() != id) continue;
        // Only ownership moves: the emptied slot is erased next, while the drawing keeps its
        // address in closed_.
        if (busy_ > 0) closed_.push_back(std::move(*it));
        drawings_.erase(it);
        break;
    }
    // With drawings 1, 2, 3 and 3 active, closing 3 activates 2; closing 1 leaves 3 active.
    if (active_ == id) active_ = drawings_.empty() ? DrawingId{} : drawings_.back()->id();
}

void Application::closeAll() {
    if (busy_ > 0)
        for (auto& d : drawings_) closed_.push_back(std::move(d));
    drawings_.clear();
    active_ = {};
}

double Application::aperture() const {
    const Property* p = properties_.get("Aperture");
    const double a = p ? p->value.number(5) : 5;
    // NaN fails the comparison too, so it gives 5, as do 0 and 1e6.
    return a > 0 && a < 1e6 ? a : 5;
}

void Application::setRegenHandler(RegenHandler handler) {
    regen_ = std::move(handler);
    for (auto& d : drawings_) d->setRegenHandler(regen_);
}

Application::Busy::~Busy() {
    // With nested Busy objects, only the one bringing the count to zero destroys the parked
    // drawings.
    if (--app_.busy_ == 0) app_.closed_.clear();
}

void Application::quit() {
    closeAll();
    quit_ = true;
}

}  // namespace quillex::engine
