#pragma once

#include <cstdint>
#include <span>
#include <string>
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
    std::uint8_t maxArgs = 0;   // of the get/method form; a put takes one more
    std::string_view property;  // D-Bus type of a read (see Member::property); empty otherwise
    std::string_view argTypes;  // D-Bus types of the arguments when fixed; empty otherwise
    bool signalled = false;     // a property whose changes are announced (see Member::signalled)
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
    // Whether the changes of this object's `signalled` properties are announced; false for an
    // object of such a type that the host does not follow (a block's or a graphic's graphics).
    virtual bool announcesChanges() const { return true; }
};

// The arguments of one call as a member handler sees them.
class Args {
  public:
    // `where` is "Type.Member", kept by the member table so no call builds it.
    Args(std::span<Variant> args, std::string_view typeName, std::string_view member,
         std::string_view where) noexcept
        : args_(args), typeName_(typeName), member_(member), where_(where) {}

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
    // "Type.Member": the context every error of this call names.
    std::string_view where() const noexcept { return where_; }

  private:
    std::span<Variant> args_;
    std::string_view typeName_;
    std::string_view member_;
    std::string_view where_;
};

// One row of a member table. `get` serves methods and property gets, `put` property puts.
// `minArgs`/`maxArgs` count the arguments of the get/method form; a put takes one more. The
// dispatcher enforces both, so a handler may read every argument below `minArgs` unchecked
// (reading one passed as the omitted marker still raises "Argument not optional").
template <class T>
struct Member {
    std::string_view name;
    Variant (T::*get)(Args&) = nullptr;
    void (T::*put)(Args&) = nullptr;
    std::uint8_t minArgs = 0;
    std::uint8_t maxArgs = 0;
    // The D-Bus type of the value ("i", "s", "o", "v" for any) when the get is a read: no
    // arguments and no side effects, so remote tools may ask for it at any time (a property).
    std::string_view property = {};
    // One D-Bus type per argument of the get/method form ("dddddd") when each is fixed; "v"
    // stands for any value. Empty: every argument is a "v".
    std::string_view argTypes = {};
    // A property whose changes the host announces (PropertiesChanged); remote tools may then
    // follow it instead of reading it again.
    bool signalled = false;
};

namespace detail {
// Case-insensitive name -> row index, and each row's "Type.Member", built once per table.
class MemberIndex {
  public:
    MemberIndex(std::string_view typeName, std::vector<std::string_view> names);
    // -1 when no row has that name.
    int find(std::string_view name) const noexcept;
    std::string_view where(int row) const noexcept {
        return wheres_[static_cast<std::size_t>(row)];
    }

  private:
    struct Entry {
        std::uint64_t hash;
        int row;
    };
    std::vector<std::string_view> names_;
    std::vector<std::string> wheres_;
    std::vector<Entry> entries_;  // sorted by hash
};

// What a row accepts.
struct CallShape {
    bool hasGet = false;
    bool hasPut = false;
    std::uint8_t minArgs = 0;
    std::uint8_t maxArgs = 0;
};

// Raises the standard error when a call does not fit its row: "Wrong number of arguments" for a
// kind the row has no handler for, too many arguments, or a put without its value; "Argument
// not optional" (naming the first one missing) when required arguments are left off the end.
void checkCall(std::string_view typeName, std::string_view member, CallKind kind,
               std::size_t argCount, CallShape shape);
// Converts any exception other than automation::Error into one.
[[noreturn]] void rethrowAsAutomationError(std::string_view where);
}  // namespace detail

// Base for objects whose members are a table: `T` provides
//   static constexpr std::string_view kTypeName = "...";
//   static std::span<const Member<T>> members();
// and no class writes its own dispatcher.
template <class T>
class Dispatchable : public Dispatch {
  public:
    Variant invoke(std::string_view member, CallKind kind, std::span<Variant> args) final {
        static const detail::MemberIndex index(T::kTypeName, rowNames());
        const auto table = T::members();
        const int row = index.find(member);
        if (row < 0) throw Error::memberNotFound(T::kTypeName, member);
        const Member<T>& m = table[static_cast<std::size_t>(row)];
        detail::checkCall(T::kTypeName, m.name, kind, args.size(),
                          {m.get != nullptr, m.put != nullptr, m.minArgs, m.maxArgs});
        Args a(args, T::kTypeName, m.name, index.where(row));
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
            detail::rethrowAsAutomationError(index.where(row));
        }
    }

    std::string_view typeName() const final { return T::kTypeName; }
    std::vector<std::string_view> memberNames() const final { return names(); }
    std::vector<MemberDescription> memberDescriptions() const final {
        std::vector<MemberDescription> out;
        for (const auto& m : T::members())
            out.push_back({m.name, m.get != nullptr, m.put != nullptr, m.minArgs, m.maxArgs,
                           m.property, m.argTypes, m.signalled});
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
