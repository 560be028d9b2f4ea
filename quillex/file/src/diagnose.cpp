#include "diagnose.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <vector>

namespace quillex::file::detail {

namespace {
constexpr std::size_t kChunk = 64 * 1024;
}

LineColumn lineColumn(const Source& source, std::uint64_t offset) {
    offset = std::min(offset, source.size());
    LineColumn lc;
    // Count characters, not bytes: UTF-8 continuation bytes are not counted.
    std::vector<char> chunk(kChunk);
    for (std::uint64_t at = 0; at < offset;) {
        const std::size_t n =
            source.read(at, chunk.data(),
                        static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, offset - at)));
        if (n == 0) break;
        for (std::size_t i = 0; i < n; ++i) {
            if (chunk[i] == '\n') {
                ++lc.line;
                lc.column = 1;
            } else if ((static_cast<unsigned char>(chunk[i]) & 0xC0) != 0x80) {
                ++lc.column;
            }
        }
        at += n;
    }
    return lc;
}

namespace {

// The document for rapidjson, a chunk at a time. rapidjson takes a NUL byte for the end of its
// input; one read from the document is remembered, so that it is reported as what it is.
class ChunkStream {
  public:
    using Ch = char;
    explicit ChunkStream(const Source& source) : source_(source), chunk_(kChunk) { fill(); }

    Ch Peek() const { return next_ < end_ ? chunk_[next_] : '\0'; }
    Ch Take() {
        const Ch c = Peek();
        if (next_ < end_) {
            ++next_;
            if (next_ == end_) fill();
        }
        return c;
    }
    std::size_t Tell() const { return static_cast<std::size_t>(start_ + next_); }
    // Whether the byte at Tell() is a NUL within the document rather than its end.
    bool atNul() const { return next_ < end_ && chunk_[next_] == '\0'; }

    // Writing, which rapidjson's reader never does for a non-in-situ parse.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

  private:
    void fill() {
        start_ += end_;
        next_ = 0;
        end_ = source_.read(start_, chunk_.data(), chunk_.size());
    }

    const Source& source_;
    std::vector<char> chunk_;
    std::uint64_t start_ = 0;  // offset of chunk_[0]
    std::size_t next_ = 0;
    std::size_t end_ = 0;
};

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

std::optional<SyntaxError> findSyntaxError(const Source& source, int maxDepth) {
    // Bytes outside strings that are not UTF-8 are a grammar fault anyway; strings are
    // checked by the parser.
    ChunkStream chunks(source);
    DepthHandler handler;
    handler.maxDepth = maxDepth;
    rapidjson::Reader reader;
    // Numbers are only checked against the grammar, never converted: their values are the
    // reader's business (and rapidjson's conversion has undefined behaviour on some inputs).
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag |
                                rapidjson::kParseValidateEncodingFlag |
                                rapidjson::kParseNumbersAsStringsFlag;
    const rapidjson::ParseResult result = reader.Parse<kFlags>(chunks, handler);
    // A NUL byte ends rapidjson's input early, in an error or after a whole document; JSON
    // never holds one outside strings, and inside a string it must be escaped.
    if (chunks.atNul()) return SyntaxError{chunks.Tell(), "expected text, found a NUL byte"};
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
