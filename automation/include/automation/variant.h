#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "automation/text.h"

namespace automation {

class Dispatch;
// A reference to an automation object; an empty pointer is "none".
using ObjectRef = std::shared_ptr<Dispatch>;

// Type codes as automation numbers them.
enum class VarType : std::uint16_t {
    Empty = 0,
    Null = 1,
    I2 = 2,
    I4 = 3,
    R8 = 5,
    String = 8,
    Object = 9,
    Error = 10,
    Boolean = 11,
    Array = 0x200C,  // array of variants
};

class Variant;

// An array of variants with one or two dimensions, each with its own lower bound. Elements are
// stored with the first index varying fastest, as automation lays them out.
class Array {
  public:
    struct Bound {
        std::int32_t lower = 0;
        std::int32_t count = 0;
    };

    Array();
    explicit Array(std::vector<Bound> bounds);
    // A one-dimensional array of `count` Empty elements from `lower`.
    static Array vector(std::int32_t count, std::int32_t lower = 0);
    Array(const Array&);
    Array(Array&&) noexcept;
    Array& operator=(const Array&);
    Array& operator=(Array&&) noexcept;
    ~Array();

    std::size_t dimensions() const noexcept { return bounds_.size(); }
    const Bound& bound(std::size_t dimension) const;
    std::int32_t lower(std::size_t dimension = 0) const { return bound(dimension).lower; }
    std::int32_t upper(std::size_t dimension = 0) const {
        return bound(dimension).lower + (bound(dimension).count - 1);
    }
    std::size_t size() const noexcept;

    // Subscripted access; out of range raises "Subscript out of range".
    Variant& at(std::int32_t i);
    const Variant& at(std::int32_t i) const;
    Variant& at(std::int32_t i, std::int32_t j);
    const Variant& at(std::int32_t i, std::int32_t j) const;

    std::vector<Variant>& elements() noexcept { return elements_; }
    const std::vector<Variant>& elements() const noexcept { return elements_; }

    bool operator==(const Array& other) const;

  private:
    std::size_t offset(std::int32_t i, std::int32_t j, std::size_t dims) const;

    std::vector<Bound> bounds_;
    std::vector<Variant> elements_;
};

// The automation variant. Conversions follow the automation rules: banker's rounding to
// integers, overflow is an error, numeric text is read under a number format, Empty is 0, ""
// or False, Null is an error.
class Variant {
  public:
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };
    struct MissingTag {
        bool operator==(const MissingTag&) const = default;
    };
    struct BoolTag {
        bool value = false;
        bool operator==(const BoolTag&) const = default;
    };

    Variant() = default;
    Variant(std::int16_t v) : value_(v) {}
    Variant(std::int32_t v) : value_(v) {}
    Variant(double v) : value_(v) {}
    Variant(std::u16string v) : value_(std::move(v)) {}
    Variant(std::u16string_view v) : value_(std::u16string(v)) {}
    Variant(const char16_t* v) : value_(std::u16string(v)) {}
    Variant(ObjectRef v) : value_(std::move(v)) {}
    Variant(Array v) : value_(std::move(v)) {}
    template <std::same_as<bool> B>
    Variant(B v) : value_(BoolTag{v}) {}
    // Any object pointer converts to a reference.
    template <std::derived_from<Dispatch> T>
    Variant(std::shared_ptr<T> v) : value_(ObjectRef(std::move(v))) {}

    static Variant null() { return Variant(NullTag{}); }
    // The marker of an omitted optional argument (type code 10).
    static Variant missing() { return Variant(MissingTag{}); }
    static Variant fromUtf8(std::string_view text) { return Variant(toUtf16(text)); }

    VarType type() const noexcept;
    bool isEmpty() const noexcept { return type() == VarType::Empty; }
    bool isNull() const noexcept { return type() == VarType::Null; }
    bool isMissing() const noexcept { return type() == VarType::Error; }
    bool isArray() const noexcept { return type() == VarType::Array; }
    bool isObject() const noexcept { return type() == VarType::Object; }
    bool isString() const noexcept { return type() == VarType::String; }
    bool isNumeric() const noexcept;

    // Conversions; each raises automation::Error when the value does not convert.
    std::int16_t toI2(const NumberFormat& format = NumberFormat::user()) const;
    std::int32_t toI4(const NumberFormat& format = NumberFormat::user()) const;
    double toR8(const NumberFormat& format = NumberFormat::user()) const;
    bool toBool(const NumberFormat& format = NumberFormat::user()) const;
    std::u16string toString(const NumberFormat& format = NumberFormat::user()) const;
    std::string toUtf8(const NumberFormat& format = NumberFormat::user()) const;
    // An object reference, possibly none; other types raise "Object required".
    ObjectRef toObject() const;

    // The array held; other types raise "Type mismatch".
    const Array& array() const;
    Array& array();

    // Exact contents of each kind, for code that checks types itself.
    const std::u16string* ifString() const noexcept { return std::get_if<std::u16string>(&value_); }

    // Same type and same value (objects by identity).
    bool operator==(const Variant& other) const = default;

  private:
    explicit Variant(NullTag t) : value_(t) {}
    explicit Variant(MissingTag t) : value_(t) {}

    using Storage = std::variant<std::monostate, NullTag, std::int16_t, std::int32_t, double,
                                 std::u16string, ObjectRef, MissingTag, BoolTag, Array>;
    Storage value_;
};

// Defined here, where Variant is complete.
inline std::size_t Array::size() const noexcept {
    return elements_.size();
}

// Readable form of a variant for test failure messages and logs, e.g. `I2(3)`, `String("a")`.
std::string describe(const Variant& v);
std::string_view typeName(VarType type);

}  // namespace automation
