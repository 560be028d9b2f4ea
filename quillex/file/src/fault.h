#pragma once

// The internal failure of a read, before it is turned into a FileError naming the file, and
// what the readers built for each instruction set offer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
