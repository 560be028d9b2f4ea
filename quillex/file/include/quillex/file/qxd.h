#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillex::engine {
class Drawing;
}  // namespace quillex::engine

namespace quillex::file {

// The newest major format version this build reads and writes (as "<major>.0"). A file with a
// greater major version is refused; a greater minor version is read, ignoring fields this build
// does not know. Version 2.0 adds the drawing's tables and the graphics' styles; a drawing that
// holds nothing beyond version 1.0 is written as 1.0, which programs reading only 1.x read whole.
// Version 3.0 adds block references; a drawing without them is written as before.
inline constexpr int kFormatMajor = 3;

// A drawing that could not be read or written. The description names the file and, for a
// file that is not a valid drawing, the line and column and what was expected there.
class FileError : public std::runtime_error {
  public:
    FileError(std::string description, int line = 0, int column = 0)
        : std::runtime_error(std::move(description)), line_(line), column_(column) {}
    int line() const noexcept { return line_; }
    int column() const noexcept { return column_; }

  private:
    int line_;
    int column_;
};

// Reading was stopped by the progress callback.
class Cancelled : public FileError {
  public:
    explicit Cancelled(std::string description) : FileError(std::move(description)) {}
};

// Bounds on what a file may hold, so that no input makes the reader exhaust memory or stack.
struct Limits {
    int maxNesting = 64;                            // levels of child graphics
    std::int64_t maxGraphics = 200'000'000;         // in the whole file
    std::int64_t maxVertices = 500'000'000;         // in the whole file
    std::int64_t maxPropertiesPerGraphic = 10'000;  // and per drawing
    std::int64_t maxStringBytes = 16 * 1024 * 1024;
    std::int64_t maxFileBytes = std::int64_t{8} * 1024 * 1024 * 1024;
};

// Called now and then while reading with the bytes done and the total; returning false
// cancels (the read throws Cancelled).
using Progress = std::function<bool(std::int64_t done, std::int64_t total)>;

struct ReadOptions {
    Limits limits;
    Progress progress;
    // About how many bytes are read and parsed at a time; a longer member of the drawing or a
    // longer top-level graphic is taken whole.
    std::size_t pieceBytes = std::size_t{256} << 10;
    // Threads reading the graphics: 0 takes as many as the file's size is worth, up to the cap
    // the engine's passes share; 1 reads on the calling thread alone.
    std::size_t threads = 0;
    // The drawing is to be shown: its picking is prepared once it is read (a large one's on a
    // worker thread). Off where nobody picks, as in converting or rendering from the command line.
    bool preparePicking = true;
};

// Reads a drawing from bytes into `drawing`, which should be empty. `name` names the source in
// error descriptions (usually the file path). Throws FileError; on failure `drawing` may hold
// part of the file and should be discarded.
void readDrawing(std::string_view bytes, std::string_view name, engine::Drawing& drawing,
                 const ReadOptions& options = {});
// Reads a drawing from a file. Throws FileError naming the file.
void readDrawingFile(const std::string& path, engine::Drawing& drawing,
                     const ReadOptions& options = {});

// Receives a document's text in order, a piece of about a megabyte at a time.
using TextSink = std::function<void(std::string_view piece)>;

// The document text of a drawing.
std::string writeDrawing(const engine::Drawing& drawing);
// The same text handed over in pieces as it is written, never held whole.
void writeDrawing(const engine::Drawing& drawing, const TextSink& sink);
// Writes a drawing to a file atomically: a failed write leaves an existing file as it was.
// Throws FileError naming the file.
void writeDrawingFile(const engine::Drawing& drawing, const std::string& path);

// A progress callback for the reads of this thread that are not given one (the host program
// sets it around Drawings.Open to show progress and offer cancelling). Returns the previous one.
Progress setThreadProgress(Progress progress);
// Tells this thread's progress callback how far a long step of an open after the read has come
// (regenerating its graphics), so that the host goes on answering; false when the callback asks
// to stop.
bool tellThreadProgress(std::int64_t done, std::int64_t total);

}  // namespace quillex::file
