/*
 * Implements the automation value type and its array of one or two dimensions. Conversions to
 * numbers meet in toR8, which reads strings through parseNumberUnbounded; toI4 and toI2 round its
 * result half to even and check the range, and toBool tests it against zero. Text comes from
 * toString, which toUtf8 re-encodes. A conversion that has no meaning raises an automation Error
 * rather than giving a default, and Null is refused by the number and text conversions alike.
 * Array elements are Variants, so describe calls itself for nested values.
 */
#include "automation/variant.h"

#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

#include "automation/dispatch.h"
#include "automation/error.h"

namespace automation {

// ---- Array -------------------------------------------------------------------------------

Array::Array() = default;
// Accepts one or two dimensions. A count of 0 gives an empty dimension, whose upper bound is one
// below its lower.
Array::Array(std::vector<Bound> bounds) : bounds_(std::move(bounds)) {
    if (bounds_.empty() || bounds_.size() > 2) throw Error::invalidCall("array dimensions");
    std::size_t total = 1;
    for (const auto& b : bounds_) {
        // Must be refused before the product below, where a negative count would turn into a huge
        // size_t.
        if (b.count < 0) throw Error::invalidCall("negative array size");
        // The upper bound must be a 32-bit index too.
        const std::int64_t upper = static_cast<std::int64_t>(b.lower) + b.count - 1;
        if (upper > std::numeric_limits<std::int32_t>::max() ||
            upper < std::numeric_limits<std::int32_t>::min())
            throw Error::invalidCall("array bounds beyond the 32-bit range");
        total *= static_cast<std::size_t>(b.count);
    }
    try {
        // A size beyond what the vector can hold and a failed allocation are both reported as the
        // automation error, so callers need not handle standard exceptions for this.
        elements_.resize(total);
    } catch (const std::length_error&) {
        throw Error(Error::kOutOfMemory, "Out of memory");
    } catch (const std::bad_alloc&) {
        throw Error(Error::kOutOfMemory, "Out of memory");
    }
}
// The arguments come in the opposite order to Bound's fields: vector(3, 1) makes an array from 1
// To 3.
Array Array::vector(std::int32_t count, std::int32_t lower) {
    return Array({Bound{lower, count}});
}
Array::Array(const Array&) = default;
Array::Array(Array&&) noexcept = default;
Array& Array::operator=(const Array&) = default;
Array& Array::operator=(Array&&) noexcept = default;
Array::~Array() = default;

const Array::Bound& Array::bound(std::size_t dimension) const {
    if (dimension >= bounds_.size()) throw Error::subscriptOutOfRange("array dimension");
    return bounds_[dimension];
}

// Turns indexes into a position in elements_, with the first index varying fastest. For bounds 1
// To 3 and 0 To 1, element (2, 1) has a = 1 and b = 1 and lies at 1 + 1 * 3 = 4. The number of
// indexes must equal the number of dimensions.
std::size_t Array::offset(std::int32_t i, std::int32_t j, std::size_t dims) const {
    if (dims != bounds_.size()) throw Error::subscriptOutOfRange();
    // Taken in 64 bits because an index near one end of the 32-bit range less a bound near the
    // other would overflow.
    const std::int64_t a = static_cast<std::int64_t>(i) - bounds_[0].lower;
    if (a < 0 || a >= bounds_[0].count) throw Error::subscriptOutOfRange();
    if (dims == 1) return static_cast<std::size_t>(a);
    const std::int64_t b = static_cast<std::int64_t>(j) - bounds_[1].lower;
    if (b < 0 || b >= bounds_[1].count) throw Error::subscriptOutOfRange();
    return static_cast<std::size_t>(a + b * bounds_[0].count);
}

Variant& Array::at(std::int32_t i) {
    // The 0 is a placeholder; offset returns before looking at j when dims is 1.
    return elements_[offset(i, 0, 1)];
}
const Variant& Array::at(std::int32_t i) const {
    return elements_[offset(i, 0, 1)];
}
Variant& Array::at(std::int32_t i, std::int32_t j) {
    return elements_[offset(i, j, 2)];
}
const Variant& Array::at(std::int32_t i, std::int32_t j) const {
    return elements_[offset(i, j, 2)];
}

// Bounds count as well as contents: the same elements held at 0 To 2 and at 1 To 3 are not equal.
bool Array::operator==(const Array& other) const {
    if (bounds_.size() != other.bounds_.size()) return false;
    for (std::size_t d = 0; d < bounds_.size(); ++d)
        if (bounds_[d].lower != other.bounds_[d].lower ||
            bounds_[d].count != other.bounds_[d].count)
            return false;
    return elements_ == other.elements_;
}

// ---- Variant -----------------------------------------------------------------------------

VarType Variant::type() const noexcept {
    // Indexed by the position of the active alternative in value_, so the entries must keep the
    // order of its alternatives, and a new alternative needs an entry at its own place.
    static constexpr VarType kTypes[] = {
        VarType::Empty,  VarType::Null,   VarType::I2,    VarType::I4,      VarType::R8,
        VarType::String, VarType::Object, VarType::Error, VarType::Boolean, VarType::Array};
    return kTypes[value_.index()];
}

// Tells what is stored, not what converts: Empty and a string such as "12" are not numeric here,
// though toR8 accepts both.
bool Variant::isNumeric() const noexcept {
    const VarType t = type();
    return t == VarType::I2 || t == VarType::I4 || t == VarType::R8 || t == VarType::Boolean;
}

namespace {

// Round half to even, independent of the floating-point rounding mode.
double bankersRound(double x) {
    // floor makes diff run from 0 up to 1 for negative values too: 2.5 gives 2, 3.5 gives 4, and
    // -2.5 has floor -3, which is odd, so it gives -2.
    const double f = std::floor(x);
    const double diff = x - f;
    if (diff > 0.5) return f + 1;
    if (diff < 0.5) return f;
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

template <class Int>
Int roundToInteger(double x) {
    // NaN needs its own test because it compares false with both limits and would reach the cast.
    // Infinities are caught by the range test.
    if (std::isnan(x)) throw Error::overflow();
    const double r = bankersRound(x);
    // Tested after rounding, which settles the edges: for 16 bits, 32767.5 rounds to 32768 and
    // overflows, while -32768.5 rounds to -32768 and fits. The cast is undefined for values
    // outside the range.
    if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
        r > static_cast<double>(std::numeric_limits<Int>::max()))
        throw Error::overflow();
    return static_cast<Int>(r);
}

}  // namespace

double Variant::toR8(const NumberFormat& format) const {
    switch (type()) {
        case VarType::Empty:
            return 0;
        case VarType::Null:
            throw Error::invalidUseOfNull();
        case VarType::I2:
            return std::get<std::int16_t>(value_);
        case VarType::I4:
            return std::get<std::int32_t>(value_);
        case VarType::R8:
            return std::get<double>(value_);
        case VarType::Boolean:
            // True is -1, all bits set, as automation has it, so it also becomes -1 through toI4
            // and toI2.
            return std::get<BoolTag>(value_).value ? -1.0 : 0.0;
        case VarType::String: {
            const auto v = parseNumberUnbounded(std::get<std::u16string>(value_), format);
            // No value means the text is not a number; an infinity means it is one but too large.
            // "abc" is a type mismatch, "1e999" an overflow.
            if (!v) throw Error::typeMismatch();
            if (!std::isfinite(*v)) throw Error::overflow();
            return *v;
        }
        default:
            throw Error::typeMismatch();
    }
}

std::int32_t Variant::toI4(const NumberFormat& format) const {
    switch (type()) {
        case VarType::I2:
            return std::get<std::int16_t>(value_);
        case VarType::I4:
            return std::get<std::int32_t>(value_);
        default:
            // A double holds every 32-bit integer exactly, so the detour loses nothing for the
            // integer range. The string "2.5" becomes 2.
            return roundToInteger<std::int32_t>(toR8(format));
    }
}

std::int16_t Variant::toI2(const NumberFormat& format) const {
    if (type() == VarType::I2) return std::get<std::int16_t>(value_);
    // An I4 comes this way as well and is range-checked: 40000 raises overflow instead of
    // wrapping.
    return roundToInteger<std::int16_t>(toR8(format));
}

bool Variant::toBool(const NumberFormat& format) const {
    switch (type()) {
        case VarType::Boolean:
            return std::get<BoolTag>(value_).value;
        case VarType::String: {
            const auto& s = std::get<std::u16string>(value_);
            // The words must match whole, with no blanks around them. Other text has to be a
            // number, so "0" is false, "-1" is true and "abc" is a type mismatch.
            if (equalsIgnoreCase(s, u"True")) return true;
            if (equalsIgnoreCase(s, u"False")) return false;
            return toR8(format) != 0;
        }
        default:
            return toR8(format) != 0;
    }
}

std::u16string Variant::toString(const NumberFormat& format) const {
    switch (type()) {
        case VarType::Empty:
            return {};
        case VarType::Null:
            throw Error::invalidUseOfNull();
        case VarType::I2:
            return toUtf16(std::to_string(std::get<std::int16_t>(value_)));
        case VarType::I4:
            return toUtf16(std::to_string(std::get<std::int32_t>(value_)));
        case VarType::R8:
            return formatNumber(std::get<double>(value_), format);
        case VarType::Boolean:
            // Fixed words whatever the format, and the ones toBool reads back.
            return std::get<BoolTag>(value_).value ? u"True" : u"False";
        case VarType::String:
            return std::get<std::u16string>(value_);
        default:
            throw Error::typeMismatch();
    }
}

std::string Variant::toUtf8(const NumberFormat& format) const {
    // Qualified because inside the class the plain name finds this member instead of the free
    // function.
    return automation::toUtf8(toString(format));
}

// An Object variant may hold an empty reference, which is returned as it is; describe shows one as
// Nothing. Check the result before using it.
ObjectRef Variant::toObject() const {
    if (type() == VarType::Object) return std::get<ObjectRef>(value_);
    throw Error(Error::kObjectRequired, "Object required");
}

// Gives the array held inside this Variant, without converting or copying, so the reference ends
// with the Variant or its next assignment.
const Array& Variant::array() const {
    if (const auto* a = std::get_if<Array>(&value_)) return *a;
    throw Error::typeMismatch("not an array");
}
Array& Variant::array() {
    if (auto* a = std::get_if<Array>(&value_)) return *a;
    throw Error::typeMismatch("not an array");
}

std::string_view typeName(VarType type) {
    switch (type) {
        case VarType::Empty:
            return "Empty";
        case VarType::Null:
            return "Null";
        case VarType::I2:
            return "I2";
        case VarType::I4:
            return "I4";
        case VarType::R8:
            return "R8";
        case VarType::String:
            return "String";
        case VarType::Object:
            return "Object";
        case VarType::Error:
            return "Missing";
        case VarType::Boolean:
            return "Boolean";
        case VarType::Array:
            return "Array";
    }
    // Reached when the value matches no enumerator. With no default in the switch, compilers can
    // warn about an enumerator left out.
    return "?";
}

std::string describe(const Variant& v) {
    std::string out(typeName(v.type()));
    switch (v.type()) {
        case VarType::I2:
        case VarType::I4:
        case VarType::R8:
        case VarType::Boolean:
            // Uses a default format, not the user's, so the description does not change with the
            // user's settings.
            out += "(" + v.toUtf8(NumberFormat{}) + ")";
            break;
        case VarType::String:
            out += "(\"" + v.toUtf8() + "\")";
            break;
        case VarType::Object: {
            const auto o = v.toObject();
            out += "(" + (o ? std::string(o->typeName()) : std::string("Nothing")) + ")";
            break;
        }
        case VarType::Array: {
            const Array& a = v.array();
            out += "(";
            for (std::size_t d = 0; d < a.dimensions(); ++d)
                out += (d ? "," : "") + std::to_string(a.lower(d)) + " To " +
                       std::to_string(a.upper(d));
            out += ": ";
            // Elements come in storage order, first index fastest, each described in turn: Array(0
            // To 1: I2(1), String("a")).
            for (std::size_t k = 0; k < a.size(); ++k)
                out += (k ? ", " : "") + describe(a.elements()[k]);
            out += ")";
            break;
        }
        default:
            break;
    }
    return out;
}

}  // namespace automation
