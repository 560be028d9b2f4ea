// The D-Bus form of every Variant kind, and the decoder of received values on its own:
// what crosses comes back the same, and what has no Variant form is refused with the error a
// caller can act on.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "automation/dispatch.h"
#include "automation/error.h"
#include "pathtable.h"
#include "values.h"

using namespace automation;
using namespace automation::remote;

namespace {

using automation::remote::testing::PathTable;
using automation::remote::testing::Thing;

// The value travels as a signed 64-bit number whatever the type letter, so a 't' case can go no
// higher than the largest int64.
DBusValue integer(char type, std::int64_t v) {
    return DBusValue::ofInteger(type, v);
}

// Wraps the value in a D-Bus variant before decoding. Both directions need the same path table,
// because fromDBus looks up the object paths that toDBus wrote. The budget is new on each call, so
// one value never uses up the allowance of the next.
Variant toAndBack(const Variant& v, PathTable& paths) {
    Budget budget{Limits{}};
    return fromDBus(DBusValue::variant(toDBus(v, paths, budget)), paths);
}

TEST(Values, EveryKindHasItsOwnSignatureAndComesBack) {
    PathTable paths;
    const ObjectRef thing = std::make_shared<Thing>();
    // Each pair is a lower bound and a count, so the indexes run -2..-1 and 3..4. That makes four
    // elements, and all four are filled with different kinds, including a nested array with a
    // lower bound of its own.
    Array bounded({{-2, 2}, {3, 2}});
    bounded.at(-2, 3) = u"\u00e9";
    bounded.at(-1, 3) = thing;
    bounded.at(-2, 4) = Array::vector(1, 7);
    bounded.at(-1, 4) = Variant::missing();
    Array fromZero = Array::vector(2);
    fromZero.at(0) = std::int16_t{1};
    fromZero.at(1) = Array::vector(0);
    struct Case {
        Variant value;
        std::string signature;
    };
    // Empty, null and missing share the signature "y", so just the byte's value can tell them
    // apart on the way back. Text goes as "s" when it is valid Unicode without a NUL, which D-Bus
    // strings demand. An embedded NUL or a lone surrogate such as 0xDC00 goes as UTF-16 units in
    // "(aq)", while the proper pair of U+1F600 stays "s". A one-dimensional array from 0 is a
    // plain "av", and the other arrays here carry their bounds as well.
    const Case cases[] = {
        {Variant(), "y"},
        {Variant::null(), "y"},
        {Variant::missing(), "y"},
        {Variant(std::int16_t{-32768}), "n"},
        {Variant(std::int32_t{-2147483647 - 1}), "i"},
        {Variant(-0.0), "d"},
        {Variant(u"Gr\u00fc\u00dfe \U0001F600"), "s"},
        {Variant(std::u16string(u"a\0b", 3)), "(aq)"},
        {Variant(std::u16string(1, char16_t(0xDC00))), "(aq)"},
        {Variant(true), "b"},
        {Variant(thing), "o"},
        {Variant(ObjectRef()), "o"},
        {Variant(fromZero), "av"},
        {Variant(Array::vector(3, 1)), "(a(ii)av)"},
        {Variant(bounded), "(a(ii)av)"},
        {Variant(Array()), "(a(ii)av)"},
    };
    for (const Case& c : cases) {
        Budget budget{Limits{}};
        EXPECT_EQ(signatureOf(toDBus(c.value, paths, budget)), c.signature) << describe(c.value);
        const Variant back = toAndBack(c.value, paths);
        EXPECT_EQ(back, c.value) << describe(c.value) << " came back as " << describe(back);
    }
    // A D-Bus object path cannot be empty, so a null object needs a path that stands for it, and
    // that is the root "/".
    Budget budget{Limits{}};
    EXPECT_EQ(toDBus(Variant(ObjectRef()), paths, budget).text, u"/");
}

TEST(Values, AnyIntegerWidthIsTakenWithARangeCheck) {
    PathTable paths;
    struct Case {
        DBusValue value;
        Variant expected;  // Empty: an Overflow is expected
    };
    // 2^31 is one more than the largest int32. It marks both edges: 'u' with big - 1 fits and big
    // overflows, while 'x' with -big still fits and -big - 1 does not.
    const std::int64_t big = std::int64_t{1} << 31;
    // The value decides the result as well as the wire type: 'n' gives an int16, but 'q' 65535
    // needs an int32 because an int16 ends at 32767.
    const Case cases[] = {
        {integer('n', -7), Variant(std::int16_t{-7})},
        {integer('q', 65535), Variant(std::int32_t{65535})},
        {integer('i', 5), Variant(std::int32_t{5})},
        {integer('u', big - 1), Variant(std::int32_t{2147483647})},
        {integer('u', big), Variant()},
        {integer('x', -big), Variant(std::int32_t{-2147483647 - 1})},
        {integer('x', -big - 1), Variant()},
        {integer('t', std::numeric_limits<std::int64_t>::max()), Variant()},
    };
    for (const Case& c : cases) {
        if (c.expected.isEmpty()) {
            try {
                fromDBus(c.value, paths);
                // Reached only when nothing was thrown. ADD_FAILURE records the miss and lets the
                // remaining cases run.
                ADD_FAILURE() << c.value.type << " " << c.value.integer << " was taken";
            } catch (const Error& e) {
                EXPECT_EQ(e.number(), Error::kOverflow) << e.description();
            }
            continue;
        }
        EXPECT_EQ(fromDBus(c.value, paths), c.expected) << c.value.type << " " << c.value.integer;
    }
    // An array of any element type is an array from 0 of its values.
    DBusValue ints;
    ints.type = 'a';
    ints.signature = "i";
    ints.items = {integer('i', 4), integer('i', 5)};
    Array expected = Array::vector(2);
    expected.at(0) = 4;
    expected.at(1) = 5;
    EXPECT_EQ(fromDBus(ints, paths), Variant(expected));
}

DBusValue structure(std::vector<DBusValue> fields) {
    DBusValue s;
    s.type = '(';
    s.items = std::move(fields);
    return s;
}

// The signature is that of one element, without the leading 'a': "(ii)" here means a(ii) on the
// wire. It is given apart from the items so that an empty array still has an element type.
DBusValue array(std::string signature, std::vector<DBusValue> items) {
    DBusValue a;
    a.type = 'a';
    a.signature = std::move(signature);
    a.items = std::move(items);
    return a;
}

// One (lower, count) structure for each dimension. Nothing is checked here, so a test can state
// bounds that no real array has, such as a count of -1.
DBusValue bounds(std::vector<std::pair<std::int64_t, std::int64_t>> pairs) {
    std::vector<DBusValue> items;
    for (auto [lower, count] : pairs)
        items.push_back(structure({integer('i', lower), integer('i', count)}));
    return array("(ii)", std::move(items));
}

// The elements are all the same because these cases depend on how many there are, not on what they
// hold.
DBusValue elements(std::size_t n) {
    return array("v", std::vector<DBusValue>(n, DBusValue::variant(integer('i', 1))));
}

// Wraps the integer once per round, from the inside out: depth 0 is the bare integer, and depth 2
// is an array holding an array holding it.
DBusValue nested(std::size_t depth) {
    DBusValue v = integer('i', 1);
    for (std::size_t i = 0; i < depth; ++i) v = array("v", {DBusValue::variant(v)});
    return v;
}

TEST(Values, WhatHasNoVariantFormIsRefused) {
    PathTable paths;
    DBusValue fd;
    fd.type = 'h';
    // Has no entries, so the refusal must come from the element signature alone.
    DBusValue dict = array("{sv}", {});
    DBusValue emptyVariant;
    emptyVariant.type = 'v';
    struct Case {
        const char* what;
        DBusValue value;
        std::int32_t number;
        // A fragment that the description must contain. Several cases share an error number, so
        // the number alone would not show that the intended check refused the value.
        std::string text;
    };
    // Each case breaks one rule and keeps the others. The three dimensions of count 1 make 1
    // element and 1 is supplied, so just the number of dimensions is wrong. Bounds of {2147483647,
    // 2} would end at 2147483648, one past the int32 range, though the two elements match the
    // count.
    const Case cases[] = {
        {"marker byte", integer('y', 7), Error::kTypeMismatch, "a byte stands for"},
        {"file descriptor", fd, Error::kTypeMismatch, "type h"},
        {"dictionary", dict, Error::kTypeMismatch, "dictionary"},
        {"empty variant", emptyVariant, Error::kTypeMismatch, "empty"},
        {"counts beyond the elements", structure({bounds({{0, 3}}), elements(2)}),
         Error::kTypeMismatch, "holds 2 elements where its bounds make 3"},
        {"three dimensions", structure({bounds({{0, 1}, {0, 1}, {0, 1}}), elements(1)}),
         Error::kTypeMismatch, "array with bounds"},
        {"negative count", structure({bounds({{0, -1}}), elements(0)}), Error::kOverflow, "32-bit"},
        {"upper bound beyond 32 bits", structure({bounds({{2147483647, 2}}), elements(2)}),
         Error::kOverflow, "32-bit"},
        {"structure of another shape", structure({integer('i', 1)}), Error::kTypeMismatch,
         "array with bounds"},
        {"deep nesting", nested(9), Error::kAutomationError, "array nesting"},
        {"unknown object",
         [] {
             DBusValue o;
             o.type = 'o';
             o.text = u"/t/5";
             return o;
         }(),
         Error::kObjectNotSet, "no such object"},
    };
    for (const Case& c : cases) {
        try {
            fromDBus(c.value, paths);
            ADD_FAILURE() << c.what << " was taken";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), c.number) << c.what << ": " << e.description();
            EXPECT_NE(e.description().find(c.text), std::string::npos)
                << c.what << ": " << e.description();
        }
    }
    // Together with the refused depth of 9 above, this pins the limit: eight nested arrays are the
    // most that pass.
    EXPECT_NO_THROW(fromDBus(nested(8), paths));
}

TEST(Values, TheBudgetStopsAMessageBeforeItIsBuilt) {
    PathTable paths;
    Limits small;
    small.maxValues = 10;
    small.maxTextUnits = 4;
    // Each entry passes one limit: eleven elements against ten values, five text units against
    // four, and eleven direct charges, where the eleventh is one too many.
    const std::function<void(Budget&)> overruns[] = {
        [&](Budget& b) { toDBus(Variant(Array::vector(11)), paths, b); },
        [&](Budget& b) { toDBus(Variant(u"12345"), paths, b); },
        [&](Budget& b) {
            for (int i = 0; i < 11; ++i) b.value();
        },
    };
    for (const auto& overrun : overruns) {
        // A new budget for each entry, since one already spent would make the next entry fail for
        // the wrong reason.
        Budget budget(small);
        try {
            overrun(budget);
            ADD_FAILURE() << "no limit was hit";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), Error::kAutomationError);
            EXPECT_NE(e.description().find("exceeds the limit"), std::string::npos)
                << e.description();
        }
    }
}

}  // namespace
