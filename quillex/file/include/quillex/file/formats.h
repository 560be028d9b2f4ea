#pragma once

// Reading and writing a drawing in the format its file name says: ".dxf" (any case) is DXF,
// every other name the host's own .qxd format.

#include <functional>
#include <string>
#include <string_view>

#include "quillex/file/qxd.h"

namespace quillex::engine {
class Drawing;
}  // namespace quillex::engine

namespace quillex::file {

enum class Format { Qxd, Dxf };
Format formatOf(std::string_view path);

// Told what a read left out (for DXF: the entities no graphic could hold).
using Warn = std::function<void(const std::string& warning)>;

// Reads the file into `drawing` in its format; throws FileError naming the file.
void readFile(const std::string& path, engine::Drawing& drawing, const ReadOptions& options = {},
              const Warn& warn = {});
// Writes the drawing in the format of `path`, atomically; throws FileError naming the file.
void writeFile(const engine::Drawing& drawing, const std::string& path);

// A warning callback for the reads of this thread that are not given one (the host program
// sets it around Drawings.Open). Returns the previous one.
Warn setThreadWarn(Warn warn);
// Tells that callback, when there is one, of what else opening a drawing left out.
void warnThisThread(const std::string& warning);

}  // namespace quillex::file
