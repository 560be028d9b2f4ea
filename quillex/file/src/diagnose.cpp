#include "diagnose.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <algorithm>

namespace quillex::file::detail {

LineColumn lineColumn(std::string_view bytes, std::size_t offset) {
    offset = std::min(offset, bytes.size());
    LineColumn lc;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (bytes[i] == '\n') {
            ++lc.line;
            lineStart = i + 1;
        }
    }
    // Count characters, not bytes: skip UTF-8 continuation bytes.
    for (std::size_t i = lineStart; i < offset; ++i)
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) ++lc.column;
    return lc;
}

namespace {

// Accepts everything, refusing only nesting beyond the limit.
struct DepthHandler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DepthHandler> {
    int depth = 0;
    int maxDepth = 0;
    bool tooDeep = false;
    bool Default() { return true; }
    bool StartObject() { return enter(); }
    bool EndObject(rapidjson::SizeType) { return leave(); }
    bool StartArray() { return enter(); }
    bool EndArray(rapidjson::SizeType) { return leave(); }
    bool enter() {
        if (++depth > maxDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    }
    bool leave() {
        --depth;
        return true;
    }
};

std::string describe(rapidjson::ParseErrorCode code) {
    switch (code) {
        case rapidjson::kParseErrorDocumentEmpty:
            return "expected a JSON document, found no content";
        case rapidjson::kParseErrorDocumentRootNotSingular:
            return "expected the end of the document after its value";
        case rapidjson::kParseErrorValueInvalid:
            return "expected a value (object, array, string, number, true, false or null)";
        case rapidjson::kParseErrorObjectMissName:
            return "expected a quoted member name";
        case rapidjson::kParseErrorObjectMissColon:
            return "expected ':' after a member name";
        case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket:
            return "expected ',' or '}' after an object member";
        case rapidjson::kParseErrorArrayMissCommaOrSquareBracket:
            return "expected ',' or ']' after an array element";
        case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex:
            return "expected four hexadecimal digits after \\u";
        case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
            return "expected a valid UTF-16 surrogate pair in a \\u escape";
        case rapidjson::kParseErrorStringEscapeInvalid:
            return "expected a valid escape sequence in a string";
        case rapidjson::kParseErrorStringMissQuotationMark:
            return "expected '\"' to close a string";
        case rapidjson::kParseErrorStringInvalidEncoding:
            return "expected UTF-8 text in a string (invalid UTF-8)";
        case rapidjson::kParseErrorNumberMissFraction:
            return "expected digits after the decimal point";
        case rapidjson::kParseErrorNumberMissExponent:
            return "expected digits in the exponent";
        default:
            return rapidjson::GetParseError_En(code);
    }
}

}  // namespace

std::optional<SyntaxError> findSyntaxError(std::string_view bytes, int maxDepth) {
    // A NUL byte would end rapidjson's input early; JSON never holds one outside strings, and
    // inside a string it must be escaped.
    if (const auto nul = bytes.find('\0'); nul != std::string_view::npos)
        return SyntaxError{nul, "expected text, found a NUL byte"};
    // Bytes outside strings that are not UTF-8 are a grammar fault anyway; strings are
    // checked by the parser.
    rapidjson::MemoryStream ms(bytes.data(), bytes.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(ms);
    DepthHandler handler;
    handler.maxDepth = maxDepth;
    rapidjson::Reader reader;
    // Numbers are only checked against the grammar, never converted: their values are the
    // reader's business (and rapidjson's conversion has undefined behaviour on some inputs).
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag |
                                rapidjson::kParseValidateEncodingFlag |
                                rapidjson::kParseNumbersAsStringsFlag;
    const rapidjson::ParseResult result = reader.Parse<kFlags>(in, handler);
    if (!result) {
        if (handler.tooDeep)
            return SyntaxError{
                result.Offset() > 0 ? result.Offset() - 1 : 0,
                "expected at most " + std::to_string(maxDepth) + " levels of nesting"};
        return SyntaxError{result.Offset(), describe(result.Code())};
    }
    return std::nullopt;
}

}  // namespace quillex::file::detail
