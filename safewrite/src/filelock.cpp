/*
 * Takes an exclusive flock on a hidden sibling file for the object's lifetime; locking the target
 * itself would not do, since each replacement renames a new file over it.
 */
#include "safewrite/filelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace safewrite {

FileLock::FileLock(const std::string& file) {
    const std::filesystem::path path(file);
    const std::string name =
        (path.parent_path() / ("." + path.filename().string() + ".lock")).string();
    fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) throw Error("lock", file, errno);
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        // Saved first because close may overwrite errno.
        const int code = errno;
        ::close(fd_);
        throw Error("lock", file, code);
    }
}

FileLock::~FileLock() {
    ::close(fd_);
}

}  // namespace safewrite
