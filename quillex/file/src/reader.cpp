#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include <simdjson.h>

#include "diagnose.h"
#include "fault.h"
#include "helpers.h"
#include "pieces.h"
#include "quillex/engine/drawing.h"
#include "quillex/engine/parts.h"
#include "quillex/file/qxd.h"
#include "source.h"

namespace quillex::file {

namespace detail {
Progress& threadProgress();
}

namespace {

using detail::Fault;
using detail::Piece;
using detail::PieceSink;

std::string inQuotes(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

detail::MakeReader chooseReader() {
#if defined(__x86_64__) && defined(QXD_HAVE_HASWELL)
    // Every processor with AVX2 and BMI2 also has LZCNT, which not every compiler can ask for.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
        __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("pclmul") &&
        __builtin_cpu_supports("popcnt"))
        return detail::haswell::makeReader;
#endif
    return detail::generic::makeReader;
}

FileError describe(const detail::Source& source, std::string_view name, Fault fault, int maxDepth) {
    if (fault.grammar) {
        if (auto syntax = detail::findSyntaxError(source, maxDepth)) {
            fault.offset = syntax->offset;
            fault.what = syntax->what;
        }
    }
    std::string text = "cannot read " + inQuotes(name) + ": ";
    if (fault.offset == detail::kNoOffset) return FileError(text + fault.what);
    const auto lc = detail::lineColumn(source, fault.offset);
    return FileError(text + "line " + std::to_string(lc.line) + ", column " +
                         std::to_string(lc.column) + ": " + fault.what,
                     lc.line, lc.column);
}

// A piece copied out of the splitter's window, to be read after the window has moved on.
struct KeptPiece {
    std::string bytes;
    Piece piece{};

    explicit KeptPiece(const Piece& p) : bytes(p.data, p.size + simdjson::SIMDJSON_PADDING) {
        piece = {bytes.data(), p.size, bytes.size(), p.offset};
    }
};

// The "format" and "version" members, the first of each.
struct Header {
    std::optional<KeptPiece> format, version;

    bool complete() const { return format && version; }
    // Which of the two a member name is, if either.
    std::optional<KeptPiece>* slot(std::string_view rawKey) {
        if (rawKey == "format") return &format;
        if (rawKey == "version") return &version;
        return nullptr;
    }
};

// Looks through the whole document for the header only, when it does not come first.
class HeaderSearch final : public PieceSink {
  public:
    struct Found {};
    explicit HeaderSearch(Header& header) : header_(header) {}
    Take next(std::string_view rawKey) override {
        slot_ = header_.slot(rawKey);
        return slot_ && !*slot_ ? Take::Whole : Take::Skip;
    }
    void member(const Piece& piece) override {
        slot_->emplace(piece);
        if (header_.complete()) throw Found{};
    }
    void beginElements(std::uint64_t) override {}
    void elements(const Piece&) override {}

  private:
    Header& header_;
    std::optional<KeptPiece>* slot_ = nullptr;
};

// Hands the pieces of a document to the reader, the header first wherever it stands.
class Feed final : public PieceSink {
  public:
    Feed(detail::PieceReader& reader, detail::HelperReaders* helpers, const detail::Source& source,
         int maxDepth, std::size_t pieceBytes)
        : reader_(reader),
          helpers_(helpers),
          source_(source),
          maxDepth_(maxDepth),
          pieceBytes_(pieceBytes) {}

    Take next(std::string_view rawKey) override {
        drain();
        slot_ = nullptr;
        if (!checked_) {
            if (auto* slot = header_.slot(rawKey); slot && !*slot) {
                slot_ = slot;
                return Take::Whole;
            }
            // Something else comes before the header is complete: it decides whether the rest
            // can be read at all, so look for it first.
            if (!header_.slot(rawKey)) {
                HeaderSearch search(header_);
                try {
                    detail::Splitter(source_, maxDepth_, pieceBytes_).run(search);
                } catch (const HeaderSearch::Found&) {
                }
                checkHeader();
            }
        }
        return rawKey == "graphics" ? Take::Elements : Take::Whole;
    }
    void member(const Piece& piece) override {
        if (slot_) {
            slot_->emplace(piece);
            if (header_.complete()) checkHeader();
            return;
        }
        reader_.member(piece);
    }
    void beginElements(std::uint64_t offset) override { reader_.beginGraphics(offset); }
    void elements(const Piece& piece) override {
        if (helpers_)
            helpers_->elements(piece);
        else
            reader_.graphics(piece);
    }

    // A document with nothing but a header, or less.
    void finish() {
        drain();
        if (!checked_) checkHeader();
    }

    // Adds the graphics read on helpers so far.
    void drain() {
        if (helpers_) helpers_->drain();
    }

  private:
    void checkHeader() {
        reader_.header(header_.format ? &header_.format->piece : nullptr,
                       header_.version ? &header_.version->piece : nullptr);
        checked_ = true;
    }

    detail::PieceReader& reader_;
    detail::HelperReaders* helpers_;
    const detail::Source& source_;
    int maxDepth_;
    std::size_t pieceBytes_;
    Header header_;
    std::optional<KeptPiece>* slot_ = nullptr;
    bool checked_ = false;
};

// A file this long is worth another thread reading its graphics.
constexpr std::uint64_t kBytesPerThread = std::uint64_t{4} << 20;

std::size_t threadsFor(const ReadOptions& options, std::uint64_t size) {
    if (options.threads != 0) return options.threads;
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(engine::threadCap(), size / kBytesPerThread + 1));
}

void read(const detail::Source& source, std::string_view name, engine::Drawing& drawing,
          const ReadOptions& options) {
    const int maxDepth = options.limits.maxNesting * 3 + 16;
    if (static_cast<std::int64_t>(source.size()) > options.limits.maxFileBytes)
        throw FileError("cannot read " + inQuotes(name) + ": the file is larger than " +
                        std::to_string(options.limits.maxFileBytes) + " bytes");
    const Progress& progress = options.progress ? options.progress : detail::threadProgress();
    static const detail::MakeReader makeReader = chooseReader();
    try {
        detail::Splitter splitter(source, maxDepth, options.pieceBytes);
        const std::unique_ptr<detail::PieceReader> reader =
            makeReader(drawing, options, progress, source.size(), splitter.firstToken());
        const std::size_t threads = threadsFor(options, source.size());
        std::optional<detail::HelperReaders> helpers;
        if (threads > 1) helpers.emplace(*reader, threads - 1);
        Feed feed(*reader, helpers ? &*helpers : nullptr, source, maxDepth, options.pieceBytes);
        try {
            splitter.run(feed);
        } catch (...) {
            // The runs before the place the splitter stopped at come first.
            feed.drain();
            throw;
        }
        feed.finish();
        reader->end();
    } catch (const Cancelled&) {
        throw;
    } catch (Fault& fault) {
        throw describe(source, name, std::move(fault), maxDepth);
    } catch (const std::bad_alloc&) {
        throw FileError("cannot read " + inQuotes(name) + ": not enough memory");
    } catch (const std::system_error& e) {
        throw FileError("cannot read " + inQuotes(name) + ": " + std::strerror(e.code().value()));
    }
}

}  // namespace

void readDrawing(std::string_view bytes, std::string_view name, engine::Drawing& drawing,
                 const ReadOptions& options) {
    read(detail::Source(bytes), name, drawing, options);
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
    // Read in pieces: what is held at any time is bounded by the longest piece, not by the
    // size the file claims.
    read(detail::Source(fd, static_cast<std::uint64_t>(st.st_size)), path, drawing, options);
    drawing.setPath(path);
    drawing.setTitle(std::filesystem::path(path).filename().string());
    // A drawing just opened is about to be shown and picked in.
    if (options.preparePicking) drawing.preparePicking();
}

}  // namespace quillex::file
