#include "safewrite/atomicfile.h"

#include "temporary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace safewrite {

Error::Error(std::string_view action, std::string file, int code)
    : std::runtime_error("cannot " + std::string(action) + " \"" + file +
                         "\": " + std::strerror(code)),
      action_(action),
      file_(std::move(file)),
      code_(code) {}

std::string Error::reason() const {
    return std::strerror(code_);
}

namespace {

// The file a path names: a symbolic link is followed so the link itself survives the rename.
std::string resolveLinks(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) return path;
    const auto target = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : target.string();
}

std::string folderOf(const std::string& path) {
    const auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(resolveLinks(path)) {
    // Beside the target so the rename stays within one filesystem.
    const std::string folder = folderOf(path_);
    detail::removeAbandoned(path_, folder);
    detail::Temporary temp = detail::createTemporary(path_, folder);
    if (temp.fd < 0) throw Error("write", path_, errno);
    fd_ = temp.fd;
    temp_ = std::move(temp.name);
    // The replacement keeps the permissions of the file it replaces.
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::fchmod(fd_, st.st_mode & 07777) != 0)
        fail(errno);
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

void AtomicFile::fail(int code) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    throw Error("write", path_, code);
}

void AtomicFile::write(std::string_view bytes) {
    if (fd_ < 0) throw Error("write", path_, EBADF);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        if (n == 0) fail(EIO);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void AtomicFile::commit() {
    if (fd_ < 0) throw Error("write", path_, EBADF);
    if (::fsync(fd_) != 0) fail(errno);
    // An unnamed temporary gets its name only now, complete; the rename puts it in place.
    detail::Temporary named{fd_, temp_};
    if (!detail::nameTemporary(named, path_)) fail(errno);
    temp_ = std::move(named.name);
    const int fd = fd_;
    fd_ = -1;
    // Some filesystems report a failed write-back only at close.
    if (::close(fd) != 0) fail(errno);
    if (::rename(temp_.c_str(), path_.c_str()) != 0) fail(errno);
    temp_.clear();
    // The rename is durable only once the folder is synced. A folder that cannot be opened for
    // reading cannot be synced; filesystems that do not sync folders say EINVAL.
    const int dir = ::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    const int synced = ::fsync(dir);
    const int code = errno;
    ::close(dir);
    if (synced != 0 && code != EINVAL) throw Error("write", path_, code);
}

void writeFile(const std::string& path, std::string_view bytes) {
    AtomicFile file(path);
    file.write(bytes);
    file.commit();
}

}  // namespace safewrite
