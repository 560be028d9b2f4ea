// The DXF reader on any bytes: it must fail only with FileError, and a drawing it accepts must
// write out as DXF and read back to the same drawing.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quillex/file/dxf.h"
#include "roundtrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quillex::file::ReadOptions options = fuzz::smallLimits();
    return fuzz::checkRoundTrip(
        std::string_view(reinterpret_cast<const char*>(data), size),
        [&](std::string_view text, quillex::engine::Drawing& d) {
            quillex::file::readDxf(text, "fuzz.dxf", d, options);
        },
        [](const quillex::engine::Drawing& d) { return quillex::file::writeDxf(d); });
}
