#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace automation {

// The one failure that crosses a dispatch boundary: a number, a description and its source.
class Error : public std::exception {
  public:
    // Numbers users of automation know from their error dialogs.
    enum Code : std::int32_t {
        kInvalidCall = 5,
        kOverflow = 6,
        kOutOfMemory = 7,
        kSubscriptOutOfRange = 9,
        kDivisionByZero = 11,
        kTypeMismatch = 13,
        kFileNotFound = 53,
        kPathNotFound = 76,
        kObjectNotSet = 91,
        kInvalidUseOfNull = 94,
        kCannotCreateObject = 429,
        kObjectRequired = 424,
        kNotRunning = 462,
        kMemberNotFound = 438,
        kArgumentNotOptional = 449,
        kWrongArgumentCount = 450,
        kAutomationError = 440,
        kEntityGone = 1001,
        // A call that came while the callee was busy with another (RPC_E_CALL_REJECTED).
        kCallRejected = -2147418111,
    };

    // The number is a plain integer, not a Code, so values outside the enum fit too, such as the
    // 70 raised for a peer of another user.
    Error(std::int32_t number, std::string description, std::string source = {});

    std::int32_t number() const noexcept { return number_; }
    const std::string& description() const noexcept { return description_; }
    const std::string& source() const noexcept { return source_; }
    // The pointer refers to this object's own string and dangles once the Error is destroyed.
    const char* what() const noexcept override { return description_.c_str(); }

    // The standard errors; a non-empty context is appended after ": ".
    static Error typeMismatch(std::string_view context = {});
    // Differs from a type mismatch: parseNumberUnbounded yields an infinity for numeric text out
    // of range, so conversions can tell the two apart.
    static Error overflow(std::string_view context = {});
    static Error invalidUseOfNull(std::string_view context = {});
    static Error objectNotSet(std::string_view context = {});
    static Error subscriptOutOfRange(std::string_view context = {});
    static Error invalidCall(std::string_view context = {});
    static Error memberNotFound(std::string_view typeName, std::string_view member);
    // Dispatchable::invoke looks the name up before checking arguments, so an unknown member gives
    // memberNotFound whatever its argument count.
    static Error wrongArgumentCount(std::string_view typeName, std::string_view member);
    static Error argumentNotOptional(std::string_view typeName, std::string_view member,
                                     std::size_t index);
    static Error classNotRegistered(std::string_view progIdOrClassId);
    static Error cannotCreate(std::string_view progId, std::string_view why);
    static Error notRunning(std::string_view name);

  private:
    std::int32_t number_;
    std::string description_;
    std::string source_;
};

}  // namespace automation
