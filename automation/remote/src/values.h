#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "automation/variant.h"

// Variants in their D-Bus form. Every value crosses inside a D-Bus variant `v`:
//   Empty `y 0`, Null `y 1`, an omitted argument `y 10`,
//   I2 `n`, I4 `i`, R8 `d`, String `s`, Boolean `b`,
//   a String holding a NUL or an unpaired surrogate (which a D-Bus string cannot carry) `(aq)`,
//   its UTF-16 code units,
//   an object `o` (its path; none is `o "/"`),
//   a one-dimensional array from 0 `av`, any other array `(a(ii)av)`: per dimension the lower
//   bound and the count, then the elements with the first index varying fastest.
// On input any integer width (`n q i u x t`) is taken, as I2 for `n` and I4 otherwise, and a
// value that does not fit is an Overflow; an array of any element type is a one-dimensional
// array from 0.
//
// A message is read into DBusValue trees first (within the limits below), then turned into
// Variants here, so that the one decoder of received values can be checked and fuzzed without
// a bus.
namespace automation::remote {

// What one received message may hold; anything beyond is refused before it becomes Variants.
struct Limits {
    std::size_t maxValues = 1u << 20;     // values in one message, nested ones included
    std::size_t maxTextUnits = 8u << 20;  // UTF-16 code units of all its strings (16 MiB)
    std::size_t maxDepth = 8;             // arrays within arrays
    std::size_t maxArgs = 64;             // arguments of one call
    std::size_t maxNameBytes = 1024;      // member names
};

// One D-Bus value as a message holds it.
struct DBusValue {
    char type = 'y';  // the D-Bus type code; '(' for a structure
    // y b n q i u x t (a `t` beyond the 64-bit signed range reads as its maximum).
    std::int64_t integer = 0;
    double real = 0;               // d
    std::u16string text;           // s o g
    std::string signature;         // of an array's elements
    std::vector<DBusValue> items;  // the value of a v, the elements of an a, the fields of a (

    static DBusValue ofInteger(char type, std::int64_t v) {
        DBusValue d;
        d.type = type;
        d.integer = v;
        return d;
    }
    static DBusValue variant(DBusValue inner) {
        DBusValue d;
        d.type = 'v';
        d.items.push_back(std::move(inner));
        return d;
    }
};

// The D-Bus signature of a value.
std::string signatureOf(const DBusValue& value);

// Turns object references into paths and back; the process's table of objects supplies it.
class ObjectPaths {
  public:
    virtual std::string pathOf(const ObjectRef& object) = 0;
    // Raises automation::Error for a path that names no object.
    virtual ObjectRef objectAt(std::string_view path) = 0;

  protected:
    ~ObjectPaths() = default;
};

// Counts what a message holds while it is read; raises once a limit is passed.
class Budget {
  public:
    explicit Budget(const Limits& limits) : limits_(limits) {}
    void value();
    void text(std::size_t units);
    void depth(std::size_t depth) const;
    const Limits& limits() const noexcept { return limits_; }

  private:
    Limits limits_;
    std::size_t values_ = 0;
    std::size_t units_ = 0;
};

// The D-Bus form of a variant, unwrapped (what goes inside the `v`). Raises when the values
// of one message pass the budget's limits, before anything is sent.
DBusValue toDBus(const Variant& v, ObjectPaths& paths, Budget& budget);
// A received value (a `v` or what it holds) as a Variant; raises Type mismatch, Overflow or
// the limits' error for what has no Variant form.
Variant fromDBus(const DBusValue& v, ObjectPaths& paths, const Limits& limits = {});

}  // namespace automation::remote
