#pragma once

#include <QDBusArgument>
#include <QVariant>

#include "values.h"

// DBusValue trees in and out of QtDBus messages.
namespace automation::remote {

// A value as one argument of a message (or the content of a QDBusVariant).
QVariant toQVariant(const DBusValue& value);
// A received argument, read within the budget: a Type mismatch or the limits' error stops the
// reading before the rest of the message is looked at.
DBusValue fromQVariant(const QVariant& received, Budget& budget, std::size_t depth = 0);

// The array of (lower bound, count) pairs of a bounded array; registered for its signature.
struct BoundPair {
    qint32 lower = 0;
    qint32 count = 0;
};
QDBusArgument& operator<<(QDBusArgument& arg, const BoundPair& pair);
const QDBusArgument& operator>>(const QDBusArgument& arg, BoundPair& pair);
void registerMarshalling();

}  // namespace automation::remote

Q_DECLARE_METATYPE(automation::remote::BoundPair)
