#include "pieces.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "fault.h"

namespace quillex::file::detail {

namespace {

constexpr std::size_t kPadding = simdjson::SIMDJSON_PADDING;

enum Kind : std::uint8_t { kOther, kBlank, kQuote, kOpen, kClose, kComma, kControl };

// Control characters have no place in JSON text outside strings, nor unescaped inside them: a
// file of zeros is refused at its first byte, whatever size it claims.
constexpr std::array<std::uint8_t, 256> kinds() {
    std::array<std::uint8_t, 256> k{};
    for (int c = 0; c < 0x20; ++c) k[c] = kControl;
    for (const char c : {' ', '\t', '\n', '\r'}) k[static_cast<unsigned char>(c)] = kBlank;
    k['"'] = kQuote;
    k['{'] = k['['] = kOpen;
    k['}'] = k[']'] = kClose;
    k[','] = kComma;
    return k;
}
constexpr std::array<std::uint8_t, 256> kKind = kinds();

constexpr std::array<bool, 256> stringStops() {
    std::array<bool, 256> s{};
    for (int c = 0; c < 0x20; ++c) s[c] = true;
    s['"'] = s['\\'] = true;
    return s;
}
constexpr std::array<bool, 256> kStringStop = stringStops();

bool isBlank(char c) {
    return kKind[static_cast<unsigned char>(c)] == kBlank;
}

}  // namespace

Splitter::Splitter(const Source& source, int maxDepth, std::size_t pieceBytes)
    : source_(source), maxDepth_(maxDepth), pieceBytes_(pieceBytes) {
    window_.resize(std::max<std::size_t>(2 * pieceBytes_, 64) + kPadding);
}

void Splitter::fault(std::uint64_t at) {
    throw Fault{static_cast<std::size_t>(at), "expected valid JSON", true};
}

bool Splitter::have(std::uint64_t at) {
    while (at >= start_ + length_) {
        if (atEnd_) return false;
        // A scan that stepped over an escaped byte still to be read keeps from past the end.
        const std::size_t drop =
            static_cast<std::size_t>(std::min<std::uint64_t>(keep_ - start_, length_));
        std::memmove(window_.data(), window_.data() + drop, length_ - drop);
        start_ += drop;
        length_ -= drop;
        // What must be kept fills the window (one long member or element): make it longer, so
        // that each read still brings at least half a piece.
        if (window_.size() - kPadding - length_ < std::max<std::size_t>(pieceBytes_ / 2, 1))
            window_.resize((window_.size() - kPadding) * 2 + kPadding);
        const std::size_t room = window_.size() - kPadding - length_;
        const std::size_t got = source_.read(start_ + length_, window_.data() + length_, room);
        if (got == 0) atEnd_ = true;
        length_ += got;
        // A quote after the bytes read ends the scans' inner loops without a bounds test.
        window_[length_] = '"';
    }
    return true;
}

std::uint64_t Splitter::skipBlanks(std::uint64_t at) {
    while (have(at) && isBlank(byte(at))) ++at;
    return at;
}

std::uint64_t Splitter::firstToken() {
    return skipBlanks(0);
}

std::uint64_t Splitter::skipString(std::uint64_t at) {
    ++at;
    for (;;) {
        if (!have(at)) fault(at);
        const char* const base = window_.data();
        const char* p = base + (at - start_);
        const char* const end = base + length_;
        while (!kStringStop[static_cast<unsigned char>(*p)]) ++p;
        if (p < end) {
            if (*p == '"') return start_ + static_cast<std::uint64_t>(p - base) + 1;
            if (*p != '\\') fault(start_ + static_cast<std::uint64_t>(p - base));
            p += 2;  // an escape
        }
        at = start_ + static_cast<std::uint64_t>(p - base);
    }
}

std::uint64_t Splitter::findSeparator(std::uint64_t at, Scan& scan, bool follow) {
    for (;;) {
        if (follow) keep_ = at;
        if (!have(at)) fault(at);
        const char* const base = window_.data();
        const char* p = base + (at - start_);
        const char* const end = base + length_;
        while (p < end) {
            if (scan.inString) {
                while (!kStringStop[static_cast<unsigned char>(*p)]) ++p;
                if (p >= end) break;
                if (*p != '"' && *p != '\\') fault(start_ + static_cast<std::uint64_t>(p - base));
                if (*p == '\\') {
                    p += 2;  // past the end when the escaped byte is still to be read
                    continue;
                }
                ++p;
                scan.inString = false;
                continue;
            }
            const char* const run = p;
            while (kKind[static_cast<unsigned char>(*p)] == kOther) ++p;
            if (p != run) scan.sawValue = true;
            if (p >= end) break;
            switch (kKind[static_cast<unsigned char>(*p)]) {
                case kBlank:
                    break;
                case kQuote:
                    scan.inString = true;
                    scan.sawValue = true;
                    break;
                case kOpen:
                    if (scan.outerDepth + ++scan.depth > maxDepth_)
                        fault(start_ + static_cast<std::uint64_t>(p - base));
                    scan.sawValue = true;
                    break;
                case kClose:
                    if (scan.depth == 0) return start_ + static_cast<std::uint64_t>(p - base);
                    --scan.depth;
                    break;
                case kComma:
                    if (scan.depth == 0) return start_ + static_cast<std::uint64_t>(p - base);
                    break;
                case kControl:
                    fault(start_ + static_cast<std::uint64_t>(p - base));
            }
            ++p;
        }
        at = start_ + static_cast<std::uint64_t>(p - base);
    }
}

void Splitter::hand(std::uint64_t first, std::uint64_t last, char open, char close, PieceSink& sink,
                    bool asMember) {
    char* const begin = pointer(first);
    char* const end = pointer(last);
    const char before = *begin, after = *end;
    *begin = open;
    *end = close;
    const Piece piece{begin, static_cast<std::size_t>(last - first) + 1,
                      window_.size() - static_cast<std::size_t>(first - start_), first};
    if (asMember) {
        sink.member(piece);
    } else {
        sink.elements(piece);
    }
    *begin = before;
    *end = after;
}

#ifdef __SSE2__
namespace {

// The 64 bytes at p, four vectors of 16, loaded once for all the masks below.
struct Block {
    __m128i v[4];

    explicit Block(const char* p) : v{load(p), load(p + 16), load(p + 32), load(p + 48)} {}
    static __m128i load(const char* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    // Bit i set where byte i satisfies `test` (a vector of 0xFF or 0 bytes).
    template <class Test>
    std::uint64_t mask(Test test) const {
        auto bits = [&](int i) {
            return static_cast<std::uint64_t>(
                static_cast<std::uint32_t>(_mm_movemask_epi8(test(v[i]))));
        };
        return bits(0) | bits(1) << 16 | bits(2) << 32 | bits(3) << 48;
    }
    std::uint64_t equal(char c) const {
        const __m128i cv = _mm_set1_epi8(c);
        return mask([&](__m128i b) { return _mm_cmpeq_epi8(b, cv); });
    }
    // '{' and '[' (or '}' and ']') differ only in the bit 0x20.
    std::uint64_t equalEitherCase(char c) const {
        const __m128i cv = _mm_set1_epi8(c), bit = _mm_set1_epi8(0x20);
        return mask([&](__m128i b) { return _mm_cmpeq_epi8(_mm_or_si128(b, bit), cv); });
    }
    // Bytes below 0x20.
    std::uint64_t controls() const {
        const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
        const __m128i limit = _mm_set1_epi8(static_cast<char>(0x20 ^ 0x80));
        return mask([&](__m128i b) { return _mm_cmplt_epi8(_mm_xor_si128(b, flip), limit); });
    }
};

// The set bits of x, inline: the baseline instruction set has no popcount, and the library's
// stands-in is a call.
int countBits(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((x * 0x0101010101010101u) >> 56);
}

// Bit i set when an odd number of the bits up to i are set.
std::uint64_t prefixXor(std::uint64_t x) {
    for (int shift = 1; shift < 64; shift <<= 1) x ^= x << shift;
    return x;
}

}  // namespace
#endif

std::uint64_t Splitter::skipAhead(std::uint64_t at, Scan& scan, std::uint64_t limit) {
#ifdef __SSE2__
    while (at + 64 <= limit) {
        if (at + 64 > start_ + length_ && !have(at + 63)) break;
        const Block block(pointer(at));
        // Escapes are left to the byte-wise scan, and so are control characters (which end
        // the document), blanks aside.
        if (block.equal('\\') != 0) break;
        if (const std::uint64_t control = block.controls(); control != 0) {
            const std::uint64_t blanks = block.equal('\t') | block.equal('\n') | block.equal('\r');
            if ((control & ~blanks) != 0) break;
        }
        // Within strings: from an opening quote up to its closing one.
        const std::uint64_t inString =
            prefixXor(block.equal('"')) ^ (scan.inString ? ~std::uint64_t{0} : 0);
        const std::uint64_t opens = block.equalEitherCase('{') & ~inString;
        const std::uint64_t closes = block.equalEitherCase('}') & ~inString;
        // The block is skipped whole unless a bracket closes what the scan started in (the
        // k-th close of the block comes after fewer than k - depth opens), or nests too deep.
        const int depth = scan.depth;
        const int opened = countBits(opens), closed = countBits(closes);
        if (scan.outerDepth + depth + opened > maxDepth_) {
            int d = depth;
            bool tooDeep = false;
            for (std::uint64_t b = opens | closes; b != 0 && !tooDeep; b &= b - 1)
                tooDeep = (opens & b & -b) ? scan.outerDepth + ++d > maxDepth_ : --d < 0;
            if (tooDeep) break;
        } else if (closed > depth) {
            bool closesOuter = false;
            int k = 0;
            for (std::uint64_t c = closes; c != 0 && !closesOuter; c &= c - 1)
                closesOuter = ++k > depth + countBits(opens & ((c & -c) - 1));
            if (closesOuter) break;
        }
        if (!scan.sawValue &&
            ~(block.equal(' ') | block.equal('\t') | block.equal('\n') | block.equal('\r')) != 0)
            scan.sawValue = true;
        scan.depth = depth + opened - closed;
        scan.inString = (inString >> 63) != 0;
        at += 64;
    }
#else
    (void)scan;
    (void)limit;
#endif
    return at;
}

std::uint64_t Splitter::splitArray(std::uint64_t open, PieceSink& sink) {
    sink.beginElements(open);
    std::uint64_t first = open, at = open + 1;
    bool afterComma = false;
    keep_ = first;
    for (;;) {
        Scan scan{2};
        // Whole blocks up to near the end of the piece, then byte by byte to a separator.
        at = skipAhead(at, scan, first + pieceBytes_);
        const std::uint64_t separator = findSeparator(at, scan, false);
        const char c = byte(separator);
        if (c == '}') fault(separator);
        // No element between two separators: "[,", ",," or ",]".
        if (!scan.sawValue && (c == ',' || afterComma)) fault(separator);
        if (c == ']') {
            hand(first, separator, '[', ']', sink, false);
            return separator + 1;
        }
        afterComma = true;
        if (separator - first >= pieceBytes_) {
            hand(first, separator, '[', ']', sink, false);
            first = separator;
            keep_ = first;
        }
        at = separator + 1;
    }
}

void Splitter::run(PieceSink& sink) {
    std::uint64_t at = firstToken();
    if (!have(at)) fault(0);
    if (byte(at) != '{') throw Fault{at, "expected a JSON object holding a drawing", true};
    std::uint64_t separator = at, end = 0;
    bool afterComma = false;
    at = skipBlanks(at + 1);
    for (;;) {
        keep_ = separator;
        if (!have(at)) fault(at);
        if (byte(at) == '}') {
            if (afterComma) fault(at);  // "{...,}"
            end = at;
            break;
        }
        if (byte(at) != '"') fault(at);
        const std::uint64_t keyEnd = skipString(at);
        const PieceSink::Take take =
            sink.next(std::string_view(pointer(at + 1), static_cast<std::size_t>(keyEnd - at - 2)));
        std::uint64_t value = skipBlanks(keyEnd);
        const bool colon = have(value) && byte(value) == ':';
        if (colon) value = skipBlanks(value + 1);
        std::uint64_t terminator = 0;
        if (take == PieceSink::Take::Elements && colon && have(value) && byte(value) == '[') {
            terminator = skipBlanks(splitArray(value, sink));
            if (!have(terminator) || (byte(terminator) != ',' && byte(terminator) != '}'))
                fault(terminator);
        } else {
            Scan scan{1};
            terminator = findSeparator(value, scan, take == PieceSink::Take::Skip);
            if (byte(terminator) == ']') fault(terminator);
            if (take != PieceSink::Take::Skip) hand(separator, terminator, '{', '}', sink, true);
        }
        if (byte(terminator) == '}') {
            end = terminator;
            break;
        }
        separator = terminator;
        afterComma = true;
        at = skipBlanks(terminator + 1);
    }
    keep_ = end + 1;
    at = skipBlanks(end + 1);
    if (have(at))
        throw Fault{static_cast<std::size_t>(at),
                    "expected the end of the document after the drawing", true};
}

}  // namespace quillex::file::detail
