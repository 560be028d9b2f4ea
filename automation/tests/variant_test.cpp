/*
 * Checks how a Variant converts to numbers, text and booleans, and how arrays index and copy.
 * Table rows run in a loop under SCOPED_TRACE, so a failure names its row; in the numeric tables
 * an empty expected value means the conversion must throw. Separators come from the NumberFormat
 * passed to the conversion, not from the value.
 */
#include <gtest/gtest.h>

#include "automation/error.h"
#include "automation/variant.h"

using automation::Error;
using automation::NumberFormat;
using automation::Variant;

namespace {

struct I2Case {
    Variant input;
    std::optional<std::int16_t> expected;  // nothing: overflow
};

TEST(VariantToI2, RoundsHalvesToEvenBeforeTheRangeCheck) {
    // A tie goes to the even neighbour: 32767.5 becomes 32768 and overflows, while -32768.5
    // becomes -32768 and still fits.
    const I2Case cases[] = {
        {Variant(1.5), 2},          {Variant(2.5), 2},      {Variant(-2.5), -2},
        {Variant(32767.49), 32767}, {Variant(32767.5), {}}, {Variant(-32768.5), -32768},
        {Variant(-32768.51), {}},   {Variant(u"1.5"), 2},   {Variant(), 0},
        {Variant(true), -1},        {Variant(40000), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(automation::describe(c.input));
        if (c.expected) {
            EXPECT_EQ(c.input.toI2(NumberFormat{}), *c.expected);
        } else {
            try {
                c.input.toI2(NumberFormat{});
                // Reached only when the call returned; unlike FAIL, this doesn't leave the test,
                // so later rows still run.
                ADD_FAILURE() << "no overflow";
            } catch (const Error& e) {
                EXPECT_EQ(e.number(), Error::kOverflow);
            }
        }
    }
}

TEST(VariantToR8, NumericTextIsConsumedWhole) {
    const NumberFormat us{u'.', u','};
    const NumberFormat de{u',', u'.'};
    struct Case {
        std::u16string text;
        NumberFormat format;
        std::optional<double> expected;
    };
    // Parentheses negate, and &HFFFF is read as a signed 16-bit pattern, hence -1. Blank text
    // throws, although an empty Variant converts to 0.
    const Case cases[] = {
        {u" 12 ", us, 12},        {u"-3.25", us, -3.25},    {u"(4)", us, -4},
        {u"1,234.5", us, 1234.5}, {u"1.234,5", de, 1234.5}, {u"2,5", de, 2.5},
        {u"1e3", us, 1000},       {u"&H10", us, 16},        {u"&HFFFF", us, -1},
        {u"&O17", us, 15},        {u"12abc", us, {}},       {u"", us, {}},
        {u"  ", us, {}},          {u"True", us, {}},        {u",5", us, {}},
        {u"1e", us, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(automation::toUtf8(c.text));
        const Variant v(c.text);
        if (c.expected) {
            EXPECT_DOUBLE_EQ(v.toR8(c.format), *c.expected);
        } else {
            EXPECT_THROW(v.toR8(c.format), Error);
        }
    }
}

TEST(VariantToString, GeneralNumberText) {
    const NumberFormat us{u'.', u','};
    const NumberFormat de{u',', u'.'};
    struct Case {
        double value;
        NumberFormat format;
        std::u16string expected;
    };
    // Text carries at most 15 significant digits, so 0.1 + 0.2 prints as 0.3. 5.6789e-11 fits in
    // 15 decimals and stays positional; 5.6789e-12 would need 16 and takes an exponent.
    const Case cases[] = {
        {0, us, u"0"},
        {1.5, us, u"1.5"},
        {1.5, de, u"1,5"},
        {-0.25, us, u"-0.25"},
        {100, us, u"100"},
        {999999999999999, us, u"999999999999999"},
        {1e15, us, u"1E+15"},
        {1.2e15, us, u"1.2E+15"},
        {0.00001, us, u"0.00001"},
        {0.000000000056789, us, u"0.000000000056789"},
        {5.6789e-12, us, u"5.6789E-12"},
        {0.1 + 0.2, us, u"0.3"},
        {1.0 / 3.0, us, u"0.333333333333333"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Variant(c.value).toString(c.format), c.expected);
    }
}

TEST(VariantConversions, EmptyNullAndBoolean) {
    EXPECT_EQ(Variant().toString(), u"");
    EXPECT_FALSE(Variant().toBool());
    EXPECT_EQ(Variant(true).toString(), u"True");
    EXPECT_EQ(Variant(false).toI4(), 0);
    try {
        Variant::null().toI4();
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.description(), "Invalid use of Null");
    }
    try {
        Variant(u"abc").toI2();
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.description(), "Type mismatch");
    }
}

TEST(VariantArray, BoundsAndLayout) {
    // The second number of each pair acts as a count: index 2 is already out of range in the first
    // dimension. Element (0, 1) sits at 0 + 1 * 2 = 2.
    automation::Array a({{0, 2}, {0, 3}});
    a.at(0, 1) = Variant(u"Standard");
    EXPECT_EQ(a.elements()[2], Variant(u"Standard"));  // first index varies fastest
    EXPECT_THROW(a.at(2, 0), Error);
    // Too few indexes for the two dimensions must throw as well.
    EXPECT_THROW(a.at(0), Error);
    const Variant v(automation::Array::vector(3));
    Variant copy = v;
    copy.array().at(0) = Variant(1);
    EXPECT_TRUE(v.array().at(0).isEmpty());  // arrays copy by value
}

}  // namespace
