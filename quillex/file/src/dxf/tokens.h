#pragma once

// The group code / value pairs of an ASCII DXF file, read in bounded pieces: a file is never
// held whole, so a large drawing costs its model and one buffer, not its bytes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "quillex/file/qxd.h"

namespace quillex::file::dxf {

// Where the bytes come from: a file descriptor read piece by piece, or bytes already in memory.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Fills up to `size` bytes; returns how many (0 at the end). Throws FileError.
    virtual std::size_t read(char* into, std::size_t size) = 0;
    virtual std::int64_t total() const = 0;
};

class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::size_t read(char* into, std::size_t size) override;
    std::int64_t total() const override { return static_cast<std::int64_t>(bytes_.size()); }

  private:
    std::string_view bytes_;
};

class FileSource final : public ByteSource {
  public:
    // Throws FileError naming the file when it cannot be opened.
    explicit FileSource(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    std::size_t read(char* into, std::size_t size) override;
    std::int64_t total() const override { return size_; }

  private:
    std::string path_;
    int fd_ = -1;
    std::int64_t size_ = 0;
};

// A fault of the file's content at a line; the reader adds the file's name.
struct SyntaxError {
    std::int64_t line;
    std::string what;
};

class Tokenizer {
  public:
    Tokenizer(ByteSource& source, const ReadOptions& options);

    // Reads the next pair; false at the end of the input (only between pairs: a code line
    // without its value is a fault). Throws SyntaxError.
    bool next();
    int code() const noexcept { return code_; }
    // The value line without its line end; valid until the next call.
    std::string_view value() const noexcept { return value_; }
    // The line of the group code of the current pair (counting from 1).
    std::int64_t line() const noexcept { return codeLine_; }

    // The value as a number; a SyntaxError naming the line when it is none.
    double real() const {
        double v;
        return plainDecimal(value_, v) ? v : slowReal();
    }
    std::int32_t integer() const;

    [[noreturn]] void fault(std::string what) const;

    // Before the first pair: the file's first bytes (fewer when it is shorter).
    std::string_view head(std::size_t size);
    // Before the first pair: steps over bytes that are not part of the pairs (a byte order mark).
    void skip(std::size_t size);

  private:
    // The plain decimals DXF files are made of ("-12.375"), exactly: up to 15 digits are an
    // exact integer and a power of ten up to 10^15 an exact double, so one division rounds
    // correctly. False for anything else (spaces, exponents, long mantissas).
    static bool plainDecimal(std::string_view s, double& out) {
        const char* p = s.data();
        const char* end = p + s.size();
        const bool negative = p < end && *p == '-';
        p += negative;
        const char* first = p;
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
        if (p != end || digits == 0 || digits > 15) return false;
        static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double v = static_cast<double>(mantissa) / kTens[decimals];
        out = negative ? -v : v;
        return true;
    }
    double slowReal() const;
    bool fill();
    // The next line without its end, or false at the end of the input.
    bool nextLine(std::string_view& line);

    ByteSource& source_;
    const ReadOptions& options_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t begin_ = 0, end_ = 0;
    bool eof_ = false;
    std::int64_t consumed_ = 0;  // bytes before buffer_[0]
    std::int64_t reported_ = 0;
    std::int64_t line_ = 1;  // of the next line to read
    std::int64_t codeLine_ = 1;
    int code_ = 0;
    std::string_view value_;
};

}  // namespace quillex::file::dxf
