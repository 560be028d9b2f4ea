#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

#include "automation/error.h"

// Names of the D-Bus protocol of running objects.
namespace automation::remote {

inline constexpr char kObjectInterface[] = "org.quillex.Automation1.Object";
// Per type: the interface prefix followed by the type name ("org.quillex.Automation1.Drawing").
inline constexpr char kTypeInterfacePrefix[] = "org.quillex.Automation1.";
inline constexpr char kProcessInterface[] = "org.quillex.Automation1.Process";
// On every node of a registered object's tree: its children a page at a time.
inline constexpr char kNodeInterface[] = "org.quillex.Automation1.Node";
inline constexpr char kErrorPrefix[] = "org.quillex.Automation1.Error.";
// Objects without an identity of their own, held for the connections that received them:
// the prefix, the holding process's id, a number.
inline constexpr char kHeldPrefix[] = "/org/quillex/Automation1/Held/";
inline constexpr int kPermissionDenied = 70;

// The path of the object registered under a running-object name: the name's elements as path
// elements ("Quillex.Application" is /Quillex/Application); '-' becomes '_'.
std::string rootPath(std::string_view name);

// The D-Bus error name of an automation error number: a readable name for the standard ones
// ("…Error.TypeMismatch"), "…Error.E1004" otherwise ("…Error.EMinus5" below zero).
QString errorName(std::int32_t number);
// The number back from such a name; false for names of other senders.
bool errorNumber(const QString& name, std::int32_t& number);
// An error reply's text: the description, and the source on a line of its own when there is
// one, so that tools that print the text show both.
QString errorText(const Error& error);
Error errorFromReply(const QString& name, const QString& text);

}  // namespace automation::remote
