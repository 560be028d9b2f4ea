/*
 * Builds the Error values that the rest of the library throws. The factories pair a fixed number
 * with a message made from the caller's context and return the result, so the caller writes the
 * throw itself.
 */
#include "automation/error.h"

#include <utility>

namespace automation {

namespace {
std::string withContext(std::string_view base, std::string_view context) {
    std::string text(base);
    // An empty context leaves the base text alone, without a dangling colon: "Overflow" stays as
    // it is, while the context "Width" gives "Overflow: Width".
    if (!context.empty()) {
        text += ": ";
        text += context;
    }
    return text;
}
}  // namespace

// Both texts are taken by value and moved, so a caller's temporary is not copied again.
Error::Error(std::int32_t number, std::string description, std::string source)
    : number_(number), description_(std::move(description)), source_(std::move(source)) {}

Error Error::typeMismatch(std::string_view context) {
    return {kTypeMismatch, withContext("Type mismatch", context)};
}
Error Error::overflow(std::string_view context) {
    return {kOverflow, withContext("Overflow", context)};
}
Error Error::invalidUseOfNull(std::string_view context) {
    return {kInvalidUseOfNull, withContext("Invalid use of Null", context)};
}
Error Error::objectNotSet(std::string_view context) {
    return {kObjectNotSet, withContext("Object variable not set", context)};
}
Error Error::subscriptOutOfRange(std::string_view context) {
    return {kSubscriptOutOfRange, withContext("Subscript out of range", context)};
}
Error Error::invalidCall(std::string_view context) {
    return {kInvalidCall, withContext("Invalid procedure call or argument", context)};
}
// Joins type and member with a dot, the same form that MemberIndex uses for its places.
Error Error::memberNotFound(std::string_view typeName, std::string_view member) {
    return {kMemberNotFound, withContext("Object doesn't support this property or method",
                                         std::string(typeName) + "." + std::string(member))};
}
Error Error::wrongArgumentCount(std::string_view typeName, std::string_view member) {
    return {kWrongArgumentCount,
            withContext("Wrong number of arguments or invalid property assignment",
                        std::string(typeName) + "." + std::string(member))};
}
Error Error::argumentNotOptional(std::string_view typeName, std::string_view member,
                                 std::size_t index) {
    // Callers pass a zero-based index and the message counts from one: type "Doc", member "Save"
    // and index 0 end in "Doc.Save argument 1".
    return {kArgumentNotOptional,
            withContext("Argument not optional", std::string(typeName) + "." + std::string(member) +
                                                     " argument " + std::to_string(index + 1))};
}
Error Error::classNotRegistered(std::string_view progIdOrClassId) {
    // Shares its number with cannotCreate, so code that tests only the number cannot tell the two
    // apart; the description can.
    return {kCannotCreateObject, "Class not registered: \"" + std::string(progIdOrClassId) + "\""};
}
Error Error::cannotCreate(std::string_view progId, std::string_view why) {
    return {kCannotCreateObject,
            "Cannot create object \"" + std::string(progId) + "\": " + std::string(why)};
}
Error Error::notRunning(std::string_view name) {
    return {kNotRunning, "No running object is registered as \"" + std::string(name) + "\""};
}

}  // namespace automation
