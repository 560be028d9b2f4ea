/*
 * Cuts the text of a DXF file into pairs of a group code line and a value line, and hands them on
 * piece by piece. Bytes flow from a ByteSource into a buffer, where cut() finds the pairs and
 * convert() turns plain decimals into doubles; nextPiece() then moves the reader from one buffer
 * to the next. Small sources do all this on the calling thread, large ones use a cutting and a
 * converting thread over a ring of kPieces buffers. That ring is guarded by one mutex, one
 * condition variable and three counters, with doneCount_ <= convertedCount_ <= cutCount_ <=
 * doneCount_ + kPieces. Faults met while cutting are stored in the piece and rethrown to the
 * reader only after the pairs before them.
 */
#include "tokens.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

namespace quillex::file {
namespace detail {
Progress& threadProgress();
}

namespace dxf {

namespace {

// The usual buffer size, 128 KiB; cut() goes beyond it only when an unfinished pair carried over
// needs more room.
constexpr std::size_t kPiece = std::size_t{128} << 10;
constexpr std::int64_t kProgressStep = std::int64_t{4} << 20;
// From this size on, pieces are cut, and their reals converted, on threads of their own.
constexpr std::int64_t kThreadedFrom = std::int64_t{4} << 20;
constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF\r\n\x1a";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

inline std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// DXF lines are short: looking at eight bytes at a time finds their end sooner than a call to
// memchr, with one predictable step for most lines.
inline const char* newline(const char* p, const char* end) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    // At most 32 bytes are tried this way; a longer line goes to memchr below, as does a tail of
    // fewer than eight bytes.
    for (int step = 0; step < 4 && end - p >= 8; ++step, p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        // The lowest byte of the word must be the first in memory, or the lowest set bit would not
        // mark the earliest line end.
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        const std::uint64_t x = word ^ (kOnes * '\n');
        // The lowest byte of x that is zero sets its high bit here (higher ones may be wrong).
        const std::uint64_t zero = (x - kOnes) & ~x & kHighs;
        // The set bit is bit 7 of its byte, so a line end at offset 2 gives bit 23, and 23 >> 3 is
        // 2.
        if (zero) return p + (std::countr_zero(zero) >> 3);
    }
    return p == end ? nullptr : static_cast<const char*>(std::memchr(p, '\n', end - p));
}

// The codes whose values are reals: converted where the pairs are cut.
inline bool holdsReal(int code) {
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) ||
           (code >= 210 && code <= 239) || (code >= 460 && code <= 469) ||
           (code >= 1010 && code <= 1059);
}

// The plain decimals DXF files are made of ("-12.375"), exactly: up to 15 digits are an exact
// integer and a power of ten up to 10^15 an exact double, so one division rounds correctly.
// False for anything else (spaces, exponents, long mantissas), which from_chars takes.
bool plainDecimal(std::string_view s, double& out) {
    const char* p = s.data();
    const char* end = p + s.size();
    const bool negative = p < end && *p == '-';
    p += negative;
    const char* first = p;
    // May wrap on a very long run of digits, which is harmless: the digit count below then rejects
    // the value.
    std::uint64_t mantissa = 0;
    for (; p < end && static_cast<unsigned>(*p - '0') < 10; ++p)
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    std::ptrdiff_t digits = p - first, decimals = 0;
    if (p < end && *p == '.') {
        const char* fraction = ++p;
        for (; p < end && static_cast<unsigned>(*p - '0') < 10; ++p)
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        decimals = p - fraction;
        digits += decimals;
    }
    // Leading zeros count as digits too. "5." and ".5" pass, while "." and an empty value have no
    // digits and fail.
    if (p != end || digits == 0 || digits > 15) return false;
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // For "-12.375" the mantissa is 12375 with 3 decimals, so 12375 / 1000 gives 12.375, negated
    // below.
    const double v = static_cast<double>(mantissa) / kTens[decimals];
    out = negative ? -v : v;
    return true;
}

// The group code at the start of a code line: its value and where its digits end (with what
// follows them unchecked).
struct CodeStart {
    int code;
    const char* after;
    bool any;  // digits were found
};

// Stops after six digits so that the code cannot overflow an int. A seventh digit is left at
// `after`, where the callers find something other than a line end and the line is refused.
inline CodeStart codeStart(const char* c, const char* end) {
    while (c < end && (*c == ' ' || *c == '\t')) ++c;
    const bool negative = c < end && *c == '-';
    c += negative;
    int code = 0, digits = 0;
    for (; c < end && static_cast<unsigned>(*c - '0') < 10 && digits < 6; ++c, ++digits)
        code = code * 10 + (*c - '0');
    return {negative ? -code : code, c, digits > 0};
}

[[noreturn, gnu::cold]] void badCode(std::string_view codeLine, std::int64_t line) {
    throw SyntaxError{line, "expected a group code (a whole number), found \"" +
                                std::string(codeLine.substr(0, 40)) + "\""};
}

// The accepted range also guarantees that the code fits the 16 bits a Pair keeps for it.
inline int checkedCode(int code, std::int64_t line) {
    if (code < -5 || code > 1071) [[unlikely]]
        throw SyntaxError{line, "group code " + std::to_string(code) + " is out of range"};
    return code;
}

// The group code of a whole code line; throws SyntaxError at `line`.
int groupCode(std::string_view codeLine, std::int64_t line) {
    const char* end = codeLine.data() + codeLine.size();
    CodeStart s = codeStart(codeLine.data(), end);
    while (s.after < end && (*s.after == ' ' || *s.after == '\t')) ++s.after;
    if (!s.any || s.after != end) badCode(codeLine, line);
    return checkedCode(s.code, line);
}

// Drops one carriage return, so that files with CR LF line ends give the same values as files with
// LF alone.
std::string_view withoutReturn(const char* start, const char* stop) {
    if (stop > start && stop[-1] == '\r') --stop;
    return {start, static_cast<std::size_t>(stop - start)};
}

}  // namespace

// Returns 0 once the bytes are used up, which is how the readers of a ByteSource recognise its
// end.
std::size_t MemorySource::read(char* into, std::size_t size) {
    const std::size_t n = std::min(size, bytes_.size());
    std::memcpy(into, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return n;
}

FileSource::FileSource(const std::string& path) : path_(path) {
    auto failure = [&](int error) {
        return FileError("cannot read \"" + path + "\": " + std::strerror(error));
    };
    // Non-blocking, so that a FIFO or device cannot hold the reader up.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) throw failure(errno);
    // Zeroed, so that a failed fstat is not taken for a directory when the error is chosen below.
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
        // Taken before the close, which may change errno. The descriptor is closed by hand because
        // a constructor that throws does not run its destructor.
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd_);
        throw failure(error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd_);
        throw FileError("cannot read \"" + path + "\": not a regular file");
    }
    size_ = st.st_size;
}

FileSource::~FileSource() {
    ::close(fd_);
}

std::size_t FileSource::read(char* into, std::size_t size) {
    for (;;) {
        // May give fewer bytes than asked for; cut() and CrLineEnds keep calling until they have
        // enough or get 0.
        const ssize_t n = ::read(fd_, into, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throw FileError("cannot read \"" + path_ + "\": " + std::strerror(errno));
    }
}

// Decides once, from up to the first 4096 bytes, whether lines end in CR alone: there must be a CR
// and no LF among them. The bytes looked at stay in head_ for read() to hand out first.
CrLineEnds::CrLineEnds(ByteSource& inner) : inner_(inner) {
    head_.resize(4096);
    std::size_t n = 0;
    while (n < head_.size()) {
        const std::size_t got = inner_.read(head_.data() + n, head_.size() - n);
        if (got == 0) break;
        n += got;
    }
    head_.resize(n);
    crOnly_ = head_.find('\r') != std::string::npos && head_.find('\n') == std::string::npos;
}

std::size_t CrLineEnds::read(char* into, std::size_t size) {
    std::size_t n = std::min(size, head_.size() - headDone_);
    std::memcpy(into, head_.data() + headDone_, n);
    headDone_ += n;
    if (n < size) n += inner_.read(into + n, size - n);
    // One byte replaces one byte, so sizes and progress counts stay true.
    if (crOnly_) std::replace(into, into + n, '\r', '\n');
    return n;
}

Tokenizer::Tokenizer(ByteSource& source, const ReadOptions& options)
    : source_(source), options_(options) {
    // Without threads, cutter_ stays unjoinable, which take(), release() and the destructor test
    // to tell the two modes apart.
    if (source_.total() < kThreadedFrom) return;
    cutter_ = std::thread([this] { cutAll(); });
    converter_ = std::thread([this] { convertAll(); });
}

Tokenizer::~Tokenizer() {
    if (!cutter_.joinable()) return;
    {
        // Set under the lock, so that a thread between testing its condition and going to sleep
        // cannot miss the wake-up. A thread busy with a piece finishes it before it sees stop_, so
        // the joins may wait for a read.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    cutter_.join();
    converter_.join();
}

// --- cutting pieces into pairs --------------------------------------------------------------

void Tokenizer::cut(Piece& piece) {
    piece.count = 0;
    piece.fault = nullptr;
    piece.last = false;
    piece.firstLine = carryLine_;
    try {
        // A line longer than a piece makes the next piece larger, up to the longest allowed.
        const auto most = static_cast<std::size_t>(options_.limits.maxStringBytes) + 64;
        if (carry_.size() >= most)
            throw SyntaxError{carryLine_,
                              "a line is longer than " + std::to_string(most) + " bytes"};
        // A carry of 128 KiB, with no whole pair in it, asks for 256 KiB next. The check above
        // keeps the carry below `most`, so there is room left for new bytes and reading moves on.
        const std::size_t wanted = std::max(kPiece, std::min(2 * carry_.size(), most + 64));
        if (piece.capacity < wanted) {
            piece.bytes.reset(new char[wanted]);
            piece.capacity = wanted;
        }
        std::memcpy(piece.bytes.get(), carry_.data(), carry_.size());
        std::size_t size = carry_.size();
        bool atEnd = false;
        // Short reads are topped up, so a piece that is not full means the source has ended, and
        // the first piece holds the whole start of the file for the checks below.
        while (size < piece.capacity) {
            const std::size_t n = source_.read(piece.bytes.get() + size, piece.capacity - size);
            if (n == 0) {
                atEnd = true;
                break;
            }
            size += n;
            carryDone_ += static_cast<std::int64_t>(n);
        }
        piece.doneBytes = carryDone_;
        std::size_t begin = 0;
        if (!started_) {
            started_ = true;
            const std::string_view head(piece.bytes.get(), size);
            if (head.starts_with(kBinarySentinel))
                throw SyntaxError{1,
                                  "this is a binary DXF file; only ASCII DXF can be read (save "
                                  "it as ASCII DXF in the program that made it)"};
            if (head.starts_with(kByteOrderMark)) begin = kByteOrderMark.size();
        }
        cutPairs(piece, begin, size, atEnd);
    } catch (...) {
        // Kept rather than thrown on, because this may run on the cutter thread, where an escaping
        // exception would end the program. Marking the piece as last stops both threads.
        piece.fault = std::current_exception();
        piece.last = true;
    }
}

void Tokenizer::cutPairs(Piece& piece, std::size_t begin, std::size_t size, bool atEnd) {
    // Pairs hold offsets into these bytes, not copies, so a value can be read only until its piece
    // is filled again.
    const char* bytes = piece.bytes.get();
    const char* p = bytes + begin;
    const char* end = bytes + size;
    // Room for the most pairs the bytes can hold: three bytes each, a digit and two line ends.
    const std::size_t room = (size - begin) / 3 + 1;
    if (piece.room < room) {
        piece.pairs = std::make_unique_for_overwrite<Pair[]>(room);
        piece.numbers = std::make_unique_for_overwrite<double[]>(room);
        piece.room = room;
    }
    Pair* const first = piece.pairs.get();
    Pair* out = first;
    piece.count = 0;
    auto lineAt = [&] { return piece.firstLine + 2 * (out - first); };
    auto add = [&](int code, std::string_view value) {
        *out++ = {static_cast<std::uint32_t>(value.data() - bytes),
                  static_cast<std::uint32_t>(value.data() + value.size() - bytes),
                  static_cast<std::int16_t>(code)};
    };
    try {
        for (;;) {
            // Most code lines are digits right up to their line end, found as they are read.
            const CodeStart s = codeStart(p, end);
            const char* codeEnd = s.after;
            int code;
            // A code followed by blanks or a carriage return takes the slower branch, which
            // accepts both.
            if (s.any && codeEnd < end && *codeEnd == '\n') [[likely]] {
                code = s.code;
                if (code < -5 || code > 1071) [[unlikely]]
                    checkedCode(code, lineAt());
            } else {
                codeEnd = newline(p, end);
                if (!codeEnd) break;
                code = groupCode(withoutReturn(p, codeEnd), lineAt());
            }
            const char* valueEnd = newline(codeEnd + 1, end);
            // Like the break above, leaves p at the start of the code line, so the unfinished pair
            // is carried over whole and cut again with the bytes that follow.
            if (!valueEnd) break;
            add(code, withoutReturn(codeEnd + 1, valueEnd));
            p = valueEnd + 1;
        }
    } catch (...) {
        piece.count = static_cast<std::size_t>(out - first);  // taken before the fault
        throw;
    }
    piece.count = static_cast<std::size_t>(out - first);
    carryLine_ = lineAt();
    if (!atEnd) {
        carry_.assign(p, end);
        return;
    }
    // The last lines: without a line end, or a code without its value.
    carry_.clear();
    piece.last = true;
    if (p == end) return;
    // A last value may lack its line end, but a code needs at least one byte after its own line:
    // "0" or "0\n" at the end of the file is a fault, "0\nEOF" is a pair.
    const char* codeEnd = newline(p, end);
    const int code = groupCode(withoutReturn(p, codeEnd ? codeEnd : end), carryLine_);
    if (!codeEnd || codeEnd + 1 == end)
        throw SyntaxError{carryLine_, "the file ends after group code " + std::to_string(code) +
                                          " without its value: it may have been cut short"};
    add(code, withoutReturn(codeEnd + 1, end));
    piece.count = static_cast<std::size_t>(out - first);
}

// Gives numbers one entry per pair, at the same index. NaN marks a value not converted here, which
// is unambiguous because plainDecimal cannot produce it.
void Tokenizer::convert(Piece& piece) {
    const char* bytes = piece.bytes.get();
    for (std::size_t i = 0; i < piece.count; ++i) {
        const Pair& pair = piece.pairs[i];
        double v;
        if (!holdsReal(pair.code) || !plainDecimal({bytes + pair.begin, pair.end - pair.begin}, v))
            v = std::numeric_limits<double>::quiet_NaN();
        piece.numbers[i] = v;
    }
}

void Tokenizer::cutAll() {
    for (;;) {
        std::unique_lock lock(mutex_);
        // Waits while all the slots hold pieces the reader has not released, which bounds memory
        // however slow the reader is.
        changed_.wait(lock, [&] { return stop_ || cutCount_ - doneCount_ < kPieces; });
        if (stop_) return;
        Piece& piece = pieces_[cutCount_ % kPieces];
        lock.unlock();
        // Done without the lock: the slot belongs to this thread until cutCount_ counts it, then
        // to the converter, and after convertedCount_ to the reader.
        cut(piece);
        lock.lock();
        ++cutCount_;
        changed_.notify_all();
        if (piece.last) return;
    }
}

void Tokenizer::convertAll() {
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || convertedCount_ < cutCount_; });
        if (stop_) return;
        Piece& piece = pieces_[convertedCount_ % kPieces];
        lock.unlock();
        convert(piece);
        lock.lock();
        ++convertedCount_;
        changed_.notify_all();
        // Must be read before the lock goes: the piece is already counted as converted, so the
        // reader could release it and the cutter refill the slot.
        if (piece.last) return;
    }
}

// --- taking pairs ---------------------------------------------------------------------------

const Tokenizer::Piece& Tokenizer::take() {
    if (!cutter_.joinable()) {
        // One piece at a time, made when it is needed.
        cut(pieces_[0]);
        convert(pieces_[0]);
        return pieces_[0];
    }
    std::unique_lock lock(mutex_);
    // Must not be reached after the last piece, as no further one would come; nextPiece() returns
    // before that.
    changed_.wait(lock, [&] { return convertedCount_ > doneCount_; });
    return pieces_[doneCount_ % kPieces];
}

// Gives the reader's piece back to the cutter, which may overwrite it at once, so views into its
// values end here.
void Tokenizer::release() {
    if (!cutter_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        ++doneCount_;
    }
    changed_.notify_all();
}

// Runs on the thread that takes the pairs, so a callback returning false cancels by an exception
// thrown straight to the reader.
void Tokenizer::report() {
    if (piece_) reported_ = piece_->doneBytes;
    reportedAt_ = std::chrono::steady_clock::now();
    const Progress& progress = options_.progress ? options_.progress : detail::threadProgress();
    if (progress && !progress(reported_, source_.total())) throw Cancelled("reading was cancelled");
}

bool Tokenizer::nextPiece() {
    for (;;) {
        if (piece_) {
            // Tested before `last`, because a faulty piece has both set. The piece is not
            // released, so another call throws the same fault again.
            if (piece_->fault) std::rethrow_exception(piece_->fault);
            // The end is also lasting: the piece is kept and further calls return false again,
            // with codeLine_ just past the final pair.
            if (piece_->last) {
                pair_ = &none_;
                codeLine_ = piece_->firstLine + 2 * static_cast<std::int64_t>(count_);
                number_ = &noNumber_;
                return false;
            }
            release();
        }
        piece_ = &take();
        index_ = 0;
        count_ = piece_->count;
        codeLine_ = piece_->firstLine;
        if (piece_->doneBytes - reported_ >= kProgressStep)
            report();
        else
            tellProgress();
        // A piece without pairs, such as one filled by part of a long line, sends the loop on to
        // the next piece or to its fault.
        if (count_ > 0) {
            pair_ = piece_->pairs.get();
            number_ = piece_->numbers.get();
            return true;
        }
    }
}

double Tokenizer::slowReal() const {
    const std::string_view s = trimmed(value());
    double v = 0;
    const char* first = s.data();
    // from_chars does not accept a leading plus sign.
    if (!s.empty() && *first == '+') ++first;
    const auto r = std::from_chars(first, s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        fault("expected a number for group code " + std::to_string(code()) + ", found \"" +
              std::string(value().substr(0, 40)) + "\"");
    // "nan" and "inf" read as numbers; a point (or elevation, or extrusion) cannot hold them.
    const int c = code();
    const bool coordinate =
        (c >= 10 && c <= 38) || (c >= 110 && c <= 139) || (c >= 210 && c <= 239);
    // Codes outside these ranges keep such values: "inf" passes for code 40 but is a fault for
    // code 10.
    if (coordinate && !std::isfinite(v))
        fault("group code " + std::to_string(c) + " holds \"" + std::string(value().substr(0, 40)) +
              "\", which is no finite coordinate");
    return v;
}

std::int32_t Tokenizer::integer() const {
    const std::string_view s = trimmed(value());
    std::int64_t v = 0;
    const char* first = s.data();
    if (!s.empty() && *first == '+') ++first;
    const auto r = std::from_chars(first, s.data() + s.size(), v);
    if (r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty() && v >= INT32_MIN &&
        v <= INT32_MAX)
        return static_cast<std::int32_t>(v);
    // Some writers put a real where an integer belongs ("1.0").
    const double d = real();
    // Cuts off the fraction, so "1.0" gives 1 and "2.7" gives 2. "3000000000" fits the 64-bit
    // parse but neither range check and ends in the fault below, as does NaN, which fails both
    // comparisons.
    if (d >= INT32_MIN && d <= INT32_MAX) return static_cast<std::int32_t>(d);
    fault("group code " + std::to_string(code()) + " holds " + std::string(s.substr(0, 40)) +
          ", too large for a whole number");
}

void Tokenizer::fault(std::string what) const {
    throw SyntaxError{line(), std::move(what)};
}

}  // namespace dxf
}  // namespace quillex::file
