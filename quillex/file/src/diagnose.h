#pragma once

// Where a document went wrong, for error descriptions that point at the line and column.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "source.h"

namespace quillex::file::detail {

struct LineColumn {
    int line = 1;
    int column = 1;  // in characters, counting from 1
};

// The line and column of a byte offset.
LineColumn lineColumn(const Source& source, std::uint64_t offset);

struct SyntaxError {
    std::size_t offset = 0;
    std::string what;  // "expected ':' after an object member name"
};

// Checks the document against the JSON grammar (strings in UTF-8, nesting at most `maxDepth`)
// and gives the first fault, if any. Iterative, and reads the document in pieces: no input can
// exhaust the stack, and memory grows only with the longest string.
std::optional<SyntaxError> findSyntaxError(const Source& source, int maxDepth);

}  // namespace quillex::file::detail
