#pragma once

// The internal failure of a read, before it is turned into a FileError naming the file.

#include <cstddef>
#include <string>
#include <string_view>

#include "quillex/file/qxd.h"

namespace quillex::file::detail {

inline constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);

struct Fault {
    std::size_t offset = kNoOffset;
    std::string what;
    // The JSON itself may be at fault: look for the first grammar fault and report that.
    bool grammar = false;
};

// What the fast reader of one instruction set exports.
struct ParseResult {
    // Fields this version does not know were skipped without being checked.
    bool skippedUnknown = false;
};
using ParseFn = ParseResult (*)(const char* data, std::size_t size, std::size_t capacity,
                                engine::Drawing& drawing, const ReadOptions& options,
                                const Progress& progress);

ParseResult parseGeneric(const char* data, std::size_t size, std::size_t capacity,
                         engine::Drawing& drawing, const ReadOptions& options,
                         const Progress& progress);
ParseResult parseHaswell(const char* data, std::size_t size, std::size_t capacity,
                         engine::Drawing& drawing, const ReadOptions& options,
                         const Progress& progress);

}  // namespace quillex::file::detail
