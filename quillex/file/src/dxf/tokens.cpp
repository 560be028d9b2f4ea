#include "tokens.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace quillex::file {
namespace detail {
Progress& threadProgress();
}

namespace dxf {

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;
constexpr std::int64_t kProgressStep = std::int64_t{4} << 20;

inline std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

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
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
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
        const ssize_t n = ::read(fd_, into, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throw FileError("cannot read \"" + path_ + "\": " + std::strerror(errno));
    }
}

Tokenizer::Tokenizer(ByteSource& source, const ReadOptions& options)
    : source_(source), options_(options), buffer_(new char[kPiece]), capacity_(kPiece) {}

bool Tokenizer::fill() {
    if (eof_) return false;
    if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        consumed_ += static_cast<std::int64_t>(begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == capacity_) {
        // One line fills the whole buffer: grow it, up to the longest value allowed.
        const auto most = static_cast<std::size_t>(options_.limits.maxStringBytes) + 64;
        if (capacity_ >= most) fault("a line is longer than " + std::to_string(most) + " bytes");
        const std::size_t grown = std::min(capacity_ * 2, most);
        std::unique_ptr<char[]> bigger(new char[grown]);
        std::memcpy(bigger.get(), buffer_.get(), end_);
        buffer_ = std::move(bigger);
        capacity_ = grown;
    }
    const std::size_t n = source_.read(buffer_.get() + end_, capacity_ - end_);
    if (n == 0) {
        eof_ = true;
        return false;
    }
    end_ += n;
    if (consumed_ - reported_ >= kProgressStep) {
        reported_ = consumed_;
        const Progress& progress = options_.progress ? options_.progress : detail::threadProgress();
        if (progress && !progress(consumed_, source_.total()))
            throw Cancelled("reading was cancelled");
    }
    return true;
}

namespace {
// DXF lines are short: looking at eight bytes at a time finds their end sooner than a call to
// memchr, with one predictable step for most lines.
inline const char* newline(const char* p, const char* end) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    for (int step = 0; step < 4 && end - p >= 8; ++step, p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        const std::uint64_t x = word ^ (kOnes * '\n');
        // The lowest byte of x that is zero sets its high bit here (higher ones may be wrong).
        const std::uint64_t zero = (x - kOnes) & ~x & kHighs;
        if (zero) return p + (std::countr_zero(zero) >> 3);
    }
    return p == end ? nullptr : static_cast<const char*>(std::memchr(p, '\n', end - p));
}
}  // namespace

bool Tokenizer::nextLine(std::string_view& line) {
    for (;;) {
        const char* start = buffer_.get() + begin_;
        if (const char* nl = newline(start, buffer_.get() + end_)) {
            const char* stop = nl;
            begin_ = static_cast<std::size_t>(stop - buffer_.get()) + 1;
            if (stop > start && stop[-1] == '\r') --stop;
            line = std::string_view(start, static_cast<std::size_t>(stop - start));
            ++line_;
            return true;
        }
        if (!fill()) break;
    }
    if (begin_ == end_) return false;
    // The last line has no line end.
    const char* start = buffer_.get() + begin_;
    std::size_t size = end_ - begin_;
    begin_ = end_;
    if (start[size - 1] == '\r') --size;
    line = std::string_view(start, size);
    ++line_;
    return true;
}

bool Tokenizer::next() {
    std::string_view codeLine;
    codeLine_ = line_;
    if (!nextLine(codeLine)) return false;
    const char* c = codeLine.data();
    const char* end = c + codeLine.size();
    while (c < end && (*c == ' ' || *c == '\t')) ++c;
    const bool negative = c < end && *c == '-';
    c += negative;
    int code = 0, digits = 0;
    for (; c < end && static_cast<unsigned>(*c - '0') < 10 && digits < 6; ++c, ++digits)
        code = code * 10 + (*c - '0');
    while (c < end && (*c == ' ' || *c == '\t')) ++c;
    if (negative) code = -code;
    if (digits == 0 || c != end) [[unlikely]]
        fault("expected a group code (a whole number), found \"" +
              std::string(codeLine.substr(0, 40)) + "\"");
    if (code < -5 || code > 1071) fault("group code " + std::to_string(code) + " is out of range");
    // A full line of the code keeps value_ valid: the value's line is read after it.
    if (!nextLine(value_)) {
        fault("the file ends after group code " + std::to_string(code) +
              " without its value: it may have been cut short");
    }
    code_ = code;
    return true;
}

double Tokenizer::slowReal() const {
    const std::string_view s = trimmed(value_);
    double v = 0;
    const char* first = s.data();
    if (!s.empty() && *first == '+') ++first;
    const auto r = std::from_chars(first, s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        fault("expected a number for group code " + std::to_string(code_) + ", found \"" +
              std::string(value_.substr(0, 40)) + "\"");
    return v;
}

std::int32_t Tokenizer::integer() const {
    const std::string_view s = trimmed(value_);
    std::int64_t v = 0;
    const char* first = s.data();
    if (!s.empty() && *first == '+') ++first;
    const auto r = std::from_chars(first, s.data() + s.size(), v);
    if (r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty() && v >= INT32_MIN &&
        v <= INT32_MAX)
        return static_cast<std::int32_t>(v);
    // Some writers put a real where an integer belongs ("1.0").
    const double d = real();
    if (d >= INT32_MIN && d <= INT32_MAX) return static_cast<std::int32_t>(d);
    fault("group code " + std::to_string(code_) + " holds " + std::string(s.substr(0, 40)) +
          ", too large for a whole number");
}

std::string_view Tokenizer::head(std::size_t size) {
    while (end_ - begin_ < size && fill()) {
    }
    return std::string_view(buffer_.get() + begin_, std::min(size, end_ - begin_));
}

void Tokenizer::skip(std::size_t size) {
    begin_ += std::min(size, end_ - begin_);
}

void Tokenizer::fault(std::string what) const {
    throw SyntaxError{line(), std::move(what)};
}

}  // namespace dxf
}  // namespace quillex::file
