/*
 * Serves calls made by member name. MemberIndex turns a name in any letter case into a row number,
 * checkCall compares the call with the member's shape, and Args hands out arguments or reports the
 * missing one. Failures leave as Error values that name the type and member, and
 * rethrowAsAutomationError gives other exceptions the same form.
 */
#include "automation/dispatch.h"

#include <algorithm>
#include <exception>

#include "automation/ref.h"

namespace automation {

std::string_view callKindName(CallKind kind) {
    switch (kind) {
        case CallKind::Method:
            return "method";
        case CallKind::Get:
            return "get";
        case CallKind::Put:
            return "put";
    }
    return "?";
}

const Variant& Args::operator[](std::size_t i) const {
    // The index is zero-based here; the error text counts from one.
    if (!given(i)) throw Error::argumentNotOptional(typeName_, member_, i);
    return args_[i];
}

Variant& Args::out(std::size_t i) {
    // Checks only the range and not given(), so any existing slot can be handed out for writing.
    if (i >= args_.size()) throw Error::argumentNotOptional(typeName_, member_, i);
    return args_[i];
}

namespace detail {

namespace {
// FNV-1a over the lower-cased name.
std::uint64_t hashName(std::string_view name) noexcept {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : name) {
        // Folds ASCII letters only, so 'G' (71) becomes 'g' (103). Names that equalsIgnoreCase
        // treats as equal must hash alike, or find would miss them.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        // The cast keeps bytes from 0x80 up from being sign-extended where char is signed.
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}
}  // namespace

// Stores the views and not their characters, so the text behind names must outlive the index.
MemberIndex::MemberIndex(std::string_view typeName, std::vector<std::string_view> names)
    : names_(std::move(names)) {
    entries_.reserve(names_.size());
    wheres_.reserve(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i) {
        entries_.push_back({hashName(names_[i]), static_cast<int>(i)});
        wheres_.push_back(std::string(typeName) + "." + std::string(names_[i]));
    }
    // A stable sort keeps equal hashes in row order, so find returns the lowest row when a name
    // occurs twice.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.hash < b.hash; });
}

int MemberIndex::find(std::string_view name) const noexcept {
    const std::uint64_t h = hashName(name);
    auto it = std::lower_bound(entries_.begin(), entries_.end(), h,
                               [](const Entry& e, std::uint64_t v) { return e.hash < v; });
    // Different names can share a hash, so the text decides among the entries with this one.
    for (; it != entries_.end() && it->hash == h; ++it)
        if (equalsIgnoreCase(names_[static_cast<std::size_t>(it->row)], name)) return it->row;
    return -1;
}

void checkCall(std::string_view typeName, std::string_view member, CallKind kind,
               std::size_t argCount, CallShape shape) {
    if (kind == CallKind::Put) {
        // A put carries the new value as one extra argument: a shape of 1 to 2 arguments accepts 2
        // to 3 here.
        const std::size_t min = std::size_t{shape.minArgs} + 1,
                          max = std::size_t{shape.maxArgs} + 1;
        if (!shape.hasPut || argCount < min || argCount > max)
            throw Error::wrongArgumentCount(typeName, member);
        return;
    }
    if (!shape.hasGet || argCount > shape.maxArgs)
        throw Error::wrongArgumentCount(typeName, member);
    // argCount is also the zero-based index of the first missing argument: with one given and two
    // needed, the message names argument 2.
    if (argCount < shape.minArgs) throw Error::argumentNotOptional(typeName, member, argCount);
}

// Call it only while an exception is being handled: the bare throw below ends the program
// otherwise.
void rethrowAsAutomationError(std::string_view whereView) {
    const std::string where(whereView);
    try {
        throw;
    } catch (const std::bad_alloc&) {
        throw Error(Error::kOutOfMemory, "Out of memory", where);
    } catch (const std::exception& e) {
        throw Error(Error::kAutomationError, where + ": " + e.what(), where);
    } catch (...) {
        throw Error(Error::kAutomationError, where + ": unexpected failure", where);
    }
}

}  // namespace detail

Variant Ref::invoke(std::string_view member, CallKind kind, std::span<Variant> args) const {
    if (!object_) throw Error::objectNotSet(member);
    return object_->invoke(member, kind, args);
}

}  // namespace automation
