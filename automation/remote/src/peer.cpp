#include "peer.h"

#include "automation/error.h"
#include "bus.h"

namespace automation::remote {

Peer::Peer(QString service, std::string label)
    : service_(std::move(service)), label_(std::move(label)) {}

Peer::~Peer() = default;

void Peer::drop() {
    gone_ = true;
    // Destroying the objects may release handles elsewhere; let go of them outside the maps.
    auto exports = std::move(exports_);
    exports_.clear();
    ids_.clear();
    journal_.clear();
    exports.clear();
}

ObjectCodec::Handle Peer::exportObject(const ObjectRef& object) {
    if (auto* remote = dynamic_cast<RemoteObject*>(object.get()); remote && &remote->peer() == this)
        return {Origin::Receiver, remote->id(), {}};
    if (gone_) return {Origin::Sender, 0, object->typeName()};
    auto [it, added] = ids_.try_emplace(object.get(), next_);
    if (added) {
        exports_.emplace(next_, Export{object, 0});
        ++next_;
    }
    ++exports_.at(it->second).refs;
    journal_.push_back(it->second);
    return {Origin::Sender, it->second, object->typeName()};
}

ObjectRef Peer::importObject(const Handle& handle) {
    if (handle.origin == Origin::Receiver) return exported(handle.id);
    if (handle.id == 0)
        throw Error(Error::kAutomationError, "Malformed remote call: object handle 0");
    auto& slot = imports_[handle.id];
    if (auto proxy = slot.lock()) {
        proxy->addReceipt();
        return proxy;
    }
    auto proxy =
        std::make_shared<RemoteObject>(shared_from_this(), handle.id, std::string(handle.typeName));
    slot = proxy;
    return proxy;
}

ObjectRef Peer::exported(std::uint64_t id) const {
    auto it = exports_.find(id);
    if (it == exports_.end())
        throw Error(Error::kObjectNotSet,
                    "Unknown object handle " + std::to_string(id) +
                        ": the object was released or was never given to this caller");
    return it->second.object;
}

void Peer::release(std::uint64_t id, std::uint64_t count) {
    auto it = exports_.find(id);
    if (it == exports_.end()) return;
    if (count < it->second.refs) {
        it->second.refs -= count;
        return;
    }
    ObjectRef keep = std::move(it->second.object);
    ids_.erase(keep.get());
    exports_.erase(it);
    // `keep` goes last, after the maps are consistent again.
}

void Peer::forgetImport(std::uint64_t id) {
    auto it = imports_.find(id);
    if (it != imports_.end() && it->second.expired()) imports_.erase(it);
}

void Peer::rollback(std::size_t mark) {
    std::vector<std::uint64_t> undo(journal_.begin() + static_cast<std::ptrdiff_t>(mark),
                                    journal_.end());
    journal_.resize(mark);
    for (std::uint64_t id : undo) release(id, 1);
}

// ---- RemoteObject ------------------------------------------------------------------------

RemoteObject::RemoteObject(std::shared_ptr<Peer> peer, std::uint64_t id, std::string typeName)
    : peer_(std::move(peer)), id_(id), typeName_(std::move(typeName)) {}

RemoteObject::~RemoteObject() {
    peer_->forgetImport(id_);
    if (!peer_->gone())
        if (Bus* bus = Bus::existing()) bus->release(*peer_, id_, receipts_);
}

Variant RemoteObject::invoke(std::string_view member, CallKind kind, std::span<Variant> args) {
    return Bus::instance().invoke(*this, member, kind, args);
}

}  // namespace automation::remote
