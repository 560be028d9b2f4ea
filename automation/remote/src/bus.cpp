#include "bus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServer>
#include <QDBusVariant>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <dbus/dbus.h>
#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "automation/error.h"
#include "marshal.h"
#include "protocol.h"
#include "socketplace.h"

namespace automation::remote {

namespace {

// Null until instance() has reached the session bus once, and null again from the moment
// shutdown() begins.
Bus* g_bus = nullptr;
bool g_peerToPeer = true;

// Well-known bus names: at most 255 characters, two or more elements of [A-Za-z0-9_-], no
// element empty or starting with a digit.
bool isBusName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    std::size_t elements = 0;
    std::size_t start = 0;
    // The bound is <= so that a trailing dot still yields one last, empty element: for "Quillex."
    // the second round starts at 8, the size, finds nothing there and refuses the name.
    while (start <= name.size()) {
        std::size_t end = name.find('.', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view element = name.substr(start, end - start);
        if (element.empty() || (element[0] >= '0' && element[0] <= '9')) return false;
        for (char c : element)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-'))
                return false;
        ++elements;
        start = end + 1;
    }
    return elements >= 2;
}

// Latin-1 conversion loses nothing because isBusName() has let through ASCII characters alone; any
// other name raises before a message is built.
QString busName(std::string_view name) {
    if (!isBusName(name))
        throw Error::invalidCall("\"" + std::string(name) +
                                 "\" is no valid running-object name (use dotted words such as "
                                 "\"Quillex.Application\")");
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

Error gone(const Peer& peer) {
    return Error(Error::kNotRunning, "The running object " + peer.label() +
                                         " is no longer available: its process has ended or "
                                         "left the bus");
}

int timeoutMs() {
    return static_cast<int>(
        std::min<std::chrono::milliseconds::rep>(callTimeout().count(), 0x7fffffff));
}

// The pointer is borrowed from QtDBus and must not be unreferenced here. It can be null for a
// connection that was never made, which is why the callers test it.
DBusConnection* raw(const QDBusConnection& connection) {
    return static_cast<DBusConnection*>(connection.internalPointer());
}

// libdbus stops reading a connection while 63 MiB of received messages are alive and starts
// again once they are freed. QtDBus frees them in the application's thread but watches the
// socket in its own, so the restart is lost ("Socket notifiers cannot be enabled or disabled
// from another thread") and the process stays deaf for good. A limit beyond what the bus
// daemon queues for one connection keeps reading on; each message is bounded by the daemon and
// by what this process accepts.
void keepReading(const QDBusConnection& connection) {
    constexpr long kUnbounded = 1L << 40;
    if (DBusConnection* c = raw(connection)) {
        dbus_connection_set_max_received_size(c, kUnbounded);
        dbus_connection_set_max_received_unix_fds(c, kUnbounded);
    }
}

// The user id of the process at the other end of a private connection, or -1.
long socketPeerUid(const QDBusConnection& connection) {
    int fd = -1;
    if (!raw(connection) || !dbus_connection_get_socket(raw(connection), &fd)) return -1;
    // The kernel fills in these credentials for the other end of the Unix socket, so the answer
    // does not depend on anything the peer sends.
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return -1;
    return static_cast<long>(cred.uid);
}

}  // namespace

// Takes effect at the next privatePeer() call. Private connections already in use stay open, and
// the listening socket is not affected.
void setPeerToPeer(bool enabled) {
    g_peerToPeer = enabled;
}

// ---- lifetime ----------------------------------------------------------------------------

Bus& Bus::instance() {
    // Creates the Bus on first use and raises when there is no application, the thread is the
    // wrong one or the session bus is out of reach. The tables have no locks; the thread check is
    // what keeps them consistent.
    auto* app = QCoreApplication::instance();
    if (!app) throw Error::invalidCall("running objects need a QCoreApplication in this process");
    if (QThread::currentThread() != app->thread())
        throw Error::invalidCall("running objects are used from the application's thread only");
    if (!g_bus) {
        auto* bus = new Bus;
        if (!bus->connection_.isConnected()) {
            // The text is copied before the delete because it comes from the connection inside the
            // Bus. g_bus is still null at this point, so the next call starts over with a new Bus.
            const std::string why = bus->connection_.lastError().message().toStdString();
            delete bus;
            throw Error(Error::kNotRunning, "The D-Bus session bus cannot be reached: " + why);
        }
        g_bus = bus;
        // Qt runs post routines while the QCoreApplication is being destroyed, so the Bus goes
        // before the event system it depends on.
        qAddPostRoutine(&Bus::shutdown);
    }
    return *g_bus;
}

// Unlike instance(), this neither creates a Bus nor raises. Callers on another thread, or after
// the application has gone, get null and must cope with it.
Bus* Bus::existing() noexcept {
    if (!g_bus || !QCoreApplication::instance()) return nullptr;
    if (QThread::currentThread() != g_bus->thread()) return nullptr;
    return g_bus;
}

void Bus::shutdown() {
    // Proxies released while the instance goes send nothing: the connections close anyway.
    Bus* bus = std::exchange(g_bus, nullptr);
    // g_bus is already null here, so existing() returns null to whatever the destructor releases.
    delete bus;
}

Bus::Bus()
    : connection_(QDBusConnection::sessionBus()),
      watcher_(QString(), connection_, QDBusServiceWatcher::WatchForUnregistration),
      held_(QLatin1String(kHeldPrefix) + QString::number(::getpid()) + QLatin1Char('/')) {
    registerMarshalling();
    if (!connection_.isConnected()) return;
    keepReading(connection_);
    published_ =
        connection_.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath);
    connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &Bus::peerGone);
    // QtDBus tells nobody when a private connection closes; look now and then.
    sweep_.setInterval(500);
    connect(&sweep_, &QTimer::timeout, this, &Bus::sweepPrivate);
    trimSoon_.setSingleShot(true);
    trimSoon_.setInterval(200);
    connect(&trimSoon_, &QTimer::timeout, this, [this] {
        releasedSinceTrim_ = 0;
        ::malloc_trim(0);
    });
    // Changes are looked for once the calls of a burst are answered, and now and then for the
    // edits the process makes itself.
    lookSoon_.setSingleShot(true);
    lookSoon_.setInterval(0);
    connect(&lookSoon_, &QTimer::timeout, this, &Bus::announceChanges);
    lookNowAndThen_.setInterval(250);
    connect(&lookNowAndThen_, &QTimer::timeout, this, &Bus::announceChanges);
}

Bus::~Bus() {
    if (!connection_.isConnected()) return;
    connection_.unregisterObject(QStringLiteral("/"));
    for (const Registered& r : names_)
        connection_.interface()->unregisterService(QString::fromStdString(r.name));
    if (server_) {
        delete server_;
        QFile::remove(serverPath_.mid(10));  // after "unix:path="
    }
    for (const auto& peer : peers_.takeAll()) {
        peer->drop();
        if (peer->service().isEmpty())
            QDBusConnection::disconnectFromPeer(peer->connection().name());
    }
    held_.clear();  // last, after the other tables are consistent
}

// ---- names -------------------------------------------------------------------------------

void Bus::registerName(std::string_view name, ObjectRef object,
                       std::shared_ptr<const ObjectNaming> naming) {
    const QString service = busName(name);
    if (!object) throw Error::objectNotSet("registering \"" + std::string(name) + "\"");
    if (!published_)
        throw Error(Error::kCannotCreateObject,
                    "Cannot register \"" + std::string(name) +
                        "\": this process has other D-Bus objects on its session bus connection");
    for (const Registered& r : names_)
        if (r.name == name)
            throw Error::invalidCall("\"" + std::string(name) +
                                     "\" is already registered by this process");
    // A second process queues for the name and takes it over when the first owner goes.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        connection_.interface()->registerService(service, QDBusConnectionInterface::QueueService,
                                                 QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid())
        throw Error(Error::kCannotCreateObject,
                    "Cannot register \"" + std::string(name) +
                        "\" on the session bus: " + reply.error().message().toStdString());
    const bool announces = naming != nullptr;
    names_.push_back({std::string(name), rootPath(name), std::move(object), std::move(naming)});
    if (announces) {
        announceChanges();  // the first look takes note of what there is
        lookNowAndThen_.start();
    }
    listenPrivately();
}

void Bus::revokeName(std::string_view name) {
    auto it = std::find_if(names_.begin(), names_.end(),
                           [&](const Registered& r) { return r.name == name; });
    if (it == names_.end()) return;
    connection_.interface()->unregisterService(QString::fromStdString(it->name));
    // Moving the entry out delays the release of its object until the function returns. A
    // destructor that calls back into the Bus then finds names_ already without the entry.
    Registered keep = std::move(*it);
    names_.erase(it);
}

ObjectRef Bus::attach(std::string_view name) {
    // Returns a proxy for the named object, or the object itself when this process registered the
    // name, in which case no message is sent. Asking for TypeName serves two ends: it proves that
    // the object is there and supplies the proxy's type name.
    const QString service = busName(name);
    for (const Registered& r : names_)
        if (r.name == name) return r.object;

    const std::string label = "\"" + std::string(name) + "\"";
    QDBusMessage message = QDBusMessage::createMethodCall(
        service, QString::fromStdString(rootPath(name)),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message.setAutoStartService(false);  // attach to a running object, never start one
    message << QString::fromLatin1(kObjectInterface) << QStringLiteral("TypeName");
    const QDBusMessage reply = await(connection_, message);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const QString error = reply.errorName();
        // These errors mean that nobody owns the name or that the owner has no such object. The
        // last test catches an owner that left while the question was under way, whatever error
        // came back.
        if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
            error == QLatin1String("org.freedesktop.DBus.Error.UnknownObject") ||
            error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
            !connection_.interface()->isServiceRegistered(service))
            throw Error::notRunning(name);
        // This peer never enters the table; it lends failure() a label and a connection for
        // wording the error.
        Peer anonymous(connection_, service, service, label);
        throw failure(anonymous, reply);
    }
    // The reply's sender is the owner's unique bus name, such as ":1.42", not the name asked for.
    // Calls therefore stay with this process even if the well-known name later passes to another,
    // and two names of one process share a peer.
    auto peer = peerFor(connection_, reply.service());
    peer->setLabel(label);
    // Must precede the proxy: a process of another user raises here, before any object of it is
    // handed out.
    verify(*peer);
    const std::string typeName =
        reply.arguments().value(0).value<QDBusVariant>().variant().toString().toStdString();
    // The private connection has a Peer of its own that replaces the bus one for this proxy. Null
    // means that calls simply stay on the bus.
    if (auto fast = privatePeer(reply.service(), label)) peer = fast;
    return peer->proxy(QString::fromStdString(rootPath(name)), typeName);
}

// ---- peers -------------------------------------------------------------------------------

std::shared_ptr<Peer> Bus::peerFor(const QDBusConnection& connection, const QString& service) {
    const QString key = service.isEmpty() ? QStringLiteral("p2p:") + connection.name() : service;
    if (auto known = peers_.find(key)) return known;
    auto peer = std::make_shared<Peer>(connection, service, key,
                                       "the calling process " + key.toStdString());
    if (service.isEmpty())
        sweep_.start();
    else
        watcher_.addWatchedService(service);
    peers_.add(peer);
    return peer;
}

// Returns quietly for a process of this user and raises otherwise. The verdict is stored in the
// peer, so the question is asked once per peer. The caller must own a shared_ptr to the peer,
// since peerGone() may drop it from the table while it is still used here.
void Bus::verify(Peer& peer) {
    if (peer.trust == Peer::Trust::SameUser) return;
    if (peer.trust == Peer::Trust::Unknown) {
        long uid = -1;
        if (peer.service().isEmpty()) {
            // Set once the connection has authenticated; nothing is trusted before.
            unsigned long u = 0;
            if (raw(peer.connection()) && dbus_connection_get_unix_user(raw(peer.connection()), &u))
                uid = static_cast<long>(u);
        } else {
            // Only the bus daemon is asked here, and it always answers: no other call is served
            // meanwhile, so the calls of one caller keep their order.
            QDBusMessage ask = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixUser"));
            ask << peer.service();
            const QDBusMessage r = connection_.call(ask, QDBus::Block, timeoutMs());
            if (r.type() == QDBusMessage::ReplyMessage) uid = r.arguments().value(0).toUInt();
        }
        if (uid < 0) {
            // The bus could not name the user, as happens when the peer has already left, so its
            // entry and everything it held are dropped at once.
            if (!peer.service().isEmpty()) peerGone(peer.key());
            throw Error(kPermissionDenied,
                        "Permission denied: " + peer.label() + " cannot be identified");
        }
        peer.trust =
            uid == static_cast<long>(::getuid()) ? Peer::Trust::SameUser : Peer::Trust::Refused;
    }
    if (peer.trust == Peer::Trust::Refused)
        throw Error(kPermissionDenied,
                    "Permission denied: " + peer.label() + " runs under another user");
}

void Bus::peerGone(const QString& key) {
    dropHolder(key);
    const std::shared_ptr<Peer> peer = peers_.take(key);
    if (!peer) return;
    if (!peer->service().isEmpty()) {
        watcher_.removeWatchedService(peer->service());
        if (auto p = peers_.takeStandIn(peer->service())) {
            p->drop();
            peerGone(p->key());
        }
    }
    peer->drop();
}

void Bus::sweepPrivate() {
    for (const QString& key : peers_.closedPrivate()) {
        const auto peer = peers_.find(key);
        if (!peer) continue;  // gone with one closed before it
        const QString name = peer->connection().name();
        peerGone(key);
        QDBusConnection::disconnectFromPeer(name);
    }
    if (!peers_.anyPrivate()) sweep_.stop();
}

void Bus::listenPrivately() {
    if (server_ || !serverError_.isEmpty()) return;
    const SocketPlace place =
        privateSocketPlace(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(),
                           QCoreApplication::applicationPid());
    if (place.path.isEmpty()) return noPrivateSocket(place.error);
    QFile::remove(place.path);  // left by an earlier process of the same id
    auto* server = new QDBusServer(QStringLiteral("unix:path=") + place.path, this);
    if (!server->isConnected()) {
        const QString why = server->lastError().message();
        delete server;
        return noPrivateSocket(QStringLiteral("cannot listen on ") + place.path +
                               QStringLiteral(": ") + why);
    }
    server->setAnonymousAuthenticationAllowed(false);
    connect(server, &QDBusServer::newConnection, this, [this](const QDBusConnection& c) {
        // Not trusted yet: every call is checked against the authenticated user first.
        keepReading(c);
        QDBusConnection(c).registerVirtualObject(QStringLiteral("/"), this,
                                                 QDBusConnection::SubPath);
        peerFor(c, QString());
    });
    server_ = server;
    serverPath_ = QStringLiteral("unix:path=") + place.path;
}

// Callers still reach this process over the bus, only more slowly: say so, and why.
void Bus::noPrivateSocket(const QString& why) {
    serverError_ = why;
    qWarning("Running objects of this process are served over the session bus only, %s",
             qPrintable(why));
}

std::shared_ptr<Peer> Bus::privatePeer(const QString& service, const std::string& label) {
    if (!g_peerToPeer) return nullptr;
    if (auto p = peers_.standInFor(service)) return p;
    QDBusMessage ask = QDBusMessage::createMethodCall(service, QStringLiteral("/"),
                                                      QString::fromLatin1(kProcessInterface),
                                                      QStringLiteral("PeerAddress"));
    const QDBusMessage reply = await(connection_, ask);
    const QString address = reply.arguments().value(0).toString();
    if (reply.type() != QDBusMessage::ReplyMessage ||
        !address.startsWith(QLatin1String("unix:path=")))
        return nullptr;
    // Only a socket in a folder of this user's alone, served by a process of this user.
    const QString socket = address.mid(10);
    if (!privateFolderProblem(QFileInfo(socket).path(), false).isEmpty()) return nullptr;
    static int counter = 0;
    const QString name = QStringLiteral("quillex-peer-%1").arg(++counter);
    QDBusConnection c = QDBusConnection::connectToPeer(address, name);
    if (!c.isConnected() || socketPeerUid(c) != static_cast<long>(::getuid())) {
        QDBusConnection::disconnectFromPeer(name);
        return nullptr;
    }
    keepReading(c);
    c.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath);
    auto peer = peerFor(c, QString());
    peer->trust = Peer::Trust::SameUser;
    peer->setLabel(label);
    peers_.setStandIn(service, peer);
    return peer;
}

void Bus::boundUnreadReplies(Peer& peer) {
    DBusConnection* c = raw(peer.connection());
    if (!peer.service().isEmpty() || !c) return;  // the bus daemon bounds its clients itself
    const long unread = dbus_connection_get_outgoing_size(c);
    if (unread <= kMaxUnreadReplies) return;
    int fd = -1;
    ucred cred{};
    socklen_t size = sizeof cred;
    if (dbus_connection_get_socket(c, &fd)) ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size);
    QFile comm(QStringLiteral("/proc/%1/comm").arg(cred.pid));
    const QByteArray program = comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : "?";
    std::fprintf(stderr,
                 "automation: closing the private connection of process %d (%s): %ld bytes of "
                 "replies unread, past the bound of %ld\n",
                 static_cast<int>(cred.pid), program.constData(), unread, kMaxUnreadReplies);
    // The socket is shut at once, so that the replies queued for it are dropped: QtDBus keeps
    // a connection while any QDBusConnection refers to it, and closing it through libdbus
    // from this thread would trip QtDBus's own thread, which watches the socket.
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    const QString name = peer.connection().name();
    peerGone(peer.key());
    QDBusConnection::disconnectFromPeer(name);
}

// ---- objects and paths -------------------------------------------------------------------

std::string Bus::Crossing::pathOf(const ObjectRef& object) {
    return bus_.pathFor(object, peer_->key(), added_);
}

ObjectRef Bus::Crossing::objectAt(std::string_view path) {
    return bus_.objectAt(path, peer_);
}

// Takes back one receipt per recorded sending. An object passed twice in one call has two entries,
// and its count goes from 2 to 1 to gone. The list is emptied first, so a second rollback does
// nothing.
void Bus::Crossing::rollback() {
    for (const auto& [id, holder] : std::exchange(added_, {})) bus_.unhold(id, holder, 1);
}

std::string Bus::pathFor(const ObjectRef& object, const QString& holder,
                         std::vector<std::pair<std::uint64_t, QString>>& added) {
    // An object of the receiving process goes back as its own path, whichever of its
    // connections (bus or private) it came over.
    if (auto* remote = dynamic_cast<RemoteObject*>(object.get())) {
        if (peers_.sameProcess(remote->peer().key(), holder)) return remote->path().toStdString();
    }
    if (std::string path = identityPathOf(object); !path.empty()) return path;
    return held_.hold(object, holder, added);
}

std::string Bus::identityPathOf(const ObjectRef& object) const {
    for (const Registered& r : names_) {
        if (r.object == object) return r.root;
        if (r.naming) {
            const std::string below = r.naming->pathOf(*object);
            if (!below.empty()) return r.root + "/" + below;
        }
    }
    return {};
}

ObjectRef Bus::ownObjectAt(std::string_view path) {
    for (const Registered& r : names_) {
        if (path == r.root) return r.object;
        if (r.naming && path.size() > r.root.size() + 1 && path.starts_with(r.root) &&
            path[r.root.size()] == '/')
            return r.naming->objectAt(path.substr(r.root.size() + 1));
    }
    return held_.at(path);
}

ObjectRef Bus::objectAt(std::string_view path, const std::shared_ptr<Peer>& from) {
    if (ObjectRef own = ownObjectAt(path)) return own;
    // Any other path names an object of the sending process.
    return from->proxy(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
}

void Bus::unhold(std::uint64_t number, const QString& holder, std::uint64_t receipts) {
    released(held_.release(number, holder, receipts) ? 1 : 0);
}

void Bus::dropHolder(const QString& holder) {
    released(held_.releaseAllOf(holder));
}

void Bus::released(std::size_t objects) {
    // Freed memory stays with malloc unless given back: after many objects go, hand it to the
    // system once the releases of a burst are over.
    releasedSinceTrim_ += objects;
    if (releasedSinceTrim_ >= kReleasesBeforeTrim && !trimSoon_.isActive()) trimSoon_.start();
}

std::size_t Bus::heldCount() const {
    return held_.count();
}

// ---- calls out ---------------------------------------------------------------------------

QDBusMessage Bus::await(const QDBusConnection& connection, const QDBusMessage& message) {
    QDBusPendingCall pending = connection.asyncCall(message, timeoutMs());
    if (!pending.isFinished()) {
        // Calls into this process are served meanwhile; user input waits.
        QDBusPendingCallWatcher watcher(pending);
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(callTimeout());
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // The deadline fired first, so a NoReply error is made up locally; failure() then treats
        // it like a timeout reported by D-Bus.
        if (!watcher.isFinished())
            return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                                            QStringLiteral("no answer within the call timeout"));
    }
    return pending.reply();
}

QDBusMessage Bus::call(Peer& peer, const QString& path, const QString& interface,
                       const QString& member, const QList<QVariant>& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(peer.service(), path, interface, member);
    message.setArguments(arguments);
    QDBusMessage reply = await(peer.connection(), message);
    if (reply.type() == QDBusMessage::ReplyMessage) return reply;
    throw failure(peer, reply);
}

// Sorts an error reply into three cases, and the order matters. An error name that carries a
// number is the callee's own error and is restored as such. Next come signs that the peer is gone,
// then a plain timeout, and the rest becomes a general automation error.
Error Bus::failure(Peer& peer, const QDBusMessage& reply) {
    const QString error = reply.errorName();
    std::int32_t number = 0;
    if (errorNumber(error, number)) return errorFromReply(error, reply.errorMessage());
    const bool noAnswer = error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
                          error == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
                          error == QLatin1String("org.freedesktop.DBus.Error.TimedOut");
    // Separates a slow peer from a dead one after a timeout: a private peer is judged by its
    // connection, a bus peer by asking whether its unique name still exists.
    const bool unreachable = peer.service().isEmpty()
                                 ? !peer.connection().isConnected()
                                 : !connection_.interface()->isServiceRegistered(peer.service());
    if (peer.gone() || error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        error == QLatin1String("org.freedesktop.DBus.Error.Disconnected") ||
        (noAnswer && unreachable))
        return gone(peer);
    if (noAnswer) {
        const auto ms = callTimeout().count();
        const std::string span =
            ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
        return Error(Error::kNotRunning,
                     "The running object " + peer.label() + " did not answer within " + span);
    }
    return Error(Error::kAutomationError, "Remote call to " + peer.label() +
                                              " failed: " + reply.errorMessage().toStdString());
}

namespace {

// Every value is made before any is marshalled: QtDBus leaks an argument left half written.
QVariant argumentList(std::span<const Variant> args, ObjectPaths& paths, Budget& budget) {
    // The element signature is set explicitly because an empty argument list has no item to take
    // it from.
    DBusValue list;
    list.type = 'a';
    list.signature = "v";
    for (const Variant& a : args)
        list.items.push_back(DBusValue::variant(toDBus(a, paths, budget)));
    return toQVariant(list);
}

Variant resultOf(const QVariant& v, ObjectPaths& paths, Budget& budget) {
    return fromDBus(fromQVariant(v, budget), paths, budget.limits());
}

}  // namespace

// Sends one call and waits for its answer. For a Method call, arguments that the callee changed
// are written back into `args`; a Put returns an empty Variant. Errors of the callee and of the
// connection both arrive as exceptions from call().
Variant Bus::invoke(RemoteObject& object, std::string_view member, CallKind kind,
                    std::span<Variant> args) {
    Peer& peer = object.peer();
    if (peer.gone()) throw gone(peer);
    const Limits limits;
    if (args.size() > limits.maxArgs)
        throw Error(Error::kAutomationError,
                    "Remote call refused: number of arguments exceeds "
                    "the limit of " +
                        std::to_string(limits.maxArgs));
    // Keep the peer while a nested call may drop it from the table.
    const auto hold = peer.shared_from_this();
    Crossing crossing(*this, hold);
    QList<QVariant> arguments{
        QString::fromUtf8(member.data(), static_cast<qsizetype>(member.size()))};
    QString method;
    try {
        // One budget covers all arguments of the call together, so many moderate values count
        // against the limits just as one large value does.
        Budget budget(limits);
        if (kind == CallKind::Put) {
            // Besides reporting the missing value, this guards the subtraction below, where a size
            // of 0 would wrap around.
            if (args.empty()) throw Error::wrongArgumentCount(object.typeName(), member);
            // The last argument of a Put is the value and the ones before it are indices: {1, 2,
            // "x"} sends the list 1, 2 and then "x" on its own.
            arguments << argumentList(args.first(args.size() - 1), crossing, budget);
            arguments << QVariant::fromValue(
                QDBusVariant(toQVariant(toDBus(args.back(), crossing, budget))));
            method = QStringLiteral("Put");
        } else {
            arguments << argumentList(args, crossing, budget);
            method = kind == CallKind::Get ? QStringLiteral("Get") : QStringLiteral("Call");
        }
    } catch (...) {
        // A conversion may fail after earlier arguments were already counted as held by the peer.
        // Nothing has been sent, so the peer could never release them.
        crossing.rollback();
        throw;
    }
    // Outside the try block, as receipts must stay once the message is sent: even a call that
    // times out may have arrived, and the callee may be using the objects.
    const QDBusMessage reply =
        call(peer, object.path(), QString::fromLatin1(kObjectInterface), method, arguments);
    if (kind == CallKind::Put) return {};
    // The reply gets a fresh budget, shared by the result and the list of changed arguments.
    Budget budget(limits);
    const QList<QVariant> out = reply.arguments();
    Variant result = resultOf(out.value(0), crossing, budget);
    if (kind == CallKind::Method && out.size() > 1) {
        const DBusValue changed = fromQVariant(out[1], budget);
        for (const DBusValue& entry : changed.items) {
            if (entry.items.size() != 2) continue;
            const std::int64_t index = entry.items[0].integer;
            // The index comes from the peer, so it is checked against the caller's span: with two
            // arguments, index 1 is written and index 2 or -1 is skipped.
            if (index >= 0 && static_cast<std::size_t>(index) < args.size())
                args[static_cast<std::size_t>(index)] = fromDBus(entry.items[1], crossing, limits);
        }
    }
    return result;
}

// Tells the owner that a proxy of this process is gone. Nothing is sent to a peer that has gone or
// disconnected.
void Bus::release(Peer& peer, const QString& path, std::uint64_t receipts) {
    // While a call is answered, the answer may name the very object: the peer must read the
    // answer before it lets go, so the release follows the answer.
    if (answering_ > 0) {
        pendingReleases_.push_back({peer.shared_from_this(), path, receipts});
        return;
    }
    if (peer.gone() || !peer.connection().isConnected()) return;
    // Only as many receipts as this process saw: the peer may have sent the path again since.
    QDBusMessage message =
        QDBusMessage::createMethodCall(peer.service(), path, QString::fromLatin1(kObjectInterface),
                                       QStringLiteral("ReleaseReceipts"));
    message << static_cast<qulonglong>(receipts);
    QDBusConnection(peer.connection()).send(message);  // no answer is awaited
}

// To be called once answering_ is back at 0, since release() would otherwise queue the entries
// again. The list is swapped out first, so such an addition does not disturb the loop.
void Bus::sendPendingReleases() {
    for (const PendingRelease& r : std::exchange(pendingReleases_, {}))
        release(*r.peer, r.path, r.receipts);
}

// Asks the peer for an object's type name and returns an empty string on any failure instead of
// raising. It waits through await(), so incoming calls may run before it returns.
std::string Bus::typeNameOf(Peer& peer, const QString& path) {
    if (peer.gone()) return {};
    QDBusMessage message = QDBusMessage::createMethodCall(
        peer.service(), path, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    message << QString::fromLatin1(kObjectInterface) << QStringLiteral("TypeName");
    const QDBusMessage reply = await(peer.connection(), message);
    if (reply.type() != QDBusMessage::ReplyMessage) return {};
    return reply.arguments().value(0).value<QDBusVariant>().variant().toString().toStdString();
}

}  // namespace automation::remote
