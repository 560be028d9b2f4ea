#include "bus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "automation/error.h"
#include "automation/remote/running.h"

namespace automation::remote {

namespace {

Bus* g_bus = nullptr;

// Well-known bus names: at most 255 characters, two or more elements of [A-Za-z0-9_-], no
// element empty or starting with a digit.
bool isBusName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    std::size_t elements = 0;
    std::size_t start = 0;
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

// Sends a call and waits for its answer in a local event loop, so calls back into this process
// are served meanwhile, but no user input: a window that called out cannot be clicked into
// again before the answer. Input that arrives meanwhile is delivered once the wait is over.
QDBusMessage callAndWait(QDBusConnection& connection, const QDBusMessage& message) {
    QDBusPendingCallWatcher pending(connection.asyncCall(message, timeoutMs()));
    if (!pending.isFinished()) {
        QEventLoop wait;
        QObject::connect(&pending, &QDBusPendingCallWatcher::finished, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return pending.reply();
}

Error internalFailure(std::string_view what) {
    return Error(Error::kAutomationError, "Remote call failed: " + std::string(what));
}

}  // namespace

std::string_view payloadOf(const QDBusMessage& message, QByteArray& holder) {
    const QList<QVariant> args = message.arguments();
    if (args.size() != 1 || args.front().metaType() != QMetaType::fromType<QByteArray>())
        throw Error(Error::kAutomationError, "Malformed remote call: expected one byte array");
    holder = args.front().toByteArray();
    return std::string_view(holder.constData(), static_cast<std::size_t>(holder.size()));
}

// ---- lifetime ----------------------------------------------------------------------------

Bus& Bus::instance() {
    auto* app = QCoreApplication::instance();
    if (!app) throw Error::invalidCall("running objects need a QCoreApplication in this process");
    if (QThread::currentThread() != app->thread())
        throw Error::invalidCall("running objects are used from the application's thread only");
    if (!g_bus) {
        auto* bus = new Bus;
        if (!bus->connection_.isConnected()) {
            const std::string why = bus->connection_.lastError().message().toStdString();
            delete bus;
            throw Error(Error::kNotRunning, "The D-Bus session bus cannot be reached: " + why);
        }
        g_bus = bus;
        qAddPostRoutine(&Bus::shutdown);
    }
    return *g_bus;
}

Bus* Bus::existing() noexcept {
    if (!g_bus || !QCoreApplication::instance()) return nullptr;
    if (QThread::currentThread() != g_bus->thread()) return nullptr;
    return g_bus;
}

void Bus::shutdown() {
    // Proxies released while the instance goes send nothing: the connection closes anyway.
    Bus* bus = std::exchange(g_bus, nullptr);
    delete bus;
}

Bus::Bus()
    : connection_(QDBusConnection::sessionBus()),
      watcher_(QString(), connection_, QDBusServiceWatcher::WatchForUnregistration) {
    if (!connection_.isConnected()) return;
    connection_.registerVirtualObject(QString::fromLatin1(kObjectPath), this,
                                      QDBusConnection::SingleNode);
    connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &Bus::peerGone);
}

Bus::~Bus() {
    if (!connection_.isConnected()) return;
    connection_.unregisterObject(QString::fromLatin1(kObjectPath));
    for (const auto& entry : names_)
        connection_.interface()->unregisterService(QString::fromStdString(entry.first));
    const auto peers = std::move(peers_);
    for (const auto& peer : peers) peer->drop();
}

// ---- names -------------------------------------------------------------------------------

void Bus::registerName(std::string_view name, ObjectRef object) {
    const QString service = busName(name);
    if (!object) throw Error::objectNotSet("registering \"" + std::string(name) + "\"");
    if (names_.contains(name))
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
    names_.emplace(std::string(name), std::move(object));
}

void Bus::revokeName(std::string_view name) {
    auto it = names_.find(name);
    if (it == names_.end()) return;
    connection_.interface()->unregisterService(QString::fromStdString(it->first));
    ObjectRef keep = std::move(it->second);
    names_.erase(it);
}

ObjectRef Bus::attach(std::string_view name) {
    const QString service = busName(name);
    if (auto it = names_.find(name); it != names_.end()) return it->second;

    Writer w(nullptr);
    w.name(name);
    QDBusMessage message =
        QDBusMessage::createMethodCall(service, QString::fromLatin1(kObjectPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("Attach"));
    message.setAutoStartService(false);  // attach to a running object, never start one
    message << QByteArray::fromStdString(w.bytes());
    const QDBusMessage reply = callAndWait(connection_, message);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const QString error = reply.errorName();
        if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
            error == QLatin1String("org.freedesktop.DBus.Error.UnknownObject") ||
            error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
            !connection_.interface()->isServiceRegistered(service))
            throw Error::notRunning(name);
        Peer anonymous(service, "\"" + std::string(name) + "\"");
        throw failure(anonymous, reply);
    }
    auto peer = peerFor(reply.service());
    peer->setLabel("\"" + std::string(name) + "\"");
    verify(*peer);
    QByteArray holder;
    Reply r = decodeReply(payloadOf(reply, holder), peer.get());
    if (r.failed) throw Error(r.number, r.description, r.source);
    return r.result.toObject();
}

// ---- calls out ---------------------------------------------------------------------------

Variant Bus::invoke(RemoteObject& object, std::string_view member, CallKind kind,
                    std::span<Variant> args) {
    Peer& peer = object.peer();
    if (peer.gone()) throw gone(peer);
    // Keep the peer while a nested call may drop it from the table.
    const auto hold = peer.shared_from_this();
    const std::size_t mark = peer.journalMark();
    std::string request;
    try {
        request = encodeRequest(object.id(), kind, member, args, &peer);
    } catch (...) {
        peer.rollback(mark);
        throw;
    }
    peer.commit(mark);
    const QDBusMessage reply = call(peer, QStringLiteral("Invoke"), request);
    QByteArray holder;
    Reply r = decodeReply(payloadOf(reply, holder), &peer);
    if (r.failed) throw Error(r.number, std::move(r.description), std::move(r.source));
    for (auto& [index, value] : r.changed)
        if (index < args.size()) args[index] = std::move(value);
    return std::move(r.result);
}

QDBusMessage Bus::call(Peer& peer, const QString& method, const std::string& payload) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        peer.service(), QString::fromLatin1(kObjectPath), QString::fromLatin1(kInterface), method);
    message << QByteArray(payload.data(), static_cast<qsizetype>(payload.size()));
    const QDBusMessage reply = callAndWait(connection_, message);
    if (reply.type() == QDBusMessage::ReplyMessage) return reply;
    throw failure(peer, reply);
}

Error Bus::failure(Peer& peer, const QDBusMessage& reply) {
    const QString error = reply.errorName();
    const bool noAnswer = error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
                          error == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
                          error == QLatin1String("org.freedesktop.DBus.Error.TimedOut");
    if (peer.gone() || error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        error == QLatin1String("org.freedesktop.DBus.Error.Disconnected") ||
        (noAnswer && !connection_.interface()->isServiceRegistered(peer.service())))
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

void Bus::release(Peer& peer, std::uint64_t id, std::uint64_t count) {
    if (peer.gone() || !connection_.isConnected()) return;
    Writer w(nullptr);
    w.u64(id);
    w.u64(count);
    QDBusMessage message =
        QDBusMessage::createMethodCall(peer.service(), QString::fromLatin1(kObjectPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("Release"));
    message << QByteArray::fromStdString(w.bytes());
    connection_.send(message);  // no answer is awaited
}

// ---- peers -------------------------------------------------------------------------------

std::shared_ptr<Peer> Bus::peerFor(const QString& service) {
    auto it = peers_.find(service);
    if (it != peers_.end()) return it.value();
    auto peer = std::make_shared<Peer>(service, "the calling process " + service.toStdString());
    watcher_.addWatchedService(service);
    peers_.insert(service, peer);
    return peer;
}

void Bus::verify(Peer& peer) {
    if (peer.trust == Peer::Trust::SameUser) return;
    if (peer.trust == Peer::Trust::Unknown) {
        const QDBusReply<uint> uid = connection_.interface()->serviceUid(peer.service());
        if (!uid.isValid()) {
            // Gone before it could be identified; nothing of it is kept.
            peerGone(peer.service());
            throw Error(70, "Permission denied: the peer " + peer.service().toStdString() +
                                " cannot be identified: " + uid.error().message().toStdString());
        }
        peer.trust = uid.value() == ::getuid() ? Peer::Trust::SameUser : Peer::Trust::Refused;
    }
    if (peer.trust == Peer::Trust::Refused)
        throw Error(
            70, "Permission denied: " + peer.service().toStdString() + " runs under another user");
}

void Bus::peerGone(const QString& service) {
    auto it = peers_.find(service);
    if (it == peers_.end()) return;
    const std::shared_ptr<Peer> peer = it.value();
    peers_.erase(it);
    watcher_.removeWatchedService(service);
    peer->drop();
}

std::size_t Bus::exportedHandles() const {
    std::size_t n = 0;
    for (const auto& peer : peers_) n += peer->exportCount();
    return n;
}

// ---- calls in ----------------------------------------------------------------------------

bool Bus::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
    if (message.type() != QDBusMessage::MethodCallMessage ||
        message.interface() != QLatin1String(kInterface))
        return false;
    const QString member = message.member();
    if (member != QLatin1String("Invoke") && member != QLatin1String("Attach") &&
        member != QLatin1String("Release"))
        return false;
    // Objects are called from the application's thread only, whatever thread delivers.
    if (QThread::currentThread() != thread())
        QMetaObject::invokeMethod(
            this, [this, message] { serve(message); }, Qt::QueuedConnection);
    else
        serve(message);
    return true;
}

void Bus::serve(const QDBusMessage& message) {
    std::string answer;
    try {
        try {
            const auto peer = peerFor(message.service());
            verify(*peer);
            QByteArray holder;
            const std::string_view payload = payloadOf(message, holder);
            const QString member = message.member();
            if (member == QLatin1String("Invoke")) {
                answer = serveInvoke(*peer, payload);
            } else if (member == QLatin1String("Attach")) {
                answer = serveAttach(*peer, payload);
            } else {
                Reader r(payload, nullptr);
                const std::uint64_t id = r.u64();
                const std::uint64_t count = r.u64();
                r.finish();
                peer->release(id, count);
            }
        } catch (const Error&) {
            throw;
        } catch (const std::bad_alloc&) {
            throw Error(Error::kOutOfMemory, "Out of memory");
        } catch (const std::exception& e) {
            throw internalFailure(e.what());
        } catch (...) {
            throw internalFailure("unexpected failure");
        }
    } catch (const Error& e) {
        answer = encodeError(e);
    }
    if (message.isReplyRequired())
        connection_.send(message.createReply(QVariant(QByteArray::fromStdString(answer))));
}

std::string Bus::serveAttach(Peer& peer, std::string_view payload) {
    Reader r(payload, nullptr);
    const std::string name = r.name();
    r.finish();
    auto it = names_.find(name);
    if (it == names_.end()) throw Error::notRunning(name);
    const ObjectRef object = it->second;
    const std::size_t mark = peer.journalMark();
    try {
        std::string out = encodeResult(Variant(object), {}, {}, &peer);
        peer.commit(mark);
        return out;
    } catch (...) {
        peer.rollback(mark);
        throw;
    }
}

std::string Bus::serveInvoke(Peer& peer, std::string_view payload) {
    // The peer may leave during the call; keep it until the answer is built.
    const auto hold = peer.shared_from_this();
    Request q = decodeRequest(payload, &peer);
    const ObjectRef target = peer.exported(q.handle);
    const std::vector<Variant> before = q.args;
    Variant result;
    try {
        result = target->invoke(q.member, q.kind, q.args);
    } catch (const Error&) {
        throw;
    } catch (...) {
        detail::rethrowAsAutomationError(target->typeName(), q.member);
    }
    const std::size_t mark = peer.journalMark();
    try {
        std::string out = encodeResult(result, before, q.args, &peer);
        peer.commit(mark);
        return out;
    } catch (...) {
        peer.rollback(mark);
        throw;
    }
}

QString Bus::introspect(const QString&) const {
    return QStringLiteral(
        "<interface name=\"org.quillex.Automation\">"
        "<method name=\"Attach\"><arg direction=\"in\" type=\"ay\"/>"
        "<arg direction=\"out\" type=\"ay\"/></method>"
        "<method name=\"Invoke\"><arg direction=\"in\" type=\"ay\"/>"
        "<arg direction=\"out\" type=\"ay\"/></method>"
        "<method name=\"Release\"><arg direction=\"in\" type=\"ay\"/></method>"
        "</interface>");
}

}  // namespace automation::remote
