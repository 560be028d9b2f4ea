#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

#include "peer.h"

namespace automation::remote {

// The processes this one talks to, by key: a bus client by its unique bus name, a private
// connection by "p2p:" and the connection's name; and, for a process that also serves a
// private socket, the private connection that stands in for its bus name.
class PeerTable {
  public:
    std::shared_ptr<Peer> find(const QString& key) const { return byKey_.value(key); }
    void add(const std::shared_ptr<Peer>& peer) { byKey_.insert(peer->key(), peer); }
    std::shared_ptr<Peer> take(const QString& key) { return byKey_.take(key); }
    // Every peer, leaving the table empty.
    QHash<QString, std::shared_ptr<Peer>> takeAll() { return std::exchange(byKey_, {}); }

    // The private connection standing in for a bus name, while it is not gone.
    std::shared_ptr<Peer> standInFor(const QString& service) const;
    void setStandIn(const QString& service, const std::shared_ptr<Peer>& peer) {
        standIns_.insert(service, peer);
    }
    std::shared_ptr<Peer> takeStandIn(const QString& service) { return standIns_.take(service); }
    // Whether two keys name one process, over the bus and its private connection.
    bool sameProcess(const QString& a, const QString& b) const;

    // Keys of the private connections that have closed.
    QStringList closedPrivate() const;
    bool anyPrivate() const;
    std::size_t size() const { return static_cast<std::size_t>(byKey_.size()); }

  private:
    QHash<QString, std::shared_ptr<Peer>> byKey_;
    QHash<QString, std::shared_ptr<Peer>> standIns_;  // by the bus name they stand in for
};

}  // namespace automation::remote
