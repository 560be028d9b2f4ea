#pragma once

// What the drawing-file fuzz targets share: limits small enough to keep each run fast while
// still reaching every limit check, and the round trip every accepted drawing must survive.

#include <cstdlib>
#include <string>
#include <string_view>

#include "quillex/engine/drawing.h"
#include "quillex/file/qxd.h"

namespace fuzz {

inline quillex::file::ReadOptions smallLimits() {
    quillex::file::ReadOptions options;
    options.limits.maxNesting = 16;
    options.limits.maxGraphics = 10000;
    options.limits.maxVertices = 100000;
    options.limits.maxStringBytes = 4096;
    return options;
}

// Reads `bytes` with `read(text, drawing)`; a FileError ends the run there. A drawing it
// accepts must write out with `write(drawing)`, read back, and write out again to the same
// text; anything else aborts.
template <class Read, class Write>
int checkRoundTrip(std::string_view bytes, Read read, Write write) {
    std::string first;
    try {
        quillex::engine::Drawing d;
        read(bytes, d);
        first = write(d);
    } catch (const quillex::file::FileError&) {
        return 0;
    }
    try {
        quillex::engine::Drawing again;
        read(first, again);
        if (write(again) != first) std::abort();
    } catch (const quillex::file::FileError&) {
        std::abort();  // the writer produced a file the reader refuses
    }
    return 0;
}

}  // namespace fuzz
