/*
 * Keeps one live proxy per path of a peer and gives the peer its objects back when a proxy dies. A
 * proxy owns its peer while the peer only holds weak references to proxies, so neither keeps the
 * other alive forever.
 */
#include "peer.h"

#include "bus.h"
#include "protocol.h"

namespace automation::remote {

Peer::Peer(QDBusConnection connection, QString service, QString key, std::string label)
    : connection_(std::move(connection)),
      service_(std::move(service)),
      key_(std::move(key)),
      label_(std::move(label)) {}

std::shared_ptr<RemoteObject> Peer::proxy(const QString& path, std::string typeName) {
    auto& slot = proxies_[path];
    if (auto existing = slot.lock()) {
        // The peer counted this sending too, so the existing proxy must give it back later. A new
        // proxy starts with one receipt.
        existing->addReceipt();
        return existing;
    }
    auto made = std::make_shared<RemoteObject>(shared_from_this(), path, std::move(typeName));
    slot = made;
    return made;
}

void Peer::forget(const QString& path) {
    auto it = proxies_.find(path);
    // A newer proxy may already occupy the slot when an old one is destroyed; only a dead entry is
    // removed.
    if (it != proxies_.end() && it->second.expired()) proxies_.erase(it);
}

RemoteObject::RemoteObject(std::shared_ptr<Peer> peer, QString path, std::string typeName)
    : peer_(std::move(peer)), path_(std::move(path)), typeName_(std::move(typeName)) {}

RemoteObject::~RemoteObject() {
    peer_->forget(path_);
    // Objects with an identity need no release; held ones are let go of at once.
    if (!peer_->gone() && path_.startsWith(QLatin1String(kHeldPrefix)))
        if (Bus* bus = Bus::existing()) bus->release(*peer_, path_, receipts_);
}

Variant RemoteObject::invoke(std::string_view member, CallKind kind, std::span<Variant> args) {
    return Bus::instance().invoke(*this, member, kind, args);
}

std::string_view RemoteObject::typeName() const {
    if (typeName_.empty()) {
        Bus* bus = Bus::existing();
        // An empty answer is not kept, so the next call asks again.
        typeName_ = bus ? bus->typeNameOf(*peer_, path_) : std::string();
        if (typeName_.empty()) return "Object";
    }
    return typeName_;
}

}  // namespace automation::remote
