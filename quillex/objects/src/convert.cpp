/*
 * Turns the arguments of an automation call into plain C++ values, and property values into engine
 * values and back. The argument readers run their conversion through one wrapper, which puts the
 * member and argument position in front of a failure's description and keeps its error number.
 * Callers can therefore convert first and touch the engine afterwards, knowing that a bad argument
 * has already thrown. The two value converters map type to type without widening, so a 16-bit
 * integer comes back as a 16-bit integer.
 */
#include "convert.h"

#include <cmath>

#include "automation/text.h"
#include "session.h"

namespace quillex::objects {

using automation::Variant;
using automation::VarType;

namespace {
// Positions are counted from 1 for the reader of the message: i = 0 gives "argument 1" after the
// member's name.
std::string argName(const automation::Args& a, std::size_t i) {
    std::string s(a.where());
    s += " argument ";
    s += std::to_string(i + 1);
    return s;
}

template <class F>
auto converting(const automation::Args& a, std::size_t i, F&& f) {
    try {
        return f(a[i]);
    } catch (const automation::Error& e) {
        // A missing argument passes through unchanged, without the position prefix added to other
        // conversion errors.
        if (e.number() == automation::Error::kArgumentNotOptional) throw;
        throw automation::Error(e.number(), argName(a, i) + ": " + e.description(),
                                std::string(a.member()));
    }
}
}  // namespace

double argNumber(const automation::Args& a, std::size_t i) {
    const double v = converting(a, i, [](const Variant& x) { return x.toR8(); });
    // NaN and the infinities convert without an error, so they are refused here, outside the
    // wrapper; the message must therefore build its own argument name.
    if (!std::isfinite(v))
        throw automation::Error(automation::Error::kInvalidCall,
                                argName(a, i) + ": must be a finite number",
                                std::string(a.member()));
    return v;
}

std::int32_t argInteger(const automation::Args& a, std::size_t i) {
    return converting(a, i, [](const Variant& x) { return x.toI4(); });
}

// The fallback covers an omitted argument only; one that is given but cannot be converted still
// throws.
bool argBool(const automation::Args& a, std::size_t i, bool fallback) {
    if (!a.given(i)) return fallback;
    return converting(a, i, [](const Variant& x) { return x.toBool(); });
}

std::string argText(const automation::Args& a, std::size_t i) {
    return converting(a, i, [](const Variant& x) { return x.toUtf8(); });
}

std::string argFileName(const automation::Args& a, std::size_t i) {
    return converting(a, i,
                      [](const Variant& x) { return automation::fileNameFromUtf16(x.toString()); });
}

// In a property put the new value follows any index arguments, so with one index and one value it
// is read from position 1. There must be at least one argument, or the subtraction wraps round.
double putNumber(const automation::Args& a) {
    return argNumber(a, a.size() - 1);
}

engine::Value toValue(const Variant& v, std::string_view member) {
    switch (v.type()) {
        case VarType::Empty:
            return {};
        case VarType::I2:
            return engine::Value::i2(v.toI2());
        case VarType::I4:
            return engine::Value::i4(v.toI4());
        case VarType::R8:
            return engine::Value::r8(v.toR8());
        case VarType::Boolean:
            return engine::Value::boolean(v.toBool());
        case VarType::String:
            return engine::Value::string(v.toUtf8());
        default:
            break;
    }
    // Types without a case land here. There is no return after this call because fail leaves by
    // throwing.
    fail(member,
         "a property value must be Empty, an integer, a double, a string or a Boolean, not " +
             std::string(automation::typeName(v.type())),
         automation::Error::kTypeMismatch);
}

Variant toVariant(const engine::Value& v) {
    switch (v.type()) {
        case engine::Value::Type::Empty:
            return {};
        case engine::Value::Type::I2:
            return Variant(v.asI2());
        case engine::Value::Type::I4:
            return Variant(v.asI4());
        case engine::Value::Type::R8:
            return Variant(v.asR8());
        case engine::Value::Type::Boolean:
            return Variant(v.asBool());
        case engine::Value::Type::String:
            return Variant::fromUtf8(v.asString());
    }
    return {};
}

std::u16string utf16(std::string_view utf8) {
    return automation::toUtf16(utf8);
}

}  // namespace quillex::objects
