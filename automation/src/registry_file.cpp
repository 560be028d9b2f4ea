/*
 * Locates, reads and replaces the files behind the registry roots. load turns a file into a tree,
 * and modify runs load, the caller's change, serialize and the write under one lock. fileOf looks
 * at environment variables first and then at default places. System and format failures are
 * reported as automation errors that name the file.
 */
#include "registry_file.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "automation/error.h"
#include "safewrite/atomicfile.h"
#include "safewrite/filelock.h"

namespace automation::registry::detail {

namespace {

// Takes the error code as a parameter, so errno is captured before building the message can change
// it.
Error fileError(std::string_view what, const std::string& file, int err) {
    return Error(Error::kAutomationError, "Cannot " + std::string(what) + " registry file " + file +
                                              ": " + std::strerror(err));
}

// Closes a descriptor on every path out.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    // A copy would close the same descriptor a second time.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

std::string readAll(const std::string& file, bool& exists) {
    // Non-blocking open so a FIFO or device put in the file's place cannot hang the reader.
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        // Only a missing file counts as absent. Other failures, such as denied permission, must
        // throw, or modify would take the file for empty and replace it.
        if (errno == ENOENT) {
            exists = false;
            return {};
        }
        throw fileError("read", file, errno);
    }
    exists = true;
    struct stat st {};
    // Asks about the open descriptor and not the path, so the checks apply to the very file being
    // read.
    if (::fstat(fd.get(), &st) != 0) throw fileError("read", file, errno);
    if (!S_ISREG(st.st_mode))
        throw Error(Error::kAutomationError,
                    "Damaged registry file " + file + ": expected a regular file");
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize)
        throw Error(Error::kAutomationError, "Damaged registry file " + file +
                                                 ": expected at most " +
                                                 std::to_string(kMaxFileSize) + " bytes");
    std::string text;
    char buf[65536];
    while (true) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            // A signal interrupted the read before it delivered data, so it is tried again.
            if (errno == EINTR) continue;
            throw fileError("read", file, errno);
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        // The file can grow after fstat, so the limit is checked again as data arrives; the text
        // passes it by at most one buffer.
        if (text.size() > kMaxFileSize)
            throw Error(Error::kAutomationError, "Damaged registry file " + file +
                                                     ": expected at most " +
                                                     std::to_string(kMaxFileSize) + " bytes");
    }
    return text;
}

std::string homeDirectory() {
    // An empty HOME counts as unset; the password database comes next, then the root folder.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::string envOr(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string();
}

}  // namespace

Key load(const std::string& file) {
    bool exists = false;
    const std::string text = readAll(file, exists);
    // A missing file is an empty registry, which lets the first modify start from nothing.
    if (!exists) return {};
    return parse(text, file);
}

void modify(const std::string& file, const std::function<bool(Key&)>& change) {
    const std::filesystem::path path(file);
    std::error_code ec;
    // Comes first because a file cannot be created in a folder that does not exist; a folder
    // already there is no error.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) throw fileError("create the folder of", file, ec.value());
    try {
        // Taken before load and held past the write. With a later lock, two writers could start
        // from the same tree and the second would drop the first one's change.
        const safewrite::FileLock lock(file);
        Key tree = load(file);
        // A false result leaves the file as it was, and the lock goes with the scope.
        if (!change(tree)) return;
        const std::string text = serialize(tree);
        // readAll refuses files above this limit, so a larger one would be unreadable from then
        // on.
        if (text.size() > kMaxFileSize)
            throw Error(Error::kAutomationError, "Cannot write registry file " + file +
                                                     ": it would exceed " +
                                                     std::to_string(kMaxFileSize) + " bytes");
        safewrite::writeFile(file, text);
    } catch (const safewrite::Error& e) {
        throw Error(Error::kAutomationError,
                    "Cannot " + e.action() + " registry file " + e.file() + ": " + e.reason());
    }
}

namespace {

// The system registry of an installation, found from the folder this library was loaded
// from, so an installed tree works wherever it was installed; empty when there is none.
std::string installedSystemFile() {
    // Its address lies inside the binary that holds this code, which is how dladdr finds that
    // binary's file.
    static const char anchor = 0;
    Dl_info self{};
    if (::dladdr(&anchor, &self) == 0 || self.dli_fname == nullptr) return {};
    const std::filesystem::path file =
        std::filesystem::path(self.dli_fname).parent_path() / QX_REGISTRY_FROM_LIBDIR;
    std::error_code ec;
    // Normalizing folds the dots of the joined path: /opt/q/lib/../etc becomes /opt/q/etc. With
    // the error code form, a failed check yields false and does not throw.
    return std::filesystem::is_regular_file(file, ec) ? file.lexically_normal().string()
                                                      : std::string();
}

}  // namespace

std::string fileOf(Root root) {
    // The machine file comes from the environment, else from the installed tree, else from the
    // build's registry folder.
    if (root == Root::LocalMachine) {
        if (auto file = envOr("QX_REGISTRY_SYSTEM"); !file.empty()) return file;
        if (auto file = installedSystemFile(); !file.empty()) return file;
        return std::string(QX_BUILD_REGISTRY) + "/system.reg";
    }
    if (auto file = envOr("QX_REGISTRY_USER"); !file.empty()) return file;
    std::string config = envOr("XDG_CONFIG_HOME");
    // A relative folder would change with the working directory, so it is ignored like an empty
    // one. With HOME=/home/u the result is /home/u/.config/quillex/registry/user.reg.
    if (config.empty() || config.front() != '/') config = homeDirectory() + "/.config";
    return config + "/quillex/registry/user.reg";
}

}  // namespace automation::registry::detail
