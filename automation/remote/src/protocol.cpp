/*
 * Translates automation errors to D-Bus error names and texts and back, and running-object names
 * to object paths. errorName and errorNumber share one table: a number listed there travels under
 * its name, any other as digits after E or EMinus. errorText and errorFromReply are the matching
 * pair for the text and must use the same source marker.
 */
#include "protocol.h"

#include <array>
#include <charconv>
#include <utility>

namespace automation::remote {

namespace {

// A new entry needs the array size raised with it. Numbers and names must each stay unique, since
// both searches take the first match.
constexpr std::array<std::pair<std::int32_t, std::string_view>, 20> kNames{{
    {Error::kInvalidCall, "InvalidCall"},
    {Error::kOverflow, "Overflow"},
    {Error::kOutOfMemory, "OutOfMemory"},
    {Error::kSubscriptOutOfRange, "SubscriptOutOfRange"},
    {Error::kDivisionByZero, "DivisionByZero"},
    {Error::kTypeMismatch, "TypeMismatch"},
    {Error::kFileNotFound, "FileNotFound"},
    {kPermissionDenied, "PermissionDenied"},
    {Error::kPathNotFound, "PathNotFound"},
    {Error::kObjectNotSet, "ObjectNotSet"},
    {Error::kInvalidUseOfNull, "InvalidUseOfNull"},
    {Error::kObjectRequired, "ObjectRequired"},
    {Error::kCannotCreateObject, "CannotCreateObject"},
    {Error::kMemberNotFound, "MemberNotFound"},
    {Error::kAutomationError, "AutomationError"},
    {Error::kArgumentNotOptional, "ArgumentNotOptional"},
    {Error::kWrongArgumentCount, "WrongArgumentCount"},
    {Error::kNotRunning, "NotRunning"},
    {Error::kEntityGone, "EntityGone"},
    {Error::kCallRejected, "CallRejected"},
}};

constexpr char kSourceLine[] = "\nSource: ";

}  // namespace

std::string rootPath(std::string_view name) {
    std::string path = "/";
    // For example, "Quillex.My-App" becomes /Quillex/My_App; an empty name gives just "/".
    for (char c : name) path += c == '.' ? '/' : c == '-' ? '_' : c;
    return path;
}

QString errorName(std::int32_t number) {
    for (const auto& [n, name] : kNames)
        if (n == number)
            return QLatin1String(kErrorPrefix) +
                   QLatin1String(name.data(), static_cast<qsizetype>(name.size()));
    // Widened to 64 bits before the sign changes, because the lowest 32-bit number has no positive
    // counterpart in 32 bits: -2147483648 becomes EMinus2147483648.
    const QString digits = QString::number(number < 0 ? -static_cast<std::int64_t>(number)
                                                      : static_cast<std::int64_t>(number));
    return QLatin1String(kErrorPrefix) +
           (number < 0 ? QStringLiteral("EMinus") : QStringLiteral("E")) + digits;
}

bool errorNumber(const QString& name, std::int32_t& number) {
    if (!name.startsWith(QLatin1String(kErrorPrefix))) return false;
    const QString last =
        name.mid(static_cast<qsizetype>(std::char_traits<char>::length(kErrorPrefix)));
    // The table is searched before the digits are tried, because a name such as EntityGone also
    // begins with E.
    for (const auto& [n, known] : kNames)
        if (last == QLatin1String(known.data(), static_cast<qsizetype>(known.size()))) {
            number = n;
            return true;
        }
    const bool negative = last.startsWith(QLatin1String("EMinus"));
    if (!negative && !last.startsWith(QLatin1Char('E'))) return false;
    bool ok = false;
    const qint64 value = last.mid(negative ? 6 : 1).toLongLong(&ok);
    // This limit still lets 2147483648 through, which fits only as a negative number; without
    // EMinus the check on signedValue refuses it.
    if (!ok || value < 0 || value > 0x80000000LL) return false;
    const qint64 signedValue = negative ? -value : value;
    if (signedValue > 0x7fffffffLL) return false;
    number = static_cast<std::int32_t>(signedValue);
    return true;
}

QString errorText(const Error& error) {
    // Descriptions stay readable even when a callee produced a huge one.
    constexpr std::size_t kMaxText = 64 * 1024;
    const std::string description = error.description().substr(0, kMaxText);
    QString text =
        QString::fromUtf8(description.data(), static_cast<qsizetype>(description.size()));
    if (!error.source().empty())
        text += QLatin1String(kSourceLine) +
                QString::fromUtf8(error.source().substr(0, kMaxText).c_str());
    return text;
}

Error errorFromReply(const QString& name, const QString& text) {
    // This default stands when errorNumber answers false, as for errors of other senders, because
    // it then leaves number untouched.
    std::int32_t number = Error::kAutomationError;
    errorNumber(name, number);
    // errorText puts the source last, so searching from the end keeps a description whole that
    // contains such a marker itself.
    const qsizetype at = text.lastIndexOf(QLatin1String(kSourceLine));
    if (at < 0) return Error(number, text.toStdString());
    return Error(number, text.left(at).toStdString(),
                 text.mid(at + static_cast<qsizetype>(std::char_traits<char>::length(kSourceLine)))
                     .toStdString());
}

}  // namespace automation::remote
