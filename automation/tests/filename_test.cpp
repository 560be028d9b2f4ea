// File names as bytes: every byte string survives UTF-16 and back, well-formed names read as
// their characters, and the bytes that are not text show as replacement characters.

#include <gtest/gtest.h>

#include <string>

#include "automation/text.h"

namespace {

struct NameCase {
    const char* what;
    std::string bytes;
    std::u16string shown;  // the name as a message shows it
};

const NameCase kNames[] = {
    {"ASCII", "plan.qxd", u"plan.qxd"},
    {"UTF-8", "Zeichnung-\xc3\xa4\xe2\x82\xac\xf0\x9f\x93\x90.qxd", u"Zeichnung-ä€📐.qxd"},
    {"Latin-1 bytes", "\xe4\xf6.qxd", u"\uFFFD\uFFFD.qxd"},
    {"lead byte before ASCII", "\xc3(x", u"\uFFFD(x"},
    {"cut sequence at the end", "a\xe2\x82", u"a\uFFFD\uFFFD"},
    {"overlong slash", "\xc0\xaf", u"\uFFFD\uFFFD"},
    {"encoded surrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"a real replacement character", "\xef\xbf\xbd", u"\uFFFD"},
    {"beyond U+10FFFF", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"a stray continuation byte and 0xFF", "\x80\xff", u"\uFFFD\uFFFD"},
};

TEST(FileName, EveryByteStringSurvivesTheRoundTrip) {
    for (const NameCase& c : kNames) {
        const std::u16string name = automation::fileNameToUtf16(c.bytes);
        EXPECT_EQ(automation::fileNameFromUtf16(name), c.bytes) << c.what;
        // Shown through the ordinary conversion, the kept bytes are replacement characters.
        EXPECT_EQ(automation::toUtf16(automation::toUtf8(name)), c.shown) << c.what;
    }
}

TEST(FileName, TextFromElsewhereIsEncodedAsUtf8) {
    // A real surrogate pair next to a kept byte stays a pair; a lone surrogate that is no
    // kept byte is not text and becomes the replacement character.
    EXPECT_EQ(automation::fileNameFromUtf16(u"\U0001F4D0\xDCFF"), "\xf0\x9f\x93\x90\xff");
    EXPECT_EQ(automation::fileNameFromUtf16(u"a\xDC10"), "a\xef\xbf\xbd");
    EXPECT_EQ(automation::fileNameFromUtf16(u"a\xD800"), "a\xef\xbf\xbd");
}

}  // namespace
