#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <simdjson.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "diagnose.h"
#include "fault.h"
#include "quillex/engine/drawing.h"
#include "quillex/file/qxd.h"

namespace quillex::file {

namespace detail {
Progress& threadProgress();
}

namespace {

// A read buffer in its own mapping, with transparent huge pages asked for: a large drawing
// then costs a few dozen page faults instead of tens of thousands.
class Buffer {
  public:
    explicit Buffer(std::size_t size) : size_(roundUp(size)) {
        void* p =
            ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        data_ = static_cast<char*>(p);
#ifdef MADV_HUGEPAGE
        if (size_ >= kHuge) ::madvise(data_, size_, MADV_HUGEPAGE);
#endif
    }
    ~Buffer() {
        ::munmap(data_, size_);
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    char* data() const {
        return data_;
    }

  private:
    static constexpr std::size_t kHuge = std::size_t{2} << 20;
    static std::size_t roundUp(std::size_t n) {
        const std::size_t unit = n >= kHuge ? kHuge : 4096;
        return (n + unit - 1) / unit * unit;
    }
    char* data_ = nullptr;
    std::size_t size_;
};

std::string inQuotes(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

detail::ParseFn chooseParser() {
#if defined(__x86_64__) && defined(QXD_HAVE_HASWELL)
    // Every processor with AVX2 and BMI2 also has LZCNT, which not every compiler can ask for.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
        __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("pclmul") &&
        __builtin_cpu_supports("popcnt"))
        return detail::parseHaswell;
#endif
    return detail::parseGeneric;
}

FileError describe(std::string_view bytes, std::string_view name, detail::Fault fault,
                   int maxDepth) {
    if (fault.grammar) {
        if (auto syntax = detail::findSyntaxError(bytes, maxDepth)) {
            fault.offset = syntax->offset;
            fault.what = syntax->what;
        }
    }
    std::string text = "cannot read " + inQuotes(name) + ": ";
    if (fault.offset == detail::kNoOffset) return FileError(text + fault.what);
    const auto lc = detail::lineColumn(bytes, fault.offset);
    return FileError(text + "line " + std::to_string(lc.line) + ", column " +
                         std::to_string(lc.column) + ": " + fault.what,
                     lc.line, lc.column);
}

// Reads bytes that are followed by simdjson's padding.
void readPadded(const char* data, std::size_t size, std::size_t capacity, std::string_view name,
                engine::Drawing& drawing, const ReadOptions& options) {
    // Editors on some systems start UTF-8 text with a byte-order mark; JSON has no place for
    // it. One is skipped; lines and columns then count as the editor shows them.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (std::string_view(data, size).starts_with(kByteOrderMark)) {
        data += kByteOrderMark.size();
        size -= kByteOrderMark.size();
        capacity -= kByteOrderMark.size();
    }
    const std::string_view bytes(data, size);
    const int maxDepth = options.limits.maxNesting * 3 + 16;
    if (static_cast<std::int64_t>(size) > options.limits.maxFileBytes)
        throw FileError("cannot read " + inQuotes(name) + ": the file is larger than " +
                        std::to_string(options.limits.maxFileBytes) + " bytes");
    const Progress& progress = options.progress ? options.progress : detail::threadProgress();
    static const detail::ParseFn parse = chooseParser();
    try {
        const detail::ParseResult result = parse(data, size, capacity, drawing, options, progress);
        if (result.skippedUnknown) {
            // Skipped fields were only bracket-matched; the whole text must still be JSON.
            simdjson::dom::parser validator;
            simdjson::dom::element ignored;
            if (validator.allocate(size + 1, static_cast<std::size_t>(maxDepth) + 1) !=
                    simdjson::SUCCESS ||
                validator.parse(data, size, false).get(ignored) != simdjson::SUCCESS)
                throw detail::Fault{detail::kNoOffset, "expected valid JSON", true};
        }
    } catch (const Cancelled&) {
        throw;
    } catch (detail::Fault& fault) {
        throw describe(bytes, name, std::move(fault), maxDepth);
    } catch (const std::bad_alloc&) {
        throw FileError("cannot read " + inQuotes(name) + ": not enough memory");
    }
}

}  // namespace

void readDrawing(std::string_view bytes, std::string_view name, engine::Drawing& drawing,
                 const ReadOptions& options) {
    simdjson::padded_string padded(bytes.data(), bytes.size());
    readPadded(padded.data(), bytes.size(), bytes.size() + simdjson::SIMDJSON_PADDING, name,
               drawing, options);
}

void readDrawingFile(const std::string& path, engine::Drawing& drawing,
                     const ReadOptions& options) {
    auto failure = [&](int error) {
        return FileError("cannot read " + inQuotes(path) + ": " + std::strerror(error));
    };
    // Non-blocking, so that a FIFO or device cannot hold the reader up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw failure(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw failure(errno);
    if (S_ISDIR(st.st_mode)) throw failure(EISDIR);
    if (!S_ISREG(st.st_mode))
        throw FileError("cannot read " + inQuotes(path) + ": not a regular file");
    const auto size = static_cast<std::size_t>(st.st_size);
    if (st.st_size > options.limits.maxFileBytes)
        throw FileError("cannot read " + inQuotes(path) + ": the file is larger than " +
                        std::to_string(options.limits.maxFileBytes) + " bytes");
    std::unique_ptr<Buffer> buffer;
    try {
        buffer = std::make_unique<Buffer>(size + simdjson::SIMDJSON_PADDING);
    } catch (const std::bad_alloc&) {
        throw FileError("cannot read " + inQuotes(path) + ": not enough memory");
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer->data() + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw failure(errno);
        }
        if (n == 0) break;  // the file shrank while being read
        done += static_cast<std::size_t>(n);
    }
    std::memset(buffer->data() + done, 0, simdjson::SIMDJSON_PADDING);
    readPadded(buffer->data(), done, done + simdjson::SIMDJSON_PADDING, path, drawing, options);
    drawing.setPath(path);
    drawing.setTitle(std::filesystem::path(path).filename().string());
    // A drawing just opened is about to be shown and picked in.
    drawing.preparePicking();
}

}  // namespace quillex::file
