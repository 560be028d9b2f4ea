/*
 * Reads and writes drawings as DXF or Qxd by the path's extension, and hands the warning of a DXF
 * reading to the caller's function or, without one, to the calling thread's.
 */
#include "quillex/file/formats.h"

#include "quillex/file/dxf.h"

namespace quillex::file {

namespace {
Warn& threadWarn() {
    thread_local Warn warn;
    return warn;
}
}  // namespace

Format formatOf(std::string_view path) {
    if (path.size() >= 4) {
        std::string_view ext = path.substr(path.size() - 4);
        // Setting bit 0x20 makes an ASCII capital small, 'D' (0x44) into 'd' (0x64), so .DXF
        // matches too.
        if (ext[0] == '.' && (ext[1] | 0x20) == 'd' && (ext[2] | 0x20) == 'x' &&
            (ext[3] | 0x20) == 'f')
            return Format::Dxf;
    }
    return Format::Qxd;
}

void readFile(const std::string& path, engine::Drawing& drawing, const ReadOptions& options,
              const Warn& warn) {
    if (formatOf(path) == Format::Qxd) return readDrawingFile(path, drawing, options);
    const DxfReport report = readDxfFile(path, drawing, options);
    // An empty warn falls back to the function set for this thread, which may be empty too.
    const Warn& to = warn ? warn : threadWarn();
    if (!report.warning.empty() && to) to(report.warning);
}

void writeFile(const engine::Drawing& drawing, const std::string& path) {
    if (formatOf(path) == Format::Dxf) return writeDxfFile(drawing, path);
    writeDrawingFile(drawing, path);
}

void warnThisThread(const std::string& warning) {
    if (threadWarn()) threadWarn()(warning);
}

Warn setThreadWarn(Warn warn) {
    Warn previous = std::move(threadWarn());
    threadWarn() = std::move(warn);
    return previous;
}

}  // namespace quillex::file
