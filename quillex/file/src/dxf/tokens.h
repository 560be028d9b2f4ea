#pragma once

// The group code / value pairs of an ASCII DXF file, read in bounded pieces: a file is never
// held whole, so a large drawing costs its model and a few pieces, not its bytes. The pieces
// of a large file are cut into pairs on one thread and their reals converted on another, while
// the reader takes the pairs before them.

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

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
    explicit MemorySource(std::string_view bytes)
        : bytes_(bytes), total_(static_cast<std::int64_t>(bytes.size())) {}
    std::size_t read(char* into, std::size_t size) override;
    std::int64_t total() const override { return total_; }

  private:
    std::string_view bytes_;  // what is still to be read
    std::int64_t total_;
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

// The bytes of another source, with the line ends of a file whose lines end in a carriage
// return alone (as old Macintosh programs wrote them) read as line feeds. Which kind of file it
// is, the first bytes say: a carriage return and no line feed among them.
class CrLineEnds final : public ByteSource {
  public:
    explicit CrLineEnds(ByteSource& inner);
    std::size_t read(char* into, std::size_t size) override;
    std::int64_t total() const override { return inner_.total(); }

  private:
    ByteSource& inner_;
    std::string head_;  // the first bytes, read to decide
    std::size_t headDone_ = 0;
    bool crOnly_ = false;
};

// A fault of the file's content at a line; the reader adds the file's name.
struct SyntaxError {
    std::int64_t line;
    std::string what;
};

class Tokenizer {
  public:
    // A binary DXF file, or a fault of the pairs, is a SyntaxError once the pairs before it
    // have been taken.
    Tokenizer(ByteSource& source, const ReadOptions& options);
    ~Tokenizer();
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    // Reads the next pair; false at the end of the input (only between pairs: a code line
    // without its value is a fault). Throws SyntaxError, FileError or Cancelled.
    bool next() {
        if (++index_ < count_) {
            ++pair_;
            ++number_;
            codeLine_ += 2;
            return true;
        }
        return nextPiece();
    }
    int code() const noexcept { return pair_->code; }
    // The value line without its line end; valid until the next call.
    std::string_view value() const noexcept {
        return {piece_->bytes.get() + pair_->begin, pair_->end - pair_->begin};
    }
    // The line of the group code of the current pair (counting from 1).
    std::int64_t line() const noexcept { return codeLine_; }

    // The value as a number; a SyntaxError naming the line when it is none.
    double real() const { return std::isnan(*number_) ? slowReal() : *number_; }
    std::int32_t integer() const;

    [[noreturn]] void fault(std::string what) const;

    // Tells the progress callback how far the reading has come once a while has passed since
    // it was last told, so that long work between two pairs (making the blocks) keeps the host
    // answering. Throws Cancelled when the callback asks to stop.
    void tellProgress() {
        if (std::chrono::steady_clock::now() - reportedAt_ >= kProgressEvery) report();
    }

  private:
    static constexpr std::chrono::milliseconds kProgressEvery{40};
    void report();

    // Small, since every pair passes from the cutting thread to the converting one and on to
    // the reader's.
    struct Pair {
        std::uint32_t begin, end;
        std::int16_t code;
    };
    // Bytes read at once and the pairs found in them; a pair cut by the piece's end is carried
    // into the next piece.
    struct Piece {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
        // Room for the most pairs the bytes can hold, of which `count` are found; and per
        // pair, the value of a code that holds a real, converted (NaN for other codes, and
        // values that take the slow road). Plain arrays: only what is written is touched.
        std::unique_ptr<Pair[]> pairs;
        std::unique_ptr<double[]> numbers;
        std::size_t room = 0, count = 0;
        std::int64_t firstLine = 1;
        std::int64_t doneBytes = 0;  // of the file, up to the end of the last pair
        bool last = false;
        std::exception_ptr fault;  // after the pairs
    };
    static constexpr std::size_t kPieces = 4;

    double slowReal() const;
    bool nextPiece();
    // Fills the next piece (on the cutting thread, or on the reader's for a small file).
    void cut(Piece& piece);
    void cutPairs(Piece& piece, std::size_t begin, std::size_t size, bool atEnd);
    // Converts the reals of a piece just cut.
    void convert(Piece& piece);
    void cutAll();
    void convertAll();
    const Piece& take();
    void release();

    ByteSource& source_;
    const ReadOptions& options_;
    Piece pieces_[kPieces];
    // The cutting side's own: what the last piece left over, its line, the bytes read.
    std::string carry_;
    std::int64_t carryLine_ = 1, carryDone_ = 0;
    bool started_ = false;
    // Pieces cut, converted and done with by the reader, counted from the start.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t cutCount_ = 0, convertedCount_ = 0, doneCount_ = 0;
    bool stop_ = false;
    std::thread cutter_, converter_;
    // The reader's side.
    Pair none_{};
    double noNumber_ = std::numeric_limits<double>::quiet_NaN();
    const Piece* piece_ = nullptr;
    const Pair* pair_ = &none_;
    const double* number_ = &noNumber_;
    std::size_t index_ = 0, count_ = 0;
    std::int64_t codeLine_ = 1;
    std::int64_t reported_ = 0;
    std::chrono::steady_clock::time_point reportedAt_ = std::chrono::steady_clock::now();
};

}  // namespace quillex::file::dxf
