// The .qxd reader on any bytes: it must fail only with FileError, and a drawing it accepts
// must write out and read back to the same text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "roundtrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quillex::file::ReadOptions options = fuzz::smallLimits();
    // Pieces of a few bytes, so that the document is split everywhere it can be.
    options.pieceBytes = size % 61 + 1;
    return fuzz::checkRoundTrip(
        std::string_view(reinterpret_cast<const char*>(data), size),
        [&](std::string_view text, quillex::engine::Drawing& d) {
            quillex::file::readDrawing(text, "fuzz.qxd", d, options);
        },
        [](const quillex::engine::Drawing& d) { return quillex::file::writeDrawing(d); });
}
