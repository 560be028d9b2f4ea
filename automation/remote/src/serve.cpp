// Calls into this process: the generic and per-type interfaces of every object, properties,
// introspection and the object manager.
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QThread>

#include <algorithm>
#include <set>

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

// A member is a D-Bus property when it has a put and no index; every other member is a method.
bool isProperty(const MemberDescription& m) {
    // The get is required as well: a row with only a put is no property, and typeXml leaves it
    // out.
    return m.put && m.get && m.maxArgs == 0;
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

// Macros and not constants, because the text is joined to its neighbouring literals at compile
// time. This one marks a value that stays the same for the object's life, the next one a value
// that may change without a signal.
#define QX_CONSTANT_PROPERTY \
    "<annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" value=\"const\"/>"
#define QX_UNSIGNALLED_PROPERTY \
    "<annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" value=\"false\"/>"

// Describes what answerObject and answerProperties accept. The argument types and the interface
// name are written out here, so a change to those methods or to kObjectInterface needs the same
// change in this text.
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

// The per-type interface, made once per type from its member table.
QString typeXml(const Dispatch& object) {
    // The key is the type name alone, so objects that report the same type name share the
    // description made from the first of them.
    static QHash<QString, QString> cache;
    const QString name = typeInterface(object.typeName());
    if (auto it = cache.find(name); it != cache.end()) return *it;
    QString xml = QStringLiteral("<interface name=\"") + xmlEscape(name) + QStringLiteral("\">");
    for (const MemberDescription& m : object.memberDescriptions()) {
        const QString member = xmlEscape(qname(m.name));
        if (isProperty(m)) {
            xml += QStringLiteral("<property name=\"") + member +
                   QStringLiteral("\" type=\"v\" access=\"readwrite\">" QX_UNSIGNALLED_PROPERTY
                                  "</property>");
            continue;
        }
        if (!m.get) continue;  // put-only rows are reached through Object.Put
        // Arguments are numbered from 1 and named by whether they may be left out: with minArgs 1
        // and maxArgs 3 they are arg1, optional2 and optional3.
        xml += QStringLiteral("<method name=\"") + member + QStringLiteral("\">");
        for (int i = 0; i < m.maxArgs; ++i)
            xml += QStringLiteral("<arg name=\"%1%2\" type=\"v\" direction=\"in\"/>")
                       .arg(i < m.minArgs ? QStringLiteral("arg") : QStringLiteral("optional"))
                       .arg(i + 1);
        xml += QStringLiteral("<arg name=\"result\" type=\"v\" direction=\"out\"/></method>");
    }
    xml += QStringLiteral("</interface>");
    cache.insert(name, xml);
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

void Bus::serve(const QDBusMessage& message, const QDBusConnection& connection) {
    // Calls can nest: a member may call out, and another call may arrive before it returns. The
    // counter tells the outermost one.
    ++answering_;
    QDBusMessage reply;
    try {
        // The inner block turns standard exceptions into automation errors, so that the outer one
        // has a single kind to make a reply from.
        try {
            const auto peer = peerFor(connection, message.service());
            // Comes before `answer`, so that an error raised for this peer becomes the reply
            // before any object is looked up.
            verify(*peer);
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
    // A call that wants no reply is still carried out in full, but its result or error is dropped.
    if (message.isReplyRequired()) QDBusConnection(connection).send(reply);
    // Going from 2 to 1 sends nothing; only the step from 1 to 0 sends the waiting releases, after
    // the reply has been handed over.
    if (--answering_ == 0) sendPendingReleases();
}

// Picks the handler by path and interface. The order counts: introspection must work on paths
// without an object, and the root's own methods come before the object is required.
QDBusMessage Bus::answer(const QDBusMessage& message, const std::shared_ptr<Peer>& peer) {
    const QString path = message.path();
    const QString interface = message.interface();
    const QString member = message.member();
    // May be null: a node between "/" and a registered object has no object and can still be
    // introspected.
    const ObjectRef object = ownObjectAt(utf8(path));
    // D-Bus lets a caller leave out the interface; the member name alone then decides, here and in
    // the tests below.
    if (interface == kIntrospectable ||
        (interface.isEmpty() && member == QLatin1String("Introspect")))
        return message.createReply(nodeXml(path, object.get()));
    if (path == QLatin1String("/")) {
        if (member == QLatin1String("GetManagedObjects") &&
            (interface.isEmpty() || interface == kObjectManager))
            return managedObjects(message, *peer);
        if (member == QLatin1String("PeerAddress") &&
            (interface.isEmpty() || interface == QLatin1String(kProcessInterface))) {
            // An error instead of an empty address, which a caller might try to connect to.
            if (serverPath_.isEmpty())
                return unknown(message, "NotSupported", QStringLiteral("no private socket"));
            return message.createReply(serverPath_);
        }
    }
    if (!object) return unknown(message, "UnknownObject", QStringLiteral("No object at ") + path);
    // Properties must be named explicitly. A bare "Get" without an interface goes to answerObject,
    // where it means the generic Get with its different arguments.
    if (interface == kProperties) return answerProperties(message, peer, object);
    return answerObject(message, peer, object);
}

// Serves both ways to reach a member: the generic interface, with the member name as an argument,
// and the per-type interface, where the D-Bus method is the member. Values read and written share
// one Crossing, which is rolled back when an error replaces the reply.
QDBusMessage Bus::answerObject(const QDBusMessage& message, const std::shared_ptr<Peer>& peer,
                               const ObjectRef& object) {
    const QString interface = message.interface();
    const QString member = message.member();
    // Without an interface these five names mean the generic methods, even if the type has a
    // member of the same name. Such a member is reached by giving the type's interface, or by name
    // through Call.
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
    // One budget for all arguments of the message, so that a caller cannot gain room by spreading
    // values over several of them.
    Budget budget(limits);
    // Declared outside the try block because the handler at the end needs it.
    Crossing crossing(*this, peer);
    try {
        const bool releaseAll = member == QLatin1String("Release");
        if (generic && (releaseAll || member == QLatin1String("ReleaseReceipts"))) {
            // Zero means "all" to unhold, so ReleaseReceipts must refuse it: a missing or
            // unreadable count also comes out as 0 and would otherwise let go of everything. With
            // a count of 2, a peer that was sent the object three times still holds it once.
            const qulonglong receipts = releaseAll ? 0 : in.value(0).toULongLong();
            if (!releaseAll && (in.size() != 1 || receipts == 0))
                throw badArguments("(t receipts), a count above 0");
            // Objects with an identity are not held: nothing to let go of.
            if (auto it = heldIds_.find(object.get()); it != heldIds_.end())
                unhold(it->second, peer->key(), receipts);
            return message.createReply();
        }
        if (generic && (member == QLatin1String("Call") || member == QLatin1String("Get"))) {
            if (in.size() != 2) throw badArguments("(s member, av arguments)");
            const std::string name = memberArgument(in[0], limits);
            std::vector<Variant> args = argumentsOf(in[1], crossing, budget);
            const bool isCall = member == QLatin1String("Call");
            // A copy from before the call, the only way to tell afterwards which arguments the
            // member changed. Get returns no changed arguments and needs none.
            const std::vector<Variant> before = isCall ? args : std::vector<Variant>();
            const Variant result =
                invokeGuarded(object, name, isCall ? CallKind::Method : CallKind::Get, args);
            // The reply has a budget of its own; what the arguments used up does not reduce it.
            Budget out(limits);
            QDBusMessage reply = message.createReply(asV(result, crossing, out));
            if (isCall) {
                // Made in full before marshalling: QtDBus leaks an argument left half written.
                std::vector<std::pair<uint, DBusValue>> values;
                // Only changed arguments go back, under their index from 0: if {1, 2} becomes {1,
                // 5}, the map is {1: 5}. An object put into an argument goes through the same
                // crossing as the result, so one rollback covers both.
                for (std::size_t i = 0; i < args.size(); ++i)
                    if (!(args[i] == before[i]))
                        values.emplace_back(static_cast<uint>(i),
                                            DBusValue::variant(toDBus(args[i], crossing, out)));
                QDBusArgument changed;
                // The types are given up front so that an empty map is complete too. Call sends
                // this second value even when nothing changed.
                changed.beginMap(QMetaType::fromType<uint>(), QMetaType::fromType<QDBusVariant>());
                for (const auto& [index, value] : values) {
                    changed.beginMapEntry();
                    // `value` is already a variant, so its content is taken out before wrapping;
                    // otherwise the peer would get a variant inside a variant.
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
            // The value to store follows the indexes: index 3 and value "x" reach the member as
            // {3, "x"}. It draws on the same budget as the indexes.
            args.push_back(fromDBus(fromQVariant(in[2], budget), crossing, limits));
            invokeGuarded(object, name, CallKind::Put, args);
            return message.createReply();
        }
        if (generic)
            return unknown(message, "UnknownMethod", QStringLiteral("No method ") + member);
        // The per-type interface: each argument a `v`, the result a `v`.
        if (static_cast<std::size_t>(in.size()) > limits.maxArgs)
            throw badArguments("at most " + std::to_string(limits.maxArgs) + " values");
        // Also taken when no interface was given and the member is none of the generic names.
        std::vector<Variant> args;
        for (const QVariant& a : in)
            args.push_back(fromDBus(fromQVariant(a, budget), crossing, limits));
        // What the member writes into its arguments is not sent back on this path, as the reply
        // holds just the result; a caller that needs the changes uses the generic Call.
        const Variant result = invokeGuarded(object, utf8(member), CallKind::Method, args);
        Budget out(limits);
        return message.createReply(asV(result, crossing, out));
    } catch (...) {
        // The peer gets an error and never sees the paths made for the reply. Left in place, those
        // holds would keep objects alive for a peer that does not know it should release them.
        crossing.rollback();
        throw;
    }
}

// Serves Get, Set and GetAll for two sets of properties: the fixed ones of the generic interface
// and those from the object's member table. An empty interface is accepted and, for Get, searches
// both.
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
    // The result points into `descriptions`, which therefore has to outlive each use of it.
    // Methods and indexed members are not found here even if the name matches.
    const auto property = [&](const QString& name) -> const MemberDescription* {
        for (const MemberDescription& m : descriptions)
            if (isProperty(m) && qname(m.name) == name) return &m;
        return nullptr;
    };
    // An invalid QVariant says that the name is not a generic property, which lets Get go on to
    // the type's own.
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
            // With an empty interface the generic names win, so a type's own property called
            // TypeName is readable only through the type's interface.
            if (generic || interface.isEmpty()) {
                const QVariant v = genericValue(name);
                if (v.isValid()) return message.createReply(QVariant::fromValue(QDBusVariant(v)));
                if (generic)
                    return unknown(message, "UnknownProperty",
                                   QStringLiteral("No property ") + name);
            }
            if (!property(name))
                return unknown(message, "UnknownProperty", QStringLiteral("No property ") + name);
            // The reply's variant holds the value in its own type (`v d 2.5`), as tools show it.
            Budget out(limits);
            return message.createReply(
                asV(invokeGuarded(object, utf8(name), CallKind::Get, {}), crossing, out));
        }
        if (member == QLatin1String("Set") && in.size() == 3) {
            const QString name = in[1].toString();
            // Both generic properties are fixed, so the name is not even looked up.
            if (generic)
                return unknown(message, "PropertyReadOnly", name + QStringLiteral(" is read-only"));
            if (!property(name))
                return unknown(message, "UnknownProperty", QStringLiteral("No property ") + name);
            Budget budget(limits);
            // An array of one, since a put takes its arguments as a span with the value last and a
            // property has no index before it.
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
                // One budget covers the whole list, not each value. Without an interface GetAll
                // lists the type's properties only; the generic ones have to be asked for by
                // theirs.
                Budget out(limits);
                for (const MemberDescription& m : descriptions) {
                    if (!isProperty(m)) continue;
                    try {
                        all.insert(
                            qname(m.name),
                            asV(invokeGuarded(object, m.name, CallKind::Get, {}), crossing, out));
                    } catch (const Error&) {
                        // A property that cannot be read now is left out of the list.
                    }
                }
            }
            return message.createReply(QVariant::fromValue(all));
        }
    } catch (...) {
        // As in answerObject: objects held for property values that will not be sent are given up
        // again.
        crossing.rollback();
        throw;
    }
    // Reached by an unknown member as well as by a known one with the wrong number of arguments.
    return unknown(message, "InvalidArgs", QStringLiteral("Unexpected arguments for ") + member);
}

// Lists the registered objects, which are the same for all callers, and then the objects held for
// this peer.
QDBusMessage Bus::managedObjects(const QDBusMessage& message, const Peer& peer) {
    // QtDBus can only marshal these map types once they are registered; the static makes that
    // happen on the first call alone.
    static const bool registered = [] {
        qDBusRegisterMetaType<InterfaceMap>();
        qDBusRegisterMetaType<ManagedObjects>();
        return true;
    }();
    (void)registered;
    ManagedObjects objects;
    const auto add = [&](const QString& path, const Dispatch& object) {
        QStringList names;
        for (std::string_view n : object.memberNames()) names << qname(n);
        InterfaceMap interfaces;
        interfaces.insert(QLatin1String(kObjectInterface),
                          {{QStringLiteral("TypeName"), qname(object.typeName())},
                           {QStringLiteral("MemberNames"), names}});
        // The type's interface is listed without values: reading them would mean invoking members
        // of every object for a mere listing.
        interfaces.insert(typeInterface(object.typeName()), {});
        objects.insert(QDBusObjectPath(path), interfaces);
    };
    for (const Registered& r : names_) add(QString::fromStdString(r.root), *r.object);
    // Limited to the caller's own holdings, so a peer does not learn of objects held for others. A
    // peer without any gets an empty set. Each id in holdings_ must also be in held_, or `at`
    // throws.
    for (std::uint64_t id : holdings_.value(peer.key()))
        add(heldPrefix_ + QString::number(id), *held_.at(id).object);
    return message.createReply(QVariant::fromValue(objects));
}

// Builds the description of one path. The object may be null, which leaves out the generic and
// per-type interfaces; the path need not lead to anything at all.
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
    std::set<QString> children;
    // The closing slash keeps the match to whole elements: "/Quillex" must not take
    // "/QuillexTools/Main" for a child. The root path already ends in one.
    const QString prefix = path == QLatin1String("/") ? path : path + QLatin1Char('/');
    for (const Registered& r : names_) {
        // Just the next element is listed: "/Quillex/Application" shows as "Quillex" from "/" and
        // as "Application" from "/Quillex". The set merges roots that share that element into one
        // node.
        const QString root = QString::fromStdString(r.root);
        if (root.startsWith(prefix) && root != path)
            children.insert(root.mid(prefix.size()).section(QLatin1Char('/'), 0, 0));
    }
    for (const QString& child : children)
        xml += QStringLiteral("<node name=\"") + child + QStringLiteral("\"/>");
    return xml + QStringLiteral("</node>");
}

}  // namespace automation::remote
