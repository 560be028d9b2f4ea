// The .qxd reader on any bytes: it must fail only with FileError, and a drawing it accepts
// must write out and read back to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "quillex/engine/drawing.h"
#include "quillex/file/qxd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    quillex::file::ReadOptions options;
    // Small limits keep each run fast while still reaching every limit check.
    options.limits.maxNesting = 16;
    options.limits.maxGraphics = 10000;
    options.limits.maxVertices = 100000;
    options.limits.maxStringBytes = 4096;
    // Pieces of a few bytes, so that the document is split everywhere it can be.
    options.pieceBytes = size % 61 + 1;
    std::string first;
    try {
        quillex::engine::Drawing d;
        quillex::file::readDrawing(bytes, "fuzz.qxd", d, options);
        first = quillex::file::writeDrawing(d);
    } catch (const quillex::file::FileError&) {
        return 0;
    }
    try {
        quillex::engine::Drawing again;
        quillex::file::readDrawing(first, "again.qxd", again, options);
        if (quillex::file::writeDrawing(again) != first) std::abort();
    } catch (const quillex::file::FileError&) {
        std::abort();  // the writer produced a file the reader refuses
    }
    return 0;
}
