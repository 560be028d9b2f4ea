/*
 * These tests check how numbers and dates become text and how text becomes numbers under US,
 * German and French locales. Most calls get their locale as an argument and share no state. The
 * last two tests cover the process-wide user locale, which supplies the default argument and the
 * separators that the automation layer reads. Since that setting outlasts a test, one test puts
 * the US locale back and the other runs in a fresh process.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "automation/text.h"
#include "platform/format.h"
#include "platform/locale.h"

namespace {

using platform::formatDate;
using platform::formatTwoDecimals;
using platform::leadingNumber;
using platform::numberText;
using platform::parseNumberText;

// These live at namespace scope so that table rows can point to them.
const QLocale kUs("en_US");
const QLocale kDe("de_DE");
const QLocale kFr("fr_FR");

TEST(NumberText, GeneralFormUnderEachLocale) {
    struct Case {
        double value;
        const char* us;
        const char* de;
    };
    // The large and small rows mark where the exponent form begins. 999999999999999 has 15 digits
    // and stays plain, while 1e15 would need 16. On the small side, 0.000000000056789 uses 15
    // decimals and stays plain, while 5.6789e-12 would need 16.
    const Case cases[] = {
        {2, "2", "2"},
        {1.5, "1.5", "1,5"},
        {0.75, "0.75", "0,75"},
        {-0.5, "-0.5", "-0,5"},
        {1234567.25, "1234567.25", "1234567,25"},  // never grouped
        {999999999999999.0, "999999999999999", "999999999999999"},
        {1e15, "1E+15", "1E+15"},
        {1.2e15, "1.2E+15", "1,2E+15"},
        {0.1 + 0.2, "0.3", "0,3"},  // 15 significant digits hide the binary noise
        {0.00001, "0.00001", "0,00001"},
        {0.000000000056789, "0.000000000056789", "0,000000000056789"},
        {5.6789e-12, "5.6789E-12", "5,6789E-12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberText(c.value, kUs), QString::fromUtf8(c.us)) << c.value;
        EXPECT_EQ(numberText(c.value, kDe), QString::fromUtf8(c.de)) << c.value;
        // French is checked against the German column, since both write a decimal comma and no
        // grouping is expected.
        EXPECT_EQ(numberText(c.value, kFr), QString::fromUtf8(c.de)) << c.value;
    }
}

TEST(NumberText, TwoDecimalsRoundHalvesAwayFromZeroOnTheDecimalValue) {
    struct Case {
        double value;
        const char* text;
    };
    // Rounding can carry through all the digits, as 999.995 becoming 1000.00 shows. Large values
    // are written out in full: 1e20 gets no exponent here, unlike in numberText.
    const Case cases[] = {
        {2, "2.00"},
        {0.5, "0.50"},
        {2.345, "2.35"},    // binary 2.34499999... but a reader sees 2.345
        {-1.005, "-1.01"},  // away from zero on the negative side too
        {1.004, "1.00"},
        {0.125, "0.13"},
        {0.005, "0.01"},
        {0.004, "0.00"},
        {-0.004, "0.00"},  // a zero result carries no sign
        {999.995, "1000.00"},
        {1234567.891, "1234567.89"},  // no grouping
        {1e20, "100000000000000000000.00"},
        {1.23456789012345678, "1.23"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatTwoDecimals(c.value, kUs), c.text) << c.value;
    EXPECT_EQ(formatTwoDecimals(2.345, kDe), "2,35");
    EXPECT_EQ(formatTwoDecimals(-1.5, kFr), "-1,50");
}

TEST(NumberText, StrictReadingFollowsTheLocale) {
    // Blanks around the number are accepted, but the rest of the text must be one complete number.
    EXPECT_EQ(parseNumberText(" 2.5 ", kUs), 2.5);
    EXPECT_EQ(parseNumberText("2,5", kDe), 2.5);
    EXPECT_EQ(parseNumberText("2,5", kFr), 2.5);
    // Here "2.5x" gives no value at all, whereas leadingNumber below reads "-3.5x" as -3.5.
    for (const char* bad : {"", "abc", "2.5x", "1.2.3"})
        EXPECT_FALSE(parseNumberText(bad, kUs).has_value()) << bad;
}

TEST(NumberText, LeadingNumberIsLenient) {
    struct Case {
        const char* text;
        double value;
    };
    // Reading stops at the first character that cannot continue the number, and text without a
    // number gives 0. An exponent mark with no digits is dropped, so "1e" is 1. The prefixes &H
    // and &o select base 16 and 8: &H1F is 1*16+15=31 and &o17 is 1*8+7=15.
    const Case cases[] =
        {
            {"1015", 1015}, {"  12abc", 12}, {"abc", 0},   {"", 0},      {"-3.5x", -3.5},
            {"+7", 7},      {".5", 0.5},     {".", 0},     {"-", 0},     {"1e3x", 1000},
            {"1e", 1},      {"2E-1", 0.2},   {"&H1F", 31}, {"&o17", 15}, {"&Hz", 0},
            {"12 34", 12},  {"1e999", 0},  // out of range reads as nothing
        };
    for (const auto& c : cases) EXPECT_EQ(leadingNumber(c.text, kUs), c.value) << c.text;
    EXPECT_EQ(leadingNumber("2,5 mm", kDe), 2.5);
    EXPECT_EQ(leadingNumber("2.5", kDe), 2);  // the point is not the German separator
}

TEST(DateText, PatternsUnderEachLocale) {
    const QDate may30(2002, 5, 30);
    const QDate june5(2002, 6, 5);
    struct Case {
        const QLocale* locale;
        QDate date;
        const char* pattern;
        const char* text;
    };
    // The locale supplies the month names and replaces the slash with its own date separator, but
    // the order of the parts stays that of the pattern, so German gives 5.30.2002 with the month
    // first. A single letter adds no leading zero and a double one does: June 5 under d-mm-yyyy is
    // 5-06-2002.
    const Case cases[] = {
        {&kUs, may30, "m/d/yyyy", "5/30/2002"},
        {&kUs, may30, "mmm d, yyyy", "May 30, 2002"},
        {&kUs, may30, "d-mm-yyyy", "30-05-2002"},
        {&kUs, june5, "m/d/yyyy", "6/5/2002"},
        {&kUs, june5, "mmm d, yyyy", "Jun 5, 2002"},
        {&kUs, june5, "d-mm-yyyy", "5-06-2002"},
        {&kDe, may30, "m/d/yyyy", "5.30.2002"},  // the date separator is a point
        {&kDe, may30, "mmm d, yyyy", "Mai 30, 2002"},
        {&kDe, june5, "d-mm-yyyy", "5-06-2002"},  // the hyphen stays literal
        {&kFr, may30, "m/d/yyyy", "5/30/2002"},
        {&kFr, june5, "mmm d, yyyy", "juin 5, 2002"},
        {&kUs, june5, "dd.mm.yy", "05.06.02"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDate(c.date, c.pattern, *c.locale), QString::fromUtf8(c.text))
            << c.pattern << " " << c.locale->name().toStdString();
}

TEST(UserLocale, InstallsTheSeparatorsForAutomation) {
    // Changes the setting for the whole process, including the separators the automation layer
    // uses.
    platform::setUserLocale(kDe);
    EXPECT_EQ(automation::NumberFormat::user().decimal, u',');
    EXPECT_EQ(automation::NumberFormat::user().grouping, u'.');
    EXPECT_EQ(numberText(1.5), "1,5");  // the default argument is the user's locale
    EXPECT_EQ(platform::dateSeparator(), u'.');
    // Besides checking a second change, this keeps the German separators from reaching later
    // tests.
    platform::setUserLocale(kUs);
    EXPECT_EQ(automation::NumberFormat::user().decimal, u'.');
    EXPECT_EQ(formatTwoDecimals(1.5), "1.50");
}

TEST(UserLocale, FollowsTheDefaultLocaleWhenNoneIsSet) {
    // A fresh process (re-run, not forked): nothing chosen through setUserLocale, so
    // QLocale::setDefault counts.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, because a failed expectation inside it would not
    // count in the parent process. The default locale has to be set before installUserNumberFormat
    // reads it.
    EXPECT_EXIT(
        {
            QLocale::setDefault(kFr);
            platform::installUserNumberFormat();
            const bool ok = automation::NumberFormat::user().decimal == u',' &&
                            numberText(0.5) == "0,5" && platform::dateSeparator() == u'/';
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
