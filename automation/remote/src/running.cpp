/*
 * The public functions for running objects, mostly passed on to the process's one Bus. Registering
 * and attaching go through instance(), which may raise; the others that need a Bus use only an
 * existing one, and without it do nothing or answer zero.
 */
#include "automation/remote/running.h"

#include "bus.h"

namespace automation {

void registerActiveObject(std::string_view name, ObjectRef object,
                          std::shared_ptr<const ObjectNaming> naming) {
    remote::Bus::instance().registerName(name, std::move(object), std::move(naming));
}

void revokeActiveObject(std::string_view name) {
    if (remote::Bus* bus = remote::Bus::existing()) bus->revokeName(name);
}

ObjectRef getActiveObject(std::string_view name) {
    return remote::Bus::instance().attach(name);
}

namespace remote {

namespace {
std::chrono::milliseconds g_timeout = std::chrono::seconds(25);
}

void setCallTimeout(std::chrono::milliseconds timeout) {
    if (timeout.count() <= 0) throw Error::invalidCall("the call timeout must be positive");
    g_timeout = timeout;
}

std::chrono::milliseconds callTimeout() {
    return g_timeout;
}

Busy::Busy(std::string_view doing) {
    // setBusy answers false when the thread is already marked, so a nested Busy does not clear the
    // outer one's mark when it ends.
    if (Bus* bus = Bus::existing()) marked_ = bus->setBusy(doing);
}

Busy::~Busy() {
    if (Bus* bus = Bus::existing(); bus && marked_) bus->setBusy({});
}

std::size_t exportedHandleCount() {
    Bus* bus = Bus::existing();
    return bus ? bus->heldCount() : 0;
}

bool talksPrivately(const ObjectRef& proxy) {
    // A null proxy or an object that is no RemoteObject fails the cast, and the answer is false.
    const auto* remote = dynamic_cast<const RemoteObject*>(proxy.get());
    return remote && remote->peer().service().isEmpty();
}

void announceChanges() {
    if (Bus* bus = Bus::existing()) bus->announceChanges();
}

std::size_t peerCount() {
    Bus* bus = Bus::existing();
    return bus ? bus->peerCount() : 0;
}

}  // namespace remote
}  // namespace automation
