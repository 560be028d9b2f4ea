#pragma once

// The typed value of a property. The engine knows no automation types; the type codes match
// the automation ones so the objects layer converts one to one, and a value keeps the type it
// was given (a 16-bit integer stays 16-bit through storage and files).

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace quillex::engine {

class Value {
  public:
    enum class Type : std::uint8_t { Empty = 0, I2 = 2, I4 = 3, R8 = 5, String = 8, Boolean = 11 };

    Value() = default;
    static Value i2(std::int16_t v) { return Value(Storage(v)); }
    static Value i4(std::int32_t v) { return Value(Storage(v)); }
    static Value r8(double v) { return Value(Storage(v)); }
    static Value boolean(bool v) { return Value(Storage(v)); }
    // UTF-8 text.
    static Value string(std::string v) { return Value(Storage(std::move(v))); }

    Type type() const noexcept { return kTypes[data_.index()]; }
    bool isEmpty() const noexcept { return data_.index() == 0; }

    // The exact contents; each is valid only for its own type.
    std::int16_t asI2() const { return std::get<std::int16_t>(data_); }
    std::int32_t asI4() const { return std::get<std::int32_t>(data_); }
    double asR8() const { return std::get<double>(data_); }
    bool asBool() const { return std::get<bool>(data_); }
    const std::string& asString() const { return std::get<std::string>(data_); }

    // A numeric reading for the engine's own uses (aperture, zoom step): integers, doubles and
    // Booleans as numbers, anything else as `fallback`.
    double number(double fallback) const noexcept;

    friend bool operator==(const Value&, const Value&) = default;

  private:
    using Storage =
        std::variant<std::monostate, std::int16_t, std::int32_t, double, std::string, bool>;
    static constexpr Type kTypes[] = {Type::Empty, Type::I2,     Type::I4,
                                      Type::R8,    Type::String, Type::Boolean};
    explicit Value(Storage s) : data_(std::move(s)) {}
    Storage data_;
};

}  // namespace quillex::engine
