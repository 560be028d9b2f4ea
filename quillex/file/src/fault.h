#pragma once

// The internal failure of a read, before it is turned into a FileError naming the file, and
// what the readers built for each instruction set offer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pieces.h"
#include "quillex/file/qxd.h"

namespace quillex::file::detail {

inline constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);

struct Fault {
    std::size_t offset = kNoOffset;
    std::string what;
    // The JSON itself may be at fault: look for the first grammar fault and report that.
    bool grammar = false;
};

// Runs of top-level graphics read on a helper thread, kept until they are added to the drawing
// in the document's order. What one holds is the reader's own.
class RecordedRun {
  public:
    virtual ~RecordedRun() = default;
};

// What the reader of one instruction set exports: it is handed the pieces of one document
// in order and adds what they hold to the drawing.
class PieceReader {
  public:
    virtual ~PieceReader() = default;
    // The pieces of the "format" and "version" members, nullptr for a missing one; before any
    // other piece.
    virtual void header(const Piece* format, const Piece* version) = 0;
    // Any other member, `{ "key": value }`.
    virtual void member(const Piece& piece) = 0;
    // The top-level graphics array begins at `offset`; then its elements come in runs.
    virtual void beginGraphics(std::uint64_t offset) = 0;
    virtual void graphics(const Piece& piece) = 0;

    // Reading runs of top-level graphics on other threads, then adding them here in order, gives
    // the drawing (and the first fault, with its place) that graphics() piece by piece gives.
    //
    // Whether a run `bytes` long may be read apart after `before` bytes of runs read apart: no
    // limit on the graphics or vertices of a file can be met within them.
    virtual bool mayRecord(std::uint64_t before, std::uint64_t bytes) const = 0;
    // A reader for one helper thread, reading as this one would at this point of the document;
    // it never touches the drawing. Made before any run is recorded.
    virtual std::unique_ptr<PieceReader> recorder() const = 0;
    // On a recorder: reads a run of elements into `run` (made on first use, then reused). What
    // the piece holds never throws here: a fault is kept in the run after the steps before it.
    virtual void record(const Piece& piece, std::unique_ptr<RecordedRun>& run) = 0;
    // Adds a run a recorder read to the drawing, then throws its fault if it has one.
    virtual void replay(RecordedRun& run) = 0;
    // The room in the drawing that the graphics the document announces will fill, for another
    // thread to fault in meanwhile.
    virtual std::vector<std::span<const std::byte>> roomAhead() const = 0;
    // After the last piece: what needs the whole document (references to blocks) is settled.
    virtual void end() {}
};

// A reader for a document of `size` bytes whose first token is at `firstToken`.
using MakeReader = std::unique_ptr<PieceReader> (*)(engine::Drawing& drawing,
                                                    const ReadOptions& options,
                                                    const Progress& progress, std::uint64_t size,
                                                    std::uint64_t firstToken);
// qxd_reader.cpp, compiled for any processor and (on x86-64) for those with AVX2.
namespace generic {
std::unique_ptr<PieceReader> makeReader(engine::Drawing& drawing, const ReadOptions& options,
                                        const Progress& progress, std::uint64_t size,
                                        std::uint64_t firstToken);
}
namespace haswell {
std::unique_ptr<PieceReader> makeReader(engine::Drawing& drawing, const ReadOptions& options,
                                        const Progress& progress, std::uint64_t size,
                                        std::uint64_t firstToken);
}

}  // namespace quillex::file::detail
