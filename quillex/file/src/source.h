#pragma once

// The bytes of a document, read in pieces from any offset: from memory or from an open file.
// A leading UTF-8 byte-order mark is left out, so that offsets count as an editor shows them.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillex::file::detail {

class Source {
  public:
    // The bytes of `memory`, or of the open file `fd` (which is not closed) up to `size`.
    explicit Source(std::string_view memory);
    Source(int fd, std::uint64_t size);

    std::uint64_t size() const noexcept { return size_ - skip_; }
    // Copies up to `n` bytes from `offset` on; fewer only at the end (0 there). Throws
    // std::system_error when the file cannot be read.
    std::size_t read(std::uint64_t offset, char* into, std::size_t n) const;

  private:
    std::size_t readRaw(std::uint64_t offset, char* into, std::size_t n) const;

    std::string_view memory_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t skip_ = 0;  // the byte-order mark
};

}  // namespace quillex::file::detail
