#pragma once

// DXF string values to and from the UTF-8 a drawing keeps.

#include <string>
#include <string_view>

namespace quillex::file::dxf {

// A string value as read: bytes that are not UTF-8 (files before R2007 are in a code page) taken
// in the code page of the file being read on this thread (Windows-1252 unless a CodePageScope
// says another), "\U+XXXX" and "\M+nXXXX" escapes and caret-escaped control characters ("^J")
// decoded.
std::string decodeString(std::string_view raw);

// The code page the strings of the file read on this thread are in, while it lives.
class CodePageScope {
  public:
    CodePageScope();
    ~CodePageScope();
    CodePageScope(const CodePageScope&) = delete;
    CodePageScope& operator=(const CodePageScope&) = delete;
    // A $DWGCODEPAGE value ("ANSI_1251", "ANSI_932"); false for one this build does not know,
    // which leaves the strings in Windows-1252.
    bool set(std::string_view dwgCodePage);
};
// The special codes of a TEXT value: %%d, %%p, %%c, %%% and %%nnn; %%u and %%o (underline,
// overline) dropped.
std::string decodeTextCodes(std::string_view text);
// The plain text of an MTEXT value: paragraph breaks as line ends, formatting codes dropped.
std::string mtextPlain(std::string_view text);

// The MTEXT content that shows a plain text as it is: line ends as paragraph breaks, and the
// characters formatting codes use escaped.
std::string mtextOfPlain(std::string_view text);

// The degree, plus-minus and diameter signs of an MTEXT value's codes (%%d, %%p, %%c), which
// other programs read in MTEXT too.
std::string decodeSigns(std::string_view text);

// What a string holds besides characters: nothing, the signs' codes (MTEXT), or every TEXT code.
enum class Codes { None, Signs, Text };
// A string for an R12 file: ASCII only ("\U+XXXX" for the rest), control characters and '^'
// caret-escaped. With Codes::Signs or Codes::Text the degree, plus-minus and diameter signs are
// written as their codes (%%d, %%p, %%c), as other programs read them; Codes::Text also protects
// runs of '%' from reading as TEXT codes.
std::string encodeString(std::string_view utf8, Codes codes = Codes::None);

}  // namespace quillex::file::dxf
