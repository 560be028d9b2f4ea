#pragma once

// Splitting a drawing's document into pieces that are parsed one at a time, so that what a
// parser holds never covers the whole file: each member of the top-level object is one piece,
// and a member whose value is a long array (the graphics) comes in runs of whole elements.
//
// Each piece is handed over in place, in a window of the document: the separator before it and
// the one after it are overwritten to make it a document of its own ("{" and "}" around a
// member, "[" and "]" around a run of elements), so its offsets are the document's. The
// splitter checks only what it needs to find the pieces (strings, nesting, separators); the
// pieces' parser checks the rest. It throws Fault (marked as a grammar fault) where the
// document cannot be split, for the grammar check to describe.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "source.h"

namespace quillex::file::detail {

struct Piece {
    char* data;
    std::size_t size;
    std::size_t capacity;  // readable bytes from data on, at least size + the parser's padding
    std::uint64_t offset;  // of data[0] in the document
};

class PieceSink {
  public:
    enum class Take {
        Whole,     // the member as one piece, to member()
        Elements,  // an array value in runs of elements, to elements(); any other value whole
        Skip,      // not at all
    };
    // The member named `rawKey` (as written, escapes and all) is next.
    virtual Take next(std::string_view rawKey) = 0;
    // `{ "key": value }`
    virtual void member(const Piece& piece) = 0;
    // The array of a member taken as Elements begins at `offset`.
    virtual void beginElements(std::uint64_t offset) = 0;
    // `[ element, element, ... ]`
    virtual void elements(const Piece& piece) = 0;

  protected:
    ~PieceSink() = default;
};

class Splitter {
  public:
    // Pieces are made `pieceBytes` long or so (one that is longer is read whole); nesting
    // beyond `maxDepth` levels is a fault.
    Splitter(const Source& source, int maxDepth, std::size_t pieceBytes = std::size_t{1} << 20);

    // The offset of the document's first token (0 for an empty one).
    std::uint64_t firstToken();
    // Hands every member of the top-level object to the sink, in order, then checks that
    // nothing but blanks follows it.
    void run(PieceSink& sink);

  private:
    // Where a scan for a separator stands: the nesting it has entered, whether it is in a
    // string, and whether it has met anything but blanks.
    struct Scan {
        int outerDepth;  // of the value scanned, in the document
        int depth = 0;
        bool inString = false;
        bool sawValue = false;
    };

    // Makes the byte at `at` readable; false at the end of the document.
    bool have(std::uint64_t at);
    char byte(std::uint64_t at) { return window_[static_cast<std::size_t>(at - start_)]; }
    char* pointer(std::uint64_t at) { return window_.data() + (at - start_); }
    std::uint64_t skipBlanks(std::uint64_t at);
    // The offset just past the closing quote of the string opening at `at`.
    std::uint64_t skipString(std::uint64_t at);
    // The offset of the first ',', '}' or ']' from `at` on that is neither in a string nor
    // nested; `follow` lets the window drop what has been scanned.
    std::uint64_t findSeparator(std::uint64_t at, Scan& scan, bool follow);
    // Moves a scan on by whole blocks of 64 bytes up to `limit`, as long as nothing in a block
    // needs a byte-wise look (an escape, a control character, a bracket that closes what the
    // scan started in, nesting too deep).
    std::uint64_t skipAhead(std::uint64_t at, Scan& scan, std::uint64_t limit);
    // Hands over the array opening at `at` in runs of elements; returns the offset past it.
    std::uint64_t splitArray(std::uint64_t at, PieceSink& sink);
    void hand(std::uint64_t first, std::uint64_t last, char open, char close, PieceSink& sink,
              bool asMember);
    [[noreturn]] void fault(std::uint64_t at);

    const Source& source_;
    int maxDepth_;
    std::size_t pieceBytes_;
    std::vector<char> window_;  // the document from start_ on, then the parser's padding
    std::uint64_t start_ = 0;   // offset of window_[0]
    std::size_t length_ = 0;    // bytes of the document in the window
    std::uint64_t keep_ = 0;    // the first offset still needed
    bool atEnd_ = false;
};

}  // namespace quillex::file::detail
