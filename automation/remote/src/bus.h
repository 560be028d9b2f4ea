#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QHash>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "automation/dispatch.h"
#include "automation/remote/running.h"
#include "held.h"
#include "peer.h"
#include "peers.h"
#include "values.h"

class QDBusServer;

namespace automation::remote {

// This process's side of running objects: the server of its registered names on the bus and
// on its private socket. One per process, in the application's thread. What it keeps is in
// two tables of their own, the objects held for other connections (held.h) and the peers it
// talks to (peers.h); its own work is split by direction: names, peers and calls out in
// bus.cpp, calls in (methods, properties, introspection, the object manager) in serve.cpp.
class Bus final : public QDBusVirtualObject {
    Q_OBJECT
  public:
    // Raises when there is no application object, the caller is on another thread or the
    // session bus cannot be reached.
    static Bus& instance();
    // The instance if one exists and may be used now; for destructors.
    static Bus* existing() noexcept;

    void registerName(std::string_view name, ObjectRef object,
                      std::shared_ptr<const ObjectNaming> naming);
    void revokeName(std::string_view name);
    ObjectRef attach(std::string_view name);

    Variant invoke(RemoteObject& object, std::string_view member, CallKind kind,
                   std::span<Variant> args);
    // Gives back `receipts` sendings of a held object of `peer` (0: all of them).
    void release(Peer& peer, const QString& path, std::uint64_t receipts);
    void sendPendingReleases();
    std::string typeNameOf(Peer& peer, const QString& path);

    std::size_t heldCount() const;
    // Signals what changed in the registered trees since the last look.
    void announceChanges();

    // Marks the thread busy with `doing` (see remote::Busy), or no longer with an empty one;
    // false when it was already marked.
    bool setBusy(std::string_view doing);
    std::size_t peerCount() const { return peers_.size(); }

    // Child nodes one introspection lists, and one page of Node.ListChildren at most.
    static constexpr std::size_t kChildPage = 1000;
    // Objects one GetManagedObjects reply reports at most.
    static constexpr std::size_t kManagedObjects = 20000;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

    // The table of objects as one message to or from `peer` sees it.
    class Crossing final : public ObjectPaths {
      public:
        Crossing(Bus& bus, std::shared_ptr<Peer> peer) : bus_(bus), peer_(std::move(peer)) {}
        std::string pathOf(const ObjectRef& object) override;
        ObjectRef objectAt(std::string_view path) override;
        // The message was not sent: the peer never received what was held for it.
        void rollback();

      private:
        Bus& bus_;
        std::shared_ptr<Peer> peer_;
        std::vector<std::pair<std::uint64_t, QString>> added_;
    };

  private:
    struct Registered {
        std::string name;
        std::string root;
        ObjectRef object;
        std::shared_ptr<const ObjectNaming> naming;
    };

    Bus();
    ~Bus() override;
    static void shutdown();

    // Objects and their paths.
    std::string pathFor(const ObjectRef& object, const QString& holder,
                        std::vector<std::pair<std::uint64_t, QString>>& added);
    ObjectRef objectAt(std::string_view path, const std::shared_ptr<Peer>& from);
    // This process's object at a path; nullptr when the path is not one of this process.
    ObjectRef ownObjectAt(std::string_view path);
    // The lasting path of a registered object or of one with an identity; empty for others.
    std::string identityPathOf(const ObjectRef& object) const;
    // Gives back held objects, handing freed memory to the system after many have gone.
    void unhold(std::uint64_t number, const QString& holder, std::uint64_t receipts);
    void dropHolder(const QString& holder);
    void released(std::size_t objects);

    // Peers.
    std::shared_ptr<Peer> peerFor(const QDBusConnection& connection, const QString& service);
    void verify(Peer& peer);
    void peerGone(const QString& key);
    std::shared_ptr<Peer> privatePeer(const QString& service, const std::string& label);
    void listenPrivately();
    void noPrivateSocket(const QString& why);
    void sweepPrivate();
    // Closes a private connection whose process has left more than kMaxUnreadReplies bytes of
    // replies unread, as the bus daemon does with its clients.
    void boundUnreadReplies(Peer& peer);
    static constexpr long kMaxUnreadReplies = 64L << 20;

    // Calls out.
    QDBusMessage await(const QDBusConnection& connection, const QDBusMessage& message);
    QDBusMessage call(Peer& peer, const QString& path, const QString& interface,
                      const QString& member, const QList<QVariant>& arguments);
    Error failure(Peer& peer, const QDBusMessage& reply);

    // Calls in.
    void serve(const QDBusMessage& message, const QDBusConnection& connection);
    QDBusMessage answer(const QDBusMessage& message, const std::shared_ptr<Peer>& peer);
    QDBusMessage answerObject(const QDBusMessage& message, const std::shared_ptr<Peer>& peer,
                              const ObjectRef& object);
    QDBusMessage answerProperties(const QDBusMessage& message, const std::shared_ptr<Peer>& peer,
                                  const ObjectRef& object);
    QDBusMessage managedObjects(const QDBusMessage& message, const std::shared_ptr<Peer>& peer);
    QDBusMessage listChildren(const QDBusMessage& message);
    QString nodeXml(const QString& path, const Dispatch* object) const;
    // The registration whose tree holds `path`, and the path below its root ("" for the root).
    const Registered* treeOf(const QString& path, std::string& below) const;
    // The interfaces of an object and their properties, as the object manager reports them.
    QMap<QString, QVariantMap> interfacesOf(const ObjectRef& object, ObjectPaths& paths);

    QDBusConnection connection_;
    bool published_ = false;  // the process's objects are reachable on the bus
    QDBusServiceWatcher watcher_;
    QTimer sweep_;
    QTimer lookSoon_, lookNowAndThen_;
    static constexpr std::size_t kReleasesBeforeTrim = 1024;
    std::size_t releasedSinceTrim_ = 0;
    QTimer trimSoon_;
    std::vector<Registered> names_;
    HeldObjects held_;
    PeerTable peers_;
    int answering_ = 0;  // calls being answered, nested ones included
    QString answered_;   // the outermost call being answered, as a busy refusal names it
    QString busy_;       // what the thread is busy with; calls that come meanwhile are refused
    // Calls without an answer that came while busy, served once the task is done.
    std::vector<std::pair<QDBusMessage, QDBusConnection>> deferred_;
    struct PendingRelease {
        std::shared_ptr<Peer> peer;
        QString path;
        std::uint64_t receipts;
    };
    std::vector<PendingRelease> pendingReleases_;
    QDBusServer* server_ = nullptr;
    QString serverPath_;
    QString serverError_;  // why there is no private socket, once that is known
};

}  // namespace automation::remote
