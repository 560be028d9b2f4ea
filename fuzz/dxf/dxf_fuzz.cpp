// The DXF reader on any bytes: it must fail only with FileError, and a drawing it accepts must
// write out as DXF and read back to the same drawing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "quillex/engine/drawing.h"
#include "quillex/file/dxf.h"
#include "quillex/file/qxd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    quillex::file::ReadOptions options;
    // Small limits keep each run fast while still reaching every limit check.
    options.limits.maxNesting = 16;
    options.limits.maxGraphics = 10000;
    options.limits.maxVertices = 100000;
    options.limits.maxStringBytes = 4096;
    std::string dxf;
    try {
        quillex::engine::Drawing d;
        quillex::file::readDxf(bytes, "fuzz.dxf", d, options);
        dxf = quillex::file::writeDxf(d);
    } catch (const quillex::file::FileError&) {
        return 0;
    }
    try {
        quillex::engine::Drawing again;
        quillex::file::readDxf(dxf, "again.dxf", again, options);
        if (quillex::file::writeDxf(again) != dxf) std::abort();
    } catch (const quillex::file::FileError&) {
        std::abort();  // the writer produced a file the reader refuses
    }
    return 0;
}
