#pragma once

// Replacing a file whole. The new content goes to a temporary file beside the target; every
// write is checked, the data is synced, and only then is the temporary renamed over the target
// and the folder synced. On any failure the temporary is removed, the old file stays as it was,
// and safewrite::Error names the file and the system's reason. Nothing reports success for a
// file that is not on disk whole. A writer that is killed leaves no file behind: the temporary
// has no name until it is complete where the file system allows that, and otherwise the next
// writer of the target removes the temporaries of writers that are no longer running.

#include <string>
#include <string_view>

#include "safewrite/error.h"

namespace safewrite {

// A new version of one file, written piece by piece and put in place by commit(). A symbolic
// link at the path is followed: the file it names is replaced and the link kept. The new file
// takes the permissions of the one it replaces (a new one the usual 0666 less the umask).
class AtomicFile {
  public:
    // Creates the temporary file; throws Error when the folder does not take it.
    explicit AtomicFile(std::string path);
    // Removes the temporary file unless commit() succeeded.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(std::string_view bytes);
    // Syncs and renames over the target. After a failure the object is spent.
    void commit();

    // The file being replaced (the target of a link at the path given).
    const std::string& path() const noexcept { return path_; }

  private:
    void fail(int code);

    std::string path_;
    std::string temp_;
    int fd_ = -1;
};

// Replaces the file at `path` with `bytes` as AtomicFile does.
void writeFile(const std::string& path, std::string_view bytes);

}  // namespace safewrite
