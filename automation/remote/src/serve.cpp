// Calls into this process: the generic and per-type interfaces of every object, properties,
// introspection and the object manager.
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QThread>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

#include "automation/error.h"
#include "bus.h"
#include "marshal.h"
#include "protocol.h"

namespace automation::remote {

namespace {

using InterfaceMap = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceMap>;

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");

QString typeInterface(std::string_view typeName) {
    return QLatin1String(kTypeInterfacePrefix) +
           QString::fromUtf8(typeName.data(), static_cast<qsizetype>(typeName.size()));
}

QString qname(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

const QString kNode = QLatin1String(kNodeInterface);

// A member is a D-Bus property when it is a read or has a put and no index; every other member
// is a method.
bool isProperty(const MemberDescription& m) {
    return m.get && m.maxArgs == 0 && (!m.property.empty() || m.put);
}

QString propertyType(const MemberDescription& m) {
    return m.property.empty() ? QStringLiteral("v") : qname(m.property);
}

// A property's value in its declared type (a 16-bit integer widens to `i` or `d`), for the
// reply's one variant; a `v` property's value goes in its own type, as tools show it.
QVariant propertyValue(const MemberDescription& m, const Variant& value, ObjectPaths& paths,
                       Budget& budget) {
    DBusValue v = toDBus(value, paths, budget);
    const bool integer = v.type == 'n' || v.type == 'i';
    if (m.property == "i" && v.type == 'n') v.type = 'i';
    if (m.property == "d" && integer) {
        v.real = static_cast<double>(v.integer);
        v.type = 'd';
    }
    return toQVariant(v);
}

Error badArguments(std::string_view shape) {
    return Error::typeMismatch("the arguments must be " + std::string(shape));
}

QDBusMessage errorReply(const QDBusMessage& message, const Error& e) {
    return message.createErrorReply(errorName(e.number()), errorText(e));
}

// Answers with a standard D-Bus error name, for calls that never reach an object's member.
// errorNumber does not recognise these names, so errorFromReply gives them the general automation
// error number.
QDBusMessage unknown(const QDBusMessage& message, const char* error, const QString& what) {
    return message.createErrorReply(
        QLatin1String("org.freedesktop.DBus.Error.") + QLatin1String(error), what);
}

QVariant asV(const Variant& v, ObjectPaths& paths, Budget& budget) {
    return QVariant::fromValue(QDBusVariant(toQVariant(toDBus(v, paths, budget))));
}

// The arguments of an `av`, decoded.
std::vector<Variant> argumentsOf(const QVariant& list, ObjectPaths& paths, Budget& budget) {
    // The whole list is read within the budget first; only then is its length compared with the
    // limit and each item turned into a Variant. Only the outer type is tested here, the items may
    // be of any type that fromDBus accepts.
    const DBusValue array = fromQVariant(list, budget);
    if (array.type != 'a') throw badArguments("an array of variants (av)");
    if (array.items.size() > budget.limits().maxArgs)
        throw Error(Error::kAutomationError,
                    "Remote call refused: number of arguments exceeds "
                    "the limit of " +
                        std::to_string(budget.limits().maxArgs));
    std::vector<Variant> out;
    out.reserve(array.items.size());
    for (const DBusValue& v : array.items) out.push_back(fromDBus(v, paths, budget.limits()));
    return out;
}

std::string memberArgument(const QVariant& v, const Limits& limits) {
    if (v.metaType() != QMetaType::fromType<QString>())
        throw badArguments("led by a member name (s)");
    // The limit applies to UTF-8 bytes, not characters, so "é" counts as two.
    std::string name = utf8(v.toString());
    if (name.size() > limits.maxNameBytes)
        throw Error(Error::kAutomationError,
                    "Remote call refused: name length exceeds the limit "
                    "of " +
                        std::to_string(limits.maxNameBytes));
    return name;
}

Variant invokeGuarded(const ObjectRef& object, std::string_view member, CallKind kind,
                      std::span<Variant> args) {
    // An automation error passes unchanged, so the caller sees the callee's own number and text.
    // Anything else is converted with the type and member as context, for example "Drawing.Open".
    // The arguments are a span over the caller's storage, which lets a member change them in
    // place.
    try {
        return object->invoke(member, kind, args);
    } catch (const Error&) {
        throw;
    } catch (...) {
        detail::rethrowAsAutomationError(std::string(object->typeName()) + "." +
                                         std::string(member));
    }
}

QString xmlEscape(QString s) {
    // The ampersand has to go first: done last, it would also escape the "&lt;" just made and
    // yield "&amp;lt;".
    return s.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

const char kStandardXml[] =
    "<interface name=\"org.freedesktop.DBus.Introspectable\">"
    "<method name=\"Introspect\"><arg name=\"xml\" type=\"s\" direction=\"out\"/></method>"
    "</interface>"
    "<interface name=\"org.freedesktop.DBus.Peer\">"
    "<method name=\"Ping\"/>"
    "<method name=\"GetMachineId\"><arg name=\"id\" type=\"s\" direction=\"out\"/></method>"
    "</interface>";

#define QX_EMITS_CHANGED(value) \
    "<annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" value=\"" value "\"/>"
#define QX_CONSTANT_PROPERTY QX_EMITS_CHANGED("const")

const char kObjectXml[] =
    "<interface name=\"org.freedesktop.DBus.Properties\">"
    "<method name=\"Get\"><arg name=\"interface\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"name\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"value\" type=\"v\" direction=\"out\"/></method>"
    "<method name=\"Set\"><arg name=\"interface\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"name\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"value\" type=\"v\" direction=\"in\"/></method>"
    "<method name=\"GetAll\"><arg name=\"interface\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"values\" type=\"a{sv}\" direction=\"out\"/></method>"
    "</interface>"
    "<interface name=\"org.quillex.Automation1.Object\">"
    "<method name=\"Call\"><arg name=\"member\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"args\" type=\"av\" direction=\"in\"/>"
    "<arg name=\"result\" type=\"v\" direction=\"out\"/>"
    "<arg name=\"byref\" type=\"a{uv}\" direction=\"out\"/></method>"
    "<method name=\"Get\"><arg name=\"member\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"args\" type=\"av\" direction=\"in\"/>"
    "<arg name=\"value\" type=\"v\" direction=\"out\"/></method>"
    "<method name=\"Put\"><arg name=\"member\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"args\" type=\"av\" direction=\"in\"/>"
    "<arg name=\"value\" type=\"v\" direction=\"in\"/></method>"
    "<method name=\"Release\"/>"
    "<method name=\"ReleaseReceipts\"><arg name=\"receipts\" type=\"t\" direction=\"in\"/>"
    "</method>"
    "<signal name=\"Changed\"><arg name=\"revision\" type=\"t\"/></signal>"
    "<property name=\"TypeName\" type=\"s\" access=\"read\">" QX_CONSTANT_PROPERTY
    "</property>"
    "<property name=\"MemberNames\" type=\"as\" access=\"read\">" QX_CONSTANT_PROPERTY
    "</property>"
    "</interface>";

// Added for the path "/" only, where `answer` handles these methods without needing an object.
const char kRootXml[] =
    "<interface name=\"org.freedesktop.DBus.ObjectManager\">"
    "<method name=\"GetManagedObjects\">"
    "<arg name=\"objects\" type=\"a{oa{sa{sv}}}\" direction=\"out\"/></method>"
    "<signal name=\"InterfacesAdded\"><arg name=\"object\" type=\"o\"/>"
    "<arg name=\"interfaces\" type=\"a{sa{sv}}\"/></signal>"
    "<signal name=\"InterfacesRemoved\"><arg name=\"object\" type=\"o\"/>"
    "<arg name=\"interfaces\" type=\"as\"/></signal>"
    "</interface>"
    "<interface name=\"org.quillex.Automation1.Process\">"
    "<method name=\"PeerAddress\"><arg name=\"address\" type=\"s\" direction=\"out\"/></method>"
    "</interface>";

const char kNodeXml[] =
    "<interface name=\"org.quillex.Automation1.Node\">"
    "<method name=\"ListChildren\"><arg name=\"cursor\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"count\" type=\"u\" direction=\"in\"/>"
    "<arg name=\"names\" type=\"as\" direction=\"out\"/>"
    "<arg name=\"next\" type=\"s\" direction=\"out\"/></method>"
    "</interface>";

// The per-type interface, made once per type from its member table.
QString typeXml(const Dispatch& object) {
    static QHash<QString, QString> cache;
    const QString name = typeInterface(object.typeName());
    const bool announces = object.announcesChanges();
    const QString key = announces ? name : name + QStringLiteral(" unannounced");
    if (auto it = cache.find(key); it != cache.end()) return *it;
    QString xml = QStringLiteral("<interface name=\"") + xmlEscape(name) + QStringLiteral("\">");
    for (const MemberDescription& m : object.memberDescriptions()) {
        const QString member = xmlEscape(qname(m.name));
        if (isProperty(m)) {
            xml += QStringLiteral("<property name=\"%1\" type=\"%2\" access=\"%3\">%4</property>")
                       .arg(member, xmlEscape(propertyType(m)),
                            m.put ? QStringLiteral("readwrite") : QStringLiteral("read"),
                            m.signalled && announces ? QStringLiteral(QX_EMITS_CHANGED("true"))
                                                     : QStringLiteral(QX_EMITS_CHANGED("false")));
            continue;
        }
        if (!m.get) continue;  // put-only rows are reached through Object.Put
        xml += QStringLiteral("<method name=\"") + member + QStringLiteral("\">");
        for (int i = 0; i < m.maxArgs; ++i) {
            const auto at = static_cast<std::size_t>(i);
            const QChar type = QLatin1Char(at < m.argTypes.size() ? m.argTypes[at] : 'v');
            xml += QStringLiteral("<arg name=\"%1%2\" type=\"%3\" direction=\"in\"/>")
                       .arg(i < m.minArgs ? QStringLiteral("arg") : QStringLiteral("optional"))
                       .arg(i + 1)
                       .arg(type);
        }
        xml += QStringLiteral("<arg name=\"result\" type=\"v\" direction=\"out\"/></method>");
    }
    xml += QStringLiteral("</interface>");
    cache.insert(key, xml);
    return xml;
}

}  // namespace

bool Bus::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    // False leaves the message to QtDBus; signals and replies are not served here.
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    // Objects are called from the application's thread only, whatever thread delivers.
    if (QThread::currentThread() != thread())
        QMetaObject::invokeMethod(
            this, [this, message, connection] { serve(message, connection); },
            Qt::QueuedConnection);
    else
        serve(message, connection);
    // True means the call is taken care of, even if it is only queued so far. `serve` sends the
    // reply itself, later if need be.
    return true;
}

QString Bus::introspect(const QString& path) const {
    // Without an object the result holds just the standard interfaces and the child nodes. An
    // Introspect call that arrives as a message is answered in `answer`, which passes the object
    // found at the path.
    return nodeXml(path, nullptr);
}

// A call as a busy refusal names it: its member and, when it is a string, its first argument
// (the file of an Open).
static QString describeCall(const QDBusMessage& message) {
    const QList<QVariant> in = message.arguments();
    const QString member = message.member();
    const bool generic = member == QLatin1String("Call") || member == QLatin1String("Get") ||
                         member == QLatin1String("Put");
    if (generic) return in.value(0).toString();
    QVariant first = in.value(0);
    if (first.canConvert<QDBusVariant>()) first = first.value<QDBusVariant>().variant();
    if (first.metaType() == QMetaType::fromType<QString>())
        return member + QStringLiteral("(\"") + first.toString().left(200) + QStringLiteral("\")");
    return member;
}

bool Bus::setBusy(std::string_view doing) {
    if (!doing.empty() && !busy_.isEmpty()) return false;
    busy_ = qname(doing);
    if (busy_.isEmpty()) {
        // Served once the task is done; a task still busy then keeps them again.
        for (auto& [message, connection] : std::exchange(deferred_, {}))
            QMetaObject::invokeMethod(
                this, [this, message, connection] { serve(message, connection); },
                Qt::QueuedConnection);
    }
    return true;
}

void Bus::serve(const QDBusMessage& message, const QDBusConnection& connection) {
    if (!busy_.isEmpty() && !message.isReplyRequired()) {
        deferred_.emplace_back(message, connection);
        return;
    }
    ++answering_;
    if (answering_ == 1) answered_ = describeCall(message);
    QDBusMessage reply;
    std::shared_ptr<Peer> peer;
    try {
        try {
            peer = peerFor(connection, message.service());
            verify(*peer);
            if (!busy_.isEmpty())
                throw Error(Error::kCallRejected,
                            "Call was rejected by callee: the host is busy " +
                                (answering_ > 1 ? "answering " + utf8(answered_) + ", " : "") +
                                utf8(busy_) + "; call again when it is done");
            reply = answer(message, peer);
        } catch (const Error&) {
            throw;
        } catch (const std::bad_alloc&) {
            throw Error(Error::kOutOfMemory, "Out of memory");
        } catch (const std::exception& e) {
            throw Error(Error::kAutomationError, std::string("Remote call failed: ") + e.what());
        }
    } catch (const Error& e) {
        reply = errorReply(message, e);
    }
    if (message.isReplyRequired()) {
        QDBusConnection(connection).send(reply);
        if (peer) boundUnreadReplies(*peer);
    }
    if (--answering_ == 0) sendPendingReleases();
    if (lookNowAndThen_.isActive()) lookSoon_.start();
}

QDBusMessage Bus::answer(const QDBusMessage& message, const std::shared_ptr<Peer>& peer) {
    const QString path = message.path();
    const QString interface = message.interface();
    const QString member = message.member();
    if (interface == kIntrospectable ||
        (interface.isEmpty() && member == QLatin1String("Introspect"))) {
        // A node of the tree that is no object ("…/Drawing/2/Graphic") still lists its children.
        ObjectRef object;
        try {
            object = ownObjectAt(utf8(path));
        } catch (const Error& e) {
            if (e.number() != Error::kObjectNotSet) throw;
        }
        return message.createReply(nodeXml(path, object.get()));
    }
    if (interface == kNode && member == QLatin1String("ListChildren")) return listChildren(message);
    if (path == QLatin1String("/")) {
        if (member == QLatin1String("GetManagedObjects") &&
            (interface.isEmpty() || interface == kObjectManager))
            return managedObjects(message, peer);
        if (member == QLatin1String("PeerAddress") &&
            (interface.isEmpty() || interface == QLatin1String(kProcessInterface))) {
            if (serverPath_.isEmpty())
                return unknown(
                    message, "NotSupported",
                    serverError_.isEmpty() ? QStringLiteral("no private socket") : serverError_);
            return message.createReply(serverPath_);
        }
    }
    const ObjectRef object = ownObjectAt(utf8(path));
    if (!object) return unknown(message, "UnknownObject", QStringLiteral("No object at ") + path);
    if (interface == kProperties) return answerProperties(message, peer, object);
    return answerObject(message, peer, object);
}

QDBusMessage Bus::answerObject(const QDBusMessage& message, const std::shared_ptr<Peer>& peer,
                               const ObjectRef& object) {
    const QString interface = message.interface();
    const QString member = message.member();
    const bool generic = interface == QLatin1String(kObjectInterface) ||
                         (interface.isEmpty() &&
                          (member == QLatin1String("Call") || member == QLatin1String("Get") ||
                           member == QLatin1String("Put") || member == QLatin1String("Release") ||
                           member == QLatin1String("ReleaseReceipts")));
    // Refused before its arguments are read: a message may be large.
    if (!generic && !interface.isEmpty() && interface != typeInterface(object->typeName()))
        return unknown(message, "UnknownInterface",
                       QStringLiteral("The object at %1 is a %2, without the interface %3")
                           .arg(message.path(), qname(object->typeName()), interface));
    const QList<QVariant> in = message.arguments();
    const Limits limits;
    Budget budget(limits);
    Crossing crossing(*this, peer);
    try {
        const bool releaseAll = member == QLatin1String("Release");
        if (generic && (releaseAll || member == QLatin1String("ReleaseReceipts"))) {
            const qulonglong receipts = releaseAll ? 0 : in.value(0).toULongLong();
            if (!releaseAll && (in.size() != 1 || receipts == 0))
                throw badArguments("(t receipts), a count above 0");
            // Objects with an identity are not held: nothing to let go of.
            if (const std::uint64_t* number = held_.numberOf(object))
                unhold(*number, peer->key(), receipts);
            return message.createReply();
        }
        if (generic && (member == QLatin1String("Call") || member == QLatin1String("Get"))) {
            if (in.size() != 2) throw badArguments("(s member, av arguments)");
            const std::string name = memberArgument(in[0], limits);
            std::vector<Variant> args = argumentsOf(in[1], crossing, budget);
            const bool isCall = member == QLatin1String("Call");
            const std::vector<Variant> before = isCall ? args : std::vector<Variant>();
            const Variant result =
                invokeGuarded(object, name, isCall ? CallKind::Method : CallKind::Get, args);
            Budget out(limits);
            QDBusMessage reply = message.createReply(asV(result, crossing, out));
            if (isCall) {
                // Made in full before marshalling: QtDBus leaks an argument left half written.
                std::vector<std::pair<uint, DBusValue>> values;
                for (std::size_t i = 0; i < args.size(); ++i)
                    if (!(args[i] == before[i]))
                        values.emplace_back(static_cast<uint>(i),
                                            DBusValue::variant(toDBus(args[i], crossing, out)));
                QDBusArgument changed;
                changed.beginMap(QMetaType::fromType<uint>(), QMetaType::fromType<QDBusVariant>());
                for (const auto& [index, value] : values) {
                    changed.beginMapEntry();
                    changed << index << QDBusVariant(toQVariant(value.items.front()));
                    changed.endMapEntry();
                }
                changed.endMap();
                reply << QVariant::fromValue(changed);
            }
            return reply;
        }
        if (generic && member == QLatin1String("Put")) {
            if (in.size() != 3) throw badArguments("(s member, av index, v value)");
            const std::string name = memberArgument(in[0], limits);
            std::vector<Variant> args = argumentsOf(in[1], crossing, budget);
            args.push_back(fromDBus(fromQVariant(in[2], budget), crossing, limits));
            invokeGuarded(object, name, CallKind::Put, args);
            return message.createReply();
        }
        if (generic)
            return unknown(message, "UnknownMethod", QStringLiteral("No method ") + member);
        // The per-type interface: each argument a `v`, the result a `v`.
        if (static_cast<std::size_t>(in.size()) > limits.maxArgs)
            throw badArguments("at most " + std::to_string(limits.maxArgs) + " values");
        std::vector<Variant> args;
        for (const QVariant& a : in)
            args.push_back(fromDBus(fromQVariant(a, budget), crossing, limits));
        const Variant result = invokeGuarded(object, utf8(member), CallKind::Method, args);
        Budget out(limits);
        return message.createReply(asV(result, crossing, out));
    } catch (...) {
        crossing.rollback();
        throw;
    }
}

QDBusMessage Bus::answerProperties(const QDBusMessage& message, const std::shared_ptr<Peer>& peer,
                                   const ObjectRef& object) {
    const QList<QVariant> in = message.arguments();
    const QString member = message.member();
    const QString interface = in.value(0).toString();
    const QString own = typeInterface(object->typeName());
    const bool generic = interface == QLatin1String(kObjectInterface);
    if (!generic && interface != own && !interface.isEmpty())
        return unknown(message, "UnknownInterface", QStringLiteral("No interface ") + interface);
    const Limits limits;
    Crossing crossing(*this, peer);
    const auto descriptions = object->memberDescriptions();
    const auto property = [&](const QString& name) -> const MemberDescription* {
        for (const MemberDescription& m : descriptions)
            if (isProperty(m) && qname(m.name) == name) return &m;
        return nullptr;
    };
    const auto genericValue = [&](const QString& name) -> QVariant {
        if (name == QLatin1String("TypeName")) return qname(object->typeName());
        if (name == QLatin1String("MemberNames")) {
            QStringList names;
            for (std::string_view n : object->memberNames()) names << qname(n);
            return names;
        }
        return {};
    };
    try {
        if (member == QLatin1String("Get") && in.size() == 2) {
            const QString name = in[1].toString();
            if (generic || interface.isEmpty()) {
                const QVariant v = genericValue(name);
                if (v.isValid()) return message.createReply(QVariant::fromValue(QDBusVariant(v)));
                if (generic)
                    return unknown(message, "UnknownProperty",
                                   QStringLiteral("No property ") + name);
            }
            const MemberDescription* m = property(name);
            if (!m)
                return unknown(message, "UnknownProperty", QStringLiteral("No property ") + name);
            Budget out(limits);
            const Variant value = invokeGuarded(object, m->name, CallKind::Get, {});
            return message.createReply(
                QVariant::fromValue(QDBusVariant(propertyValue(*m, value, crossing, out))));
        }
        if (member == QLatin1String("Set") && in.size() == 3) {
            const QString name = in[1].toString();
            if (generic)
                return unknown(message, "PropertyReadOnly", name + QStringLiteral(" is read-only"));
            if (!property(name))
                return unknown(message, "UnknownProperty", QStringLiteral("No property ") + name);
            Budget budget(limits);
            Variant value[] = {fromDBus(fromQVariant(in[2], budget), crossing, limits)};
            invokeGuarded(object, utf8(name), CallKind::Put, value);
            return message.createReply();
        }
        if (member == QLatin1String("GetAll") && in.size() == 1) {
            QVariantMap all;
            if (generic) {
                all.insert(QStringLiteral("TypeName"), genericValue(QStringLiteral("TypeName")));
                all.insert(QStringLiteral("MemberNames"),
                           genericValue(QStringLiteral("MemberNames")));
            } else {
                Budget out(limits);
                for (const MemberDescription& m : descriptions) {
                    if (!isProperty(m)) continue;
                    try {
                        // Each value once in a variant, as the a{sv} holds it.
                        const Variant value = invokeGuarded(object, m.name, CallKind::Get, {});
                        all.insert(qname(m.name), propertyValue(m, value, crossing, out));
                    } catch (const Error&) {
                        // A property that cannot be read now is left out of the list.
                    }
                }
            }
            return message.createReply(QVariant::fromValue(all));
        }
    } catch (...) {
        crossing.rollback();
        throw;
    }
    return unknown(message, "InvalidArgs", QStringLiteral("Unexpected arguments for ") + member);
}

namespace {
void registerManagedTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<InterfaceMap>();
        qDBusRegisterMetaType<ManagedObjects>();
        return true;
    }();
    (void)registered;
}

// Values inside change signals: no connection receives them, so an object without an
// identity goes as no object rather than being held for nobody.
class Announced final : public ObjectPaths {
  public:
    explicit Announced(std::function<std::string(const ObjectRef&)> identity)
        : identity_(std::move(identity)) {}
    std::string pathOf(const ObjectRef& object) override {
        std::string path = object ? identity_(object) : std::string();
        return path.empty() ? std::string("/") : path;
    }
    ObjectRef objectAt(std::string_view path) override {
        throw Error::invalidCall("no object is read from a signal: " + std::string(path));
    }

  private:
    std::function<std::string(const ObjectRef&)> identity_;
};
}  // namespace

const Bus::Registered* Bus::treeOf(const QString& path, std::string& below) const {
    const std::string p = utf8(path);
    for (const Registered& r : names_) {
        if (!r.naming && p != r.root) continue;
        if (p == r.root) {
            below.clear();
            return &r;
        }
        if (p.size() > r.root.size() + 1 && p.starts_with(r.root) && p[r.root.size()] == '/') {
            below = p.substr(r.root.size() + 1);
            return &r;
        }
    }
    return nullptr;
}

QMap<QString, QVariantMap> Bus::interfacesOf(const ObjectRef& object, ObjectPaths& paths) {
    QStringList names;
    for (std::string_view n : object->memberNames()) names << qname(n);
    InterfaceMap interfaces;
    interfaces.insert(QLatin1String(kObjectInterface),
                      {{QStringLiteral("TypeName"), qname(object->typeName())},
                       {QStringLiteral("MemberNames"), names}});
    QVariantMap properties;
    const Limits limits;
    Budget out(limits);
    for (const MemberDescription& m : object->memberDescriptions()) {
        if (!isProperty(m)) continue;
        try {
            const Variant value = invokeGuarded(object, m.name, CallKind::Get, {});
            properties.insert(qname(m.name), propertyValue(m, value, paths, out));
        } catch (const Error&) {
            // A property that cannot be read now is left out, as GetAll leaves it out.
        }
    }
    interfaces.insert(typeInterface(object->typeName()), properties);
    return interfaces;
}

QDBusMessage Bus::managedObjects(const QDBusMessage& message, const std::shared_ptr<Peer>& peer) {
    registerManagedTypes();
    ManagedObjects objects;
    Crossing crossing(*this, peer);
    try {
        // Each registered tree breadth first, each node's first page of children, up to a
        // bound: one reply stays small whatever the model holds. Node.ListChildren and
        // Introspect reach the rest.
        for (const Registered& r : names_) {
            std::vector<std::string> pending{std::string()};
            for (std::size_t next = 0; next < pending.size() &&
                                       static_cast<std::size_t>(objects.size()) < kManagedObjects;
                 ++next) {
                const std::string below = pending[next];
                const std::string path = below.empty() ? r.root : r.root + "/" + below;
                try {
                    const ObjectRef object = below.empty() ? r.object : r.naming->objectAt(below);
                    if (object)
                        objects.insert(QDBusObjectPath(QString::fromStdString(path)),
                                       interfacesOf(object, crossing));
                } catch (const Error&) {
                    // A node that is no object ("…/Drawing/2/Graphic"), or one gone meanwhile.
                }
                if (!r.naming) continue;
                try {
                    for (std::string& child : r.naming->children(below, {}, kChildPage).names)
                        pending.push_back(below.empty() ? std::move(child) : below + "/" + child);
                } catch (const Error&) {
                }
            }
        }
        held_.forEachOf(peer->key(), [&](const QString& path, const ObjectRef& object) {
            if (static_cast<std::size_t>(objects.size()) >= kManagedObjects) return false;
            objects.insert(QDBusObjectPath(path), interfacesOf(object, crossing));
            return true;
        });
    } catch (...) {
        crossing.rollback();
        throw;
    }
    return message.createReply(QVariant::fromValue(objects));
}

void Bus::announceChanges() {
    if (!published_) return;
    registerManagedTypes();
    Announced paths([this](const ObjectRef& o) { return identityPathOf(o); });
    for (const Registered& r : names_) {
        if (!r.naming) continue;
        const ObjectNaming::Changes changes = r.naming->changes();
        if (changes.empty()) continue;
        const auto full = [&](const std::string& below) {
            return QString::fromStdString(r.root + "/" + below);
        };
        const auto signal = [&](const QString& path, const QString& interface, const char* member,
                                const QList<QVariant>& arguments) {
            QDBusMessage m = QDBusMessage::createSignal(path, interface, QLatin1String(member));
            m.setArguments(arguments);
            connection_.send(m);
        };
        const auto objectAt = [&](const std::string& below) -> ObjectRef {
            try {
                return r.naming->objectAt(below);
            } catch (const Error&) {
                return nullptr;  // gone again before the look
            }
        };
        for (const std::string& below : changes.added)
            if (const ObjectRef object = objectAt(below))
                signal(QStringLiteral("/"), kObjectManager, "InterfacesAdded",
                       {QVariant::fromValue(QDBusObjectPath(full(below))),
                        QVariant::fromValue(interfacesOf(object, paths))});
        for (const auto& [below, type] : changes.gone)
            signal(QStringLiteral("/"), kObjectManager, "InterfacesRemoved",
                   {QVariant::fromValue(QDBusObjectPath(full(below))),
                    QStringList{QLatin1String(kObjectInterface), typeInterface(type)}});
        for (const auto& [below, names] : changes.properties) {
            const ObjectRef object = objectAt(below);
            if (!object) continue;
            const Limits limits;
            Budget out(limits);
            QVariantMap values;
            for (const MemberDescription& m : object->memberDescriptions()) {
                if (!isProperty(m) || std::find(names.begin(), names.end(), m.name) == names.end())
                    continue;
                try {
                    values.insert(qname(m.name),
                                  propertyValue(m, invokeGuarded(object, m.name, CallKind::Get, {}),
                                                paths, out));
                } catch (const Error&) {
                }
            }
            signal(full(below), kProperties, "PropertiesChanged",
                   {typeInterface(object->typeName()), values, QStringList()});
        }
        for (const auto& [below, revision] : changes.edited)
            signal(full(below), QLatin1String(kObjectInterface), "Changed",
                   {QVariant::fromValue(static_cast<qulonglong>(revision))});
    }
}

QDBusMessage Bus::listChildren(const QDBusMessage& message) {
    const QList<QVariant> in = message.arguments();
    if (in.size() != 2 || in[0].metaType() != QMetaType::fromType<QString>() ||
        in[1].metaType() != QMetaType::fromType<uint>())
        throw badArguments("(s cursor, u count)");
    std::string below;
    const Registered* tree = treeOf(message.path(), below);
    ObjectNaming::ChildPage page;
    if (tree && tree->naming) {
        const std::size_t count = std::min<std::size_t>(in[1].toUInt(), kChildPage);
        page = tree->naming->children(below, utf8(in[0].toString()), count);
    }
    QStringList names;
    for (const std::string& name : page.names) names << QString::fromStdString(name);
    return message.createReply(QList<QVariant>{names, QString::fromStdString(page.next)});
}

QString Bus::nodeXml(const QString& path, const Dispatch* object) const {
    QString xml = QStringLiteral(
        "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\" "
        "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>");
    xml += QLatin1String(kStandardXml);
    if (path == QLatin1String("/")) xml += QLatin1String(kRootXml);
    if (object) {
        xml += QLatin1String(kObjectXml);
        xml += typeXml(*object);
    }
    // Child nodes down to the registered objects, so that a walk from "/" finds them.
    std::set<QString> above;
    const QString prefix = path == QLatin1String("/") ? path : path + QLatin1Char('/');
    for (const Registered& r : names_) {
        const QString root = QString::fromStdString(r.root);
        if (root.startsWith(prefix) && root != path)
            above.insert(root.mid(prefix.size()).section(QLatin1Char('/'), 0, 0));
    }
    QString children;
    for (const QString& child : above)
        children += QStringLiteral("<node name=\"") + child + QStringLiteral("\"/>");
    // Within a tree: the first page of the node's children; a note of where the rest starts.
    std::string below;
    if (const Registered* tree = treeOf(path, below); tree && tree->naming) {
        ObjectNaming::ChildPage page;
        try {
            page = tree->naming->children(below, {}, kChildPage);
        } catch (const Error&) {
            // Gone meanwhile: the node has no children.
        }
        for (const std::string& child : page.names)
            children += QStringLiteral("<node name=\"") + xmlEscape(QString::fromStdString(child)) +
                        QStringLiteral("\"/>");
        xml += QLatin1String(kNodeXml);
        if (!page.next.empty()) {
            xml.chop(static_cast<qsizetype>(sizeof "</interface>" - 1));
            xml += QStringLiteral(
                       "<annotation name=\"org.quillex.Automation1.Node.MoreChildren\" "
                       "value=\"") +
                   xmlEscape(QString::fromStdString(page.next)) +
                   QStringLiteral("\"/></interface>");
        }
    }
    return xml + children + QStringLiteral("</node>");
}

}  // namespace automation::remote
