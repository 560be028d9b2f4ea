/*
 * Serves reads at any offset from memory or a file descriptor, clipped to the size given at
 * construction. The constructors look for the byte-order mark once, and read() shifts each offset
 * past it.
 */
#include "source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace quillex::file::detail {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}

Source::Source(std::string_view memory) : memory_(memory), size_(memory.size()) {
    if (memory.starts_with(kByteOrderMark)) skip_ = kByteOrderMark.size();
}

Source::Source(int fd, std::uint64_t size) : fd_(fd), size_(size) {
    char head[3] = {};
    // A file shorter than three bytes gives a short read here, so skip_ stays 0.
    if (readRaw(0, head, sizeof head) == sizeof head &&
        std::string_view(head, sizeof head) == kByteOrderMark)
        skip_ = kByteOrderMark.size();
}

std::size_t Source::read(std::uint64_t offset, char* into, std::size_t n) const {
    return readRaw(offset + skip_, into, n);
}

std::size_t Source::readRaw(std::uint64_t offset, char* into, std::size_t n) const {
    if (offset >= size_) return 0;
    // The subtraction cannot wrap, as offset is below size_: with size_ 100 and offset 90, a
    // request for 64 becomes 10.
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
    if (fd_ < 0) {
        std::memcpy(into, memory_.data() + offset, n);
        return n;
    }
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd_, into + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category());
        }
        if (got == 0) break;  // the file shrank while being read
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace quillex::file::detail
