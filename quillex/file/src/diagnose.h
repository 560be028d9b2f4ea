#pragma once

// Where a document went wrong, for error descriptions that point at the line and column.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillex::file::detail {

struct LineColumn {
    int line = 1;
    int column = 1;  // in characters, counting from 1
};

// The line and column of a byte offset.
LineColumn lineColumn(std::string_view bytes, std::size_t offset);

struct SyntaxError {
    std::size_t offset = 0;
    std::string what;  // "expected ':' after an object member name"
};

// Checks the bytes against the JSON grammar (strings in UTF-8, nesting at most `maxDepth`)
// and gives the first fault, if any. Iterative: no input can exhaust the stack.
std::optional<SyntaxError> findSyntaxError(std::string_view bytes, int maxDepth);

}  // namespace quillex::file::detail
