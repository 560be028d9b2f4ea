/*
 * Looks up peers by key and pairs a bus name with the private connection that stands in for it. An
 * empty service is what marks a peer as private.
 */
#include "peers.h"

#include <algorithm>

namespace automation::remote {

std::shared_ptr<Peer> PeerTable::standInFor(const QString& service) const {
    auto p = standIns_.value(service);
    return p && !p->gone() ? p : nullptr;
}

bool PeerTable::sameProcess(const QString& a, const QString& b) const {
    if (a == b) return true;
    const auto forA = standIns_.value(a), forB = standIns_.value(b);
    return (forA && forA->key() == b) || (forB && forB->key() == a);
}

QStringList PeerTable::closedPrivate() const {
    QStringList closed;
    for (const auto& peer : byKey_)
        if (peer->service().isEmpty() && !peer->connection().isConnected()) closed << peer->key();
    return closed;
}

bool PeerTable::anyPrivate() const {
    return std::any_of(byKey_.cbegin(), byKey_.cend(),
                       [](const auto& p) { return p->service().isEmpty(); });
}

}  // namespace automation::remote
