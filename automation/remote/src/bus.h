#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QHash>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "automation/dispatch.h"
#include "peer.h"

namespace automation::remote {

inline constexpr char kObjectPath[] = "/org/quillex/Automation";
inline constexpr char kInterface[] = "org.quillex.Automation";

// This process's side of running objects: the names it registered, the peers it talks to and
// the handler of incoming calls. One per process, in the application's thread.
class Bus final : public QDBusVirtualObject {
    Q_OBJECT
  public:
    // Raises when there is no application object, the caller is on another thread or the
    // session bus cannot be reached.
    static Bus& instance();
    // The instance if one exists and may be used now; for destructors.
    static Bus* existing() noexcept;

    void registerName(std::string_view name, ObjectRef object);
    void revokeName(std::string_view name);
    ObjectRef attach(std::string_view name);

    Variant invoke(RemoteObject& object, std::string_view member, CallKind kind,
                   std::span<Variant> args);
    void release(Peer& peer, std::uint64_t id, std::uint64_t count);

    std::size_t exportedHandles() const;
    std::size_t peerCount() const { return static_cast<std::size_t>(peers_.size()); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

  private:
    Bus();
    ~Bus() override;
    static void shutdown();

    std::shared_ptr<Peer> peerFor(const QString& service);
    void verify(Peer& peer);
    void serve(const QDBusMessage& message);
    std::string serveInvoke(Peer& peer, std::string_view payload);
    std::string serveAttach(Peer& peer, std::string_view payload);
    QDBusMessage call(Peer& peer, const QString& method, const std::string& payload);
    Error failure(Peer& peer, const QDBusMessage& reply);
    void peerGone(const QString& service);

    QDBusConnection connection_;
    QDBusServiceWatcher watcher_;
    std::map<std::string, ObjectRef, std::less<>> names_;
    QHash<QString, std::shared_ptr<Peer>> peers_;
};

// The argument of a message of the interface as bytes; raises when it has another shape.
std::string_view payloadOf(const QDBusMessage& message, QByteArray& holder);

}  // namespace automation::remote
