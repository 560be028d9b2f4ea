#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "automation/error.h"
#include "automation/variant.h"

namespace automation {

// How a member is called. Method and property get reach the same handler.
enum class CallKind : std::uint8_t { Method = 1, Get = 2, Put = 4 };
std::string_view callKindName(CallKind kind);

// What a member table says about one member, for tools that describe an object to others.
struct MemberDescription {
    std::string_view name;
    bool get = false;  // serves methods and property gets
    bool put = false;
    std::uint8_t minArgs = 0;
    std::uint8_t maxArgs = 0;  // of the get/method form; a put takes one more
};

// The one interface every automation object implements.
//
// `args` are in declaration order; the callee may overwrite them (by-reference parameters).
// An omitted optional argument is either left off the end or passed as Variant::missing().
// For a put, the value being assigned is the last argument.
class Dispatch {
  public:
    virtual ~Dispatch() = default;
    virtual Variant invoke(std::string_view member, CallKind kind, std::span<Variant> args) = 0;
    // The object's type name, used in error descriptions ("Drawing", "_Regen").
    virtual std::string_view typeName() const = 0;
    // Member names in contract order (the interface's slot order).
    virtual std::vector<std::string_view> memberNames() const { return {}; }
    // The members in contract order with their kinds and argument counts; empty when the
    // object does not know them (a proxy to another process).
    virtual std::vector<MemberDescription> memberDescriptions() const { return {}; }
};

// The arguments of one call as a member handler sees them.
class Args {
  public:
    Args(std::span<Variant> args, std::string_view typeName, std::string_view member) noexcept
        : args_(args), typeName_(typeName), member_(member) {}

    std::size_t size() const noexcept { return args_.size(); }
    // Present and not the omitted marker.
    bool given(std::size_t i) const noexcept { return i < args_.size() && !args_[i].isMissing(); }
    // A given argument; raises "Argument not optional" when it was omitted.
    const Variant& operator[](std::size_t i) const;
    // A by-reference argument to write; raises when the caller passed no slot for it.
    Variant& out(std::size_t i);
    // The value of a property put.
    const Variant& value() const { return (*this)[args_.size() - 1]; }

    std::string_view member() const noexcept { return member_; }
    std::string_view typeName() const noexcept { return typeName_; }

  private:
    std::span<Variant> args_;
    std::string_view typeName_;
    std::string_view member_;
};

// One row of a member table. `get` serves methods and property gets, `put` property puts.
// `minArgs`/`maxArgs` count the arguments of the get/method form; a put takes one more.
template <class T>
struct Member {
    std::string_view name;
    Variant (T::*get)(Args&) = nullptr;
    void (T::*put)(Args&) = nullptr;
    std::uint8_t minArgs = 0;
    std::uint8_t maxArgs = 0;
};

namespace detail {
// Case-insensitive name -> row index, built once per member table.
class MemberIndex {
  public:
    explicit MemberIndex(std::vector<std::string_view> names);
    // -1 when no row has that name.
    int find(std::string_view name) const noexcept;

  private:
    struct Entry {
        std::uint64_t hash;
        int row;
    };
    std::vector<std::string_view> names_;
    std::vector<Entry> entries_;  // sorted by hash
};

// Checks count and kind, raising the standard errors; returns false when the row cannot
// serve this kind of call.
void checkCall(std::string_view typeName, std::string_view member, CallKind kind,
               std::size_t argCount, bool hasGet, bool hasPut, std::uint8_t minArgs,
               std::uint8_t maxArgs);
// Converts any exception other than automation::Error into one.
[[noreturn]] void rethrowAsAutomationError(std::string_view typeName, std::string_view member);
}  // namespace detail

// Base for objects whose members are a table: `T` provides
//   static constexpr std::string_view kTypeName = "...";
//   static std::span<const Member<T>> members();
// and no class writes its own dispatcher.
template <class T>
class Dispatchable : public Dispatch {
  public:
    Variant invoke(std::string_view member, CallKind kind, std::span<Variant> args) final {
        static const detail::MemberIndex index(rowNames());
        const auto table = T::members();
        const int row = index.find(member);
        if (row < 0) throw Error::memberNotFound(T::kTypeName, member);
        const Member<T>& m = table[static_cast<std::size_t>(row)];
        detail::checkCall(T::kTypeName, m.name, kind, args.size(), m.get != nullptr,
                          m.put != nullptr, m.minArgs, m.maxArgs);
        Args a(args, T::kTypeName, m.name);
        T& self = static_cast<T&>(*this);
        try {
            if (kind == CallKind::Put) {
                (self.*m.put)(a);
                return {};
            }
            return (self.*m.get)(a);
        } catch (const Error&) {
            throw;
        } catch (...) {
            detail::rethrowAsAutomationError(T::kTypeName, m.name);
        }
    }

    std::string_view typeName() const final { return T::kTypeName; }
    std::vector<std::string_view> memberNames() const final { return names(); }
    std::vector<MemberDescription> memberDescriptions() const final {
        std::vector<MemberDescription> out;
        for (const auto& m : T::members())
            out.push_back({m.name, m.get != nullptr, m.put != nullptr, m.minArgs, m.maxArgs});
        return out;
    }

  private:
    // One row per member: a property with a get and a put is one row with both handlers.
    static std::vector<std::string_view> rowNames() {
        std::vector<std::string_view> out;
        for (const auto& m : T::members()) out.push_back(m.name);
        return out;
    }
    static std::vector<std::string_view> names() { return rowNames(); }
};

}  // namespace automation
