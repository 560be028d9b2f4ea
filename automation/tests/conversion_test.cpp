// Conversion tables: halves, the limits of I2 and I4, numeric text under the en_US and de_DE
// number formats, and Empty / Null / Boolean against every target type.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "automation/error.h"
#include "automation/variant.h"

using automation::Error;
using automation::NumberFormat;
using automation::Variant;

namespace {

// The first character is the decimal separator and the second the grouping one, so the text
// "1,234" is 1234 under kUs but 1.234 under kDe.
const NumberFormat kUs{u'.', u','};
const NumberFormat kDe{u',', u'.'};

// The value, or the number of the error a conversion raised.
struct Outcome {
    // Empty when the conversion raised an error. Sixty-four bits hold every I2 and I4, so one type
    // serves all the target columns.
    std::optional<std::int64_t> value;
    std::int32_t error = 0;
    // Compares both members, so an expected failure matches only the same error number and never a
    // value.
    bool operator==(const Outcome&) const = default;
};
Outcome ok(std::int64_t v) {
    return {v, 0};
}
Outcome fails(std::int32_t error) {
    return {std::nullopt, error};
}

// Found by GoogleTest through the argument's namespace, so a failed comparison prints the value or
// the error number instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    if (o.value) return os << *o.value;
    return os << "error " << o.error;
}

// Turns a conversion that may throw into a value the tables can compare. Only Error is caught; an
// exception of another type escapes and fails the test. The result must convert to a 64-bit
// integer, which is why the R8 and Boolean calls below cast first.
template <class F>
Outcome outcome(F&& convert) {
    try {
        return ok(convert());
    } catch (const Error& e) {
        return fails(e.number());
    }
}

constexpr auto kOverflow = Error::kOverflow;
constexpr auto kMismatch = Error::kTypeMismatch;
constexpr auto kNull = Error::kInvalidUseOfNull;

// A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The last case is the largest
// double below one half; adding 0.5 and taking the floor would give 1, because the sum itself
// rounds up to 1.0.
TEST(Conversion, HalvesRoundToEven) {
    const struct {
        double in;
        std::int64_t out;
    } cases[] = {{0.5, 0},
                 {1.5, 2},
                 {2.5, 2},
                 {3.5, 4},
                 {-0.5, 0},
                 {-1.5, -2},
                 {-2.5, -2},
                 {0.49, 0},
                 {0.51, 1},
                 {-0.51, -1},
                 {2.4, 2},
                 {2.6, 3},
                 {1e9 + 0.5, 1000000000},
                 {0.49999999999999994, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(outcome([&] { return Variant(c.in).toI4(kUs); }), ok(c.out));
        // The case near 1e9 does not fit I2, so it is checked against I4 alone.
        if (c.out >= -32768 && c.out <= 32767) {
            EXPECT_EQ(outcome([&] { return Variant(c.in).toI2(kUs); }), ok(c.out));
        }
    }
}

TEST(Conversion, LimitsOfI2AndI4AreCheckedAfterRounding) {
    const struct {
        Variant in;
        Outcome i2, i4;
    } cases[] = {
        {Variant(32767.0), ok(32767), ok(32767)},
        {Variant(32767.49), ok(32767), ok(32767)},
        {Variant(32767.5), fails(kOverflow), ok(32768)},
        {Variant(-32768.0), ok(-32768), ok(-32768)},
        {Variant(-32768.5), ok(-32768), ok(-32768)},
        {Variant(-32768.51), fails(kOverflow), ok(-32769)},
        {Variant(32768), fails(kOverflow), ok(32768)},
        {Variant(-32769), fails(kOverflow), ok(-32769)},
        {Variant(2147483647.49), fails(kOverflow), ok(2147483647)},
        {Variant(2147483647.5), fails(kOverflow), fails(kOverflow)},
        {Variant(-2147483648.5), fails(kOverflow), ok(-2147483648LL)},
        {Variant(-2147483648.51), fails(kOverflow), fails(kOverflow)},
        {Variant(1e300), fails(kOverflow), fails(kOverflow)},
        {Variant(std::numeric_limits<double>::quiet_NaN()), fails(kOverflow), fails(kOverflow)},
        {Variant(std::numeric_limits<double>::infinity()), fails(kOverflow), fails(kOverflow)},
        {Variant(u"32767.5"), fails(kOverflow), ok(32768)},
        {Variant(u"-32768.5"), ok(-32768), ok(-32768)},
        {Variant(u"2147483648"), fails(kOverflow), fails(kOverflow)},
        {Variant(u"1e999"), fails(kOverflow), fails(kOverflow)},
        // The text form of the largest double is beyond the range when read back.
        {Variant(u"1.79769313486232E+308"), fails(kOverflow), fails(kOverflow)},
        {Variant(u"&HFFFFFFFFF"), fails(kOverflow), fails(kOverflow)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(automation::describe(c.in));
        EXPECT_EQ(outcome([&] { return c.in.toI2(kUs); }), c.i2);
        EXPECT_EQ(outcome([&] { return c.in.toI4(kUs); }), c.i4);
    }
}

TEST(Conversion, NumericTextUnderEnUsAndDeDe) {
    const struct {
        std::u16string text;
        Outcome us, de;  // to I4
    } cases[] = {
        {u"1234", ok(1234), ok(1234)},
        {u"1,234", ok(1234), ok(1)},  // de: decimal comma, 1.234 rounds to 1
        {u"1.234", ok(1), ok(1234)},  // de: grouping dot
        {u"1,234,567.5", ok(1234568), fails(kMismatch)},
        {u"1.234.567,5", fails(kMismatch), ok(1234568)},
        {u"2.5", ok(2), ok(25)},
        {u"2,5", ok(25), ok(2)},
        {u"3,5", ok(35), ok(4)},
        {u"  -7.5  ", ok(-8), ok(-75)},
        {u"(12)", ok(-12), ok(-12)},
        {u"( 1.234,5 )", fails(kMismatch), ok(-1234)},
        {u"+4", ok(4), ok(4)},
        {u"1.5E2", ok(150), ok(1500)},  // grouping may stand anywhere after the first digit
        {u"1,5E2", ok(1500), ok(150)},
        {u"&H7FFF", ok(32767), ok(32767)},
        {u"&HFFFF", ok(-1), ok(-1)},
        {u"&HFFFF0000", ok(-65536), ok(-65536)},
        {u"&o777", ok(511), ok(511)},
        {u",5", fails(kMismatch), ok(0)},
        {u"12abc", fails(kMismatch), fails(kMismatch)},
        {u"", fails(kMismatch), fails(kMismatch)},
        {u"   ", fails(kMismatch), fails(kMismatch)},
        {u"True", fails(kMismatch), fails(kMismatch)},
        {u"1 234", fails(kMismatch), fails(kMismatch)},
        {u"--1", fails(kMismatch), fails(kMismatch)},
        {u"&H", fails(kMismatch), fails(kMismatch)},
        {u"&HG", fails(kMismatch), fails(kMismatch)},
        {u"1e", fails(kMismatch), fails(kMismatch)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(automation::toUtf8(c.text));
        // The Variant keeps the text as it is; the format matters only at conversion, so one
        // object serves both readings.
        const Variant v(c.text);
        EXPECT_EQ(outcome([&] { return v.toI4(kUs); }), c.us) << "en_US";
        EXPECT_EQ(outcome([&] { return v.toI4(kDe); }), c.de) << "de_DE";
    }
}

// Doubles are written with at most fifteen significant digits, so the largest one,
// 1.7976931348623157E+308, ends in 232. From 1e15 the exponent form is used. The format changes
// the decimal separator only: no grouping is inserted, and True is not translated.
TEST(Conversion, NumbersToTextUnderEnUsAndDeDe) {
    const struct {
        Variant in;
        std::u16string us, de;
    } cases[] = {
        {Variant(1234.5), u"1234.5", u"1234,5"},
        {Variant(-0.125), u"-0.125", u"-0,125"},
        {Variant(1e15), u"1E+15", u"1E+15"},
        {Variant(1.5e15), u"1.5E+15", u"1,5E+15"},
        {Variant(std::int16_t{-32768}), u"-32768", u"-32768"},
        {Variant(std::int32_t{2147483647}), u"2147483647", u"2147483647"},
        {Variant(std::numeric_limits<double>::max()), u"1.79769313486232E+308",
         u"1,79769313486232E+308"},
        {Variant(true), u"True", u"True"},
        {Variant(), u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(automation::describe(c.in));
        EXPECT_EQ(c.in.toString(kUs), c.us);
        EXPECT_EQ(c.in.toString(kDe), c.de);
    }
}

// True is -1 as a number, but the Boolean column holds 1 because that is what a C++ true casts to.
// The words true and false convert to Boolean in any case yet are a mismatch for the numeric
// types. Text passes through toString with its own spelling, so "FALSE" stays in capitals.
TEST(Conversion, EmptyNullAndBooleanToEveryType) {
    const struct {
        Variant in;
        Outcome i2, i4, r8, boolean;
        std::optional<std::u16string> text;  // nothing: Invalid use of Null
    } cases[] = {
        {Variant(), ok(0), ok(0), ok(0), ok(0), u""},
        {Variant::null(), fails(kNull), fails(kNull), fails(kNull), fails(kNull), std::nullopt},
        {Variant(true), ok(-1), ok(-1), ok(-1), ok(1), u"True"},
        {Variant(false), ok(0), ok(0), ok(0), ok(0), u"False"},
        {Variant(u"true"), fails(kMismatch), fails(kMismatch), fails(kMismatch), ok(1), u"true"},
        {Variant(u"FALSE"), fails(kMismatch), fails(kMismatch), fails(kMismatch), ok(0), u"FALSE"},
        {Variant(u"-2"), ok(-2), ok(-2), ok(-2), ok(1), u"-2"},
        {Variant(u"0"), ok(0), ok(0), ok(0), ok(0), u"0"},
        {Variant(u"maybe"), fails(kMismatch), fails(kMismatch), fails(kMismatch), fails(kMismatch),
         u"maybe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(automation::describe(c.in));
        EXPECT_EQ(outcome([&] { return c.in.toI2(kUs); }), c.i2);
        EXPECT_EQ(outcome([&] { return c.in.toI4(kUs); }), c.i4);
        // The cast drops a fraction, which loses nothing here because the expected values are all
        // whole.
        EXPECT_EQ(outcome([&] { return static_cast<std::int64_t>(c.in.toR8(kUs)); }), c.r8);
        EXPECT_EQ(outcome([&] { return static_cast<std::int64_t>(c.in.toBool(kUs)); }), c.boolean);
        if (c.text) {
            EXPECT_EQ(c.in.toString(kUs), *c.text);
        } else {
            // Null raises its error inside toString; size() is there only to give the helper an
            // integer to return.
            EXPECT_EQ(outcome([&] { return static_cast<std::int64_t>(c.in.toString(kUs).size()); }),
                      fails(kNull));
        }
    }
}

// Reading and writing numbers must not depend on the C library's locale, which a Qt program
// sets from the environment at start-up.
TEST(Conversion, IndependentOfTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the query returned.
    const std::string saved = previous ? previous : "C";
    // A failed call leaves the locale unchanged, so the skip has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    EXPECT_EQ(Variant(u"1.5").toR8(kUs), 1.5);
    EXPECT_EQ(Variant(u"2,25").toR8(kDe), 2.25);
    EXPECT_EQ(Variant(0.125).toString(kUs), u"0.125");
    EXPECT_EQ(Variant(1.5e20).toString(kUs), u"1.5E+20");
    // The locale belongs to the whole process and would otherwise leak into later tests. The
    // checks above are EXPECT, not ASSERT, so a failed one still reaches this line.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace

namespace {

// A bound is a lower index and a count, and the upper index is lower + count - 1. With kMax and 2
// that is one past the range; with the minimum and 0 it is one below it. In the last case each
// bound is valid alone, but the product is about 2^62 elements.
TEST(ArrayBounds, BoundsOutsideTheIndexRangeOrMemoryAreErrors) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const struct {
        std::vector<automation::Array::Bound> bounds;
        std::int32_t error;
    } cases[] = {
        {{{kMax, 2}}, Error::kInvalidCall},
        {{{0, 1}, {kMax - 1, 3}}, Error::kInvalidCall},
        {{{0, -1}}, Error::kInvalidCall},
        {{{std::numeric_limits<std::int32_t>::min(), 0}}, Error::kInvalidCall},
        {{{0, kMax}, {0, kMax}}, Error::kOutOfMemory},
    };
    for (const auto& c : cases) {
        try {
            automation::Array a(c.bounds);
            ADD_FAILURE() << "created " << a.size() << " elements";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), c.error);
        }
    }
    // The highest index that is still valid: lower + count exceeds 32 bits on the way, although
    // the upper bound itself fits.
    const automation::Array top({{kMax, 1}});
    EXPECT_EQ(top.upper(), kMax);
}

}  // namespace
