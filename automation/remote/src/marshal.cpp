/*
 * Turns DBusValue trees into the QVariants that QtDBus sends and reads received QVariants back
 * into trees. Outgoing, toQVariant converts basic values itself and gives arrays and structures to
 * write, which fills a QDBusArgument and calls toQVariant again for the leaves. Incoming,
 * fromQVariant handles what QtDBus has already decoded and passes a raw QDBusArgument to
 * readArgument, which returns to fromQVariant for basic values. One Budget travels through the
 * whole reading, so nesting, values and text are charged against the same limits.
 * registerMarshalling has to run before pairs of bounds are sent as an array.
 */
#include "marshal.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QStringList>

#include <map>

#include "automation/error.h"

namespace automation::remote {

namespace {

// QChar and char16_t are both one UTF-16 unit, so the text is copied as it is, here and in utext.
// The length is passed along, so a zero unit inside the text does not end it.
QString qtext(const std::u16string& s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}
std::u16string utext(const QString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()),
                          static_cast<std::size_t>(s.size()));
}

// QtDBus wants the element type when an array is opened, even if the array is empty and has no
// element to take it from. Element signatures outside this table, arrays of arrays among them,
// raise an error before anything of that array is written.
QMetaType elementType(const std::string& signature) {
    static const std::map<std::string, QMetaType> types{
        {"v", QMetaType::fromType<QDBusVariant>()},
        {"(ii)", QMetaType::fromType<BoundPair>()},
        {"y", QMetaType::fromType<uchar>()},
        {"b", QMetaType::fromType<bool>()},
        {"n", QMetaType::fromType<short>()},
        {"q", QMetaType::fromType<ushort>()},
        {"i", QMetaType::fromType<int>()},
        {"u", QMetaType::fromType<uint>()},
        {"x", QMetaType::fromType<qlonglong>()},
        {"t", QMetaType::fromType<qulonglong>()},
        {"d", QMetaType::fromType<double>()},
        {"s", QMetaType::fromType<QString>()},
        {"o", QMetaType::fromType<QDBusObjectPath>()},
    };
    auto it = types.find(signature);
    if (it == types.end())
        throw Error::invalidCall("no D-Bus array of " + signature + " is written");
    return it->second;
}

// Appends one value and, recursively, its content. Begin and end calls must stay paired on the
// same argument, as QtDBus derives the signature from them.
void write(QDBusArgument& arg, const DBusValue& v) {
    switch (v.type) {
        case 'v':
            arg << QDBusVariant(toQVariant(v.items.front()));
            return;
        case 'a':
            arg.beginArray(elementType(v.signature));
            for (const DBusValue& e : v.items) write(arg, e);
            arg.endArray();
            return;
        case '(':
            arg.beginStructure();
            for (const DBusValue& f : v.items) write(arg, f);
            arg.endStructure();
            return;
        default:
            arg.appendVariant(toQVariant(v));
    }
}

DBusValue integer(char type, std::int64_t v) {
    return DBusValue::ofInteger(type, v);
}

// The text is charged in UTF-16 units before it is copied, so a text beyond the budget is never
// duplicated.
DBusValue textValue(char type, const QString& s, Budget& budget) {
    budget.text(static_cast<std::size_t>(s.size()));
    DBusValue d;
    d.type = type;
    d.text = utext(s);
    return d;
}

DBusValue readArgument(const QDBusArgument& arg, Budget& budget, std::size_t depth);

DBusValue readArray(const QDBusArgument& arg, Budget& budget, std::size_t depth, bool map) {
    DBusValue d;
    d.type = 'a';
    // Taken before the array is opened, because afterwards the current signature is that of the
    // element. Dropping the leading 'a' leaves the element: "as" gives "s" and "a{sv}" gives
    // "{sv}".
    d.signature = arg.currentSignature().toStdString().substr(1);
    if (map) {
        // A map becomes an array of two-item structures, key first: {"x": 1} is one '(' entry
        // holding "x" and 1. Key and value are read one level below the map; the entry adds no
        // level of its own.
        arg.beginMap();
        while (!arg.atEnd()) {
            DBusValue entry;
            entry.type = '(';
            arg.beginMapEntry();
            entry.items.push_back(readArgument(arg, budget, depth + 1));
            entry.items.push_back(readArgument(arg, budget, depth + 1));
            arg.endMapEntry();
            d.items.push_back(std::move(entry));
        }
        arg.endMap();
        return d;
    }
    arg.beginArray();
    while (!arg.atEnd()) d.items.push_back(readArgument(arg, budget, depth + 1));
    arg.endArray();
    return d;
}

DBusValue readArgument(const QDBusArgument& arg, Budget& budget, std::size_t depth) {
    budget.depth(depth);
    switch (arg.currentType()) {
        case QDBusArgument::VariantType: {
            // Containers are charged here, while basic values are charged in fromQVariant, so that
            // no value is counted twice.
            budget.value();
            QDBusVariant inner;
            arg >> inner;
            return DBusValue::variant(fromQVariant(inner.variant(), budget, depth + 1));
        }
        case QDBusArgument::ArrayType:
            budget.value();
            return readArray(arg, budget, depth, false);
        case QDBusArgument::MapType:
            budget.value();
            return readArray(arg, budget, depth, true);
        case QDBusArgument::StructureType: {
            budget.value();
            DBusValue d;
            d.type = '(';
            arg.beginStructure();
            while (!arg.atEnd()) d.items.push_back(readArgument(arg, budget, depth + 1));
            arg.endStructure();
            return d;
        }
        case QDBusArgument::BasicType:
            // The depth is passed on unchanged because this is still the same value, now unpacked
            // into a plain QVariant.
            return fromQVariant(arg.asVariant(), budget, depth);
        default:
            throw Error::typeMismatch("an unreadable D-Bus value");
    }
}

}  // namespace

// The C++ type in the QVariant decides the D-Bus type on the wire, so each cast matters: 7 of type
// 'y' must leave as a uchar, or it would be sent as a wider integer. The casts do not check
// ranges; the integer must already fit its type.
QVariant toQVariant(const DBusValue& v) {
    switch (v.type) {
        case 'y':
            return QVariant::fromValue(static_cast<uchar>(v.integer));
        case 'b':
            return QVariant(v.integer != 0);
        case 'n':
            return QVariant::fromValue(static_cast<short>(v.integer));
        case 'q':
            return QVariant::fromValue(static_cast<ushort>(v.integer));
        case 'i':
            return QVariant(static_cast<int>(v.integer));
        case 'u':
            return QVariant(static_cast<uint>(v.integer));
        case 'x':
            return QVariant(static_cast<qlonglong>(v.integer));
        case 't':
            return QVariant(static_cast<qulonglong>(v.integer));
        case 'd':
            return QVariant(v.real);
        case 's':
            return QVariant(qtext(v.text));
        case 'o':
            return QVariant::fromValue(QDBusObjectPath(qtext(v.text)));
        case 'v':
            return QVariant::fromValue(QDBusVariant(toQVariant(v.items.front())));
        default: {
            // An array or a structure is built in an argument of its own, which QtDBus then
            // inserts whole into the message.
            QDBusArgument arg;
            write(arg, v);
            return QVariant::fromValue(arg);
        }
    }
}

DBusValue fromQVariant(const QVariant& q, Budget& budget, std::size_t depth) {
    budget.depth(depth);
    const QMetaType type = q.metaType();
    // A value that QtDBus left undecoded. It is not charged here, since readArgument does so by
    // its kind.
    if (type == QMetaType::fromType<QDBusArgument>())
        return readArgument(q.value<QDBusArgument>(), budget, depth);
    budget.value();
    if (type == QMetaType::fromType<QDBusVariant>())
        return DBusValue::variant(
            fromQVariant(q.value<QDBusVariant>().variant(), budget, depth + 1));
    switch (type.id()) {
        case QMetaType::UChar:
            return integer('y', q.value<uchar>());
        case QMetaType::Bool:
            return integer('b', q.toBool() ? 1 : 0);
        case QMetaType::Short:
            return integer('n', q.value<short>());
        case QMetaType::UShort:
            return integer('q', q.value<ushort>());
        case QMetaType::Int:
            return integer('i', q.toInt());
        case QMetaType::UInt:
            return integer('u', q.toUInt());
        case QMetaType::LongLong:
            return integer('x', q.toLongLong());
        case QMetaType::ULongLong: {
            // DBusValue keeps integers as signed 64-bit, so larger unsigned values are held at the
            // maximum: 9223372036854775808 is read as 9223372036854775807 instead of turning
            // negative.
            const qulonglong u = q.toULongLong();
            return integer('t', u > static_cast<qulonglong>(std::numeric_limits<qint64>::max())
                                    ? std::numeric_limits<std::int64_t>::max()
                                    : static_cast<std::int64_t>(u));
        }
        case QMetaType::Double: {
            DBusValue d;
            d.type = 'd';
            d.real = q.toDouble();
            return d;
        }
        case QMetaType::QString:
            return textValue('s', q.toString(), budget);
        case QMetaType::QStringList: {
            DBusValue d;
            d.type = 'a';
            d.signature = "s";
            for (const QString& s : q.toStringList()) {
                // Each element is charged on top of the list itself: three strings cost four
                // values, plus their text.
                budget.value();
                d.items.push_back(textValue('s', s, budget));
            }
            return d;
        }
        case QMetaType::QByteArray: {
            DBusValue d;
            d.type = 'a';
            d.signature = "y";
            for (const char c : q.toByteArray()) {
                budget.value();
                // Plain char may be signed; without the cast the byte 0xFF would be read as -1
                // instead of 255.
                d.items.push_back(integer('y', static_cast<unsigned char>(c)));
            }
            return d;
        }
        default:
            break;
    }
    // The ids of QtDBus's own types are not compile-time constants, so these types are compared
    // here and cannot be cases of the switch.
    if (type == QMetaType::fromType<QDBusObjectPath>())
        return textValue('o', q.value<QDBusObjectPath>().path(), budget);
    if (type == QMetaType::fromType<QDBusSignature>())
        return textValue('g', q.value<QDBusSignature>().signature(), budget);
    DBusValue unknown;
    unknown.type = 'h';  // a file descriptor: nothing else is left
    return unknown;
}

// Written as the structure "(ii)", the key under which elementType finds this type. The reading
// operator below must take the fields in the same order.
QDBusArgument& operator<<(QDBusArgument& arg, const BoundPair& pair) {
    arg.beginStructure();
    arg << pair.lower << pair.count;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, BoundPair& pair) {
    arg.beginStructure();
    arg >> pair.lower >> pair.count;
    arg.endStructure();
    return arg;
}

void registerMarshalling() {
    qDBusRegisterMetaType<BoundPair>();
}

}  // namespace automation::remote
