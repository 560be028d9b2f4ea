#pragma once

#include <QDBusConnection>
#include <QString>

#include <memory>
#include <string>
#include <unordered_map>

#include "automation/dispatch.h"

namespace automation::remote {

class RemoteObject;

// Another process as this one reaches it: over the bus by its unique name, or over a private
// connection. Holds the proxies to its objects, one per path.
class Peer final : public std::enable_shared_from_this<Peer> {
  public:
    // `service` is the peer's unique bus name, empty on a private connection.
    Peer(QDBusConnection connection, QString service, QString key, std::string label);

    const QDBusConnection& connection() const noexcept { return connection_; }
    const QString& service() const noexcept { return service_; }
    // What this process's tables know the peer by (its unique name, or its connection).
    const QString& key() const noexcept { return key_; }
    // How errors name the peer: "Quillex.Application" or "the calling process :1.7".
    const std::string& label() const noexcept { return label_; }
    void setLabel(std::string label) { label_ = std::move(label); }

    enum class Trust { Unknown, SameUser, Refused };
    Trust trust = Trust::Unknown;

    bool gone() const noexcept { return gone_; }
    // The peer has left: its proxies fail from now on.
    void drop() { gone_ = true; }

    // The one proxy for a path of this peer.
    std::shared_ptr<RemoteObject> proxy(const QString& path, std::string typeName = {});
    void forget(const QString& path);

  private:
    QDBusConnection connection_;
    QString service_;
    QString key_;
    std::string label_;
    bool gone_ = false;
    std::unordered_map<QString, std::weak_ptr<RemoteObject>> proxies_;
};

// A proxy to an object of another process.
class RemoteObject final : public Dispatch {
  public:
    RemoteObject(std::shared_ptr<Peer> peer, QString path, std::string typeName);
    ~RemoteObject() override;

    Variant invoke(std::string_view member, CallKind kind, std::span<Variant> args) override;
    // Asked of the peer on first use.
    std::string_view typeName() const override;

    Peer& peer() const noexcept { return *peer_; }
    const QString& path() const noexcept { return path_; }
    // The peer counts each time it sent this path; the release gives them all back.
    void addReceipt() noexcept { ++receipts_; }

  private:
    std::shared_ptr<Peer> peer_;
    QString path_;
    std::uint64_t receipts_ = 1;
    mutable std::string typeName_;
};

}  // namespace automation::remote
