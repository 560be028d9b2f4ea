/*
 * Locates the registry files and moves them between disk and Key trees. filesOf picks the paths
 * from environment overrides, the user's configuration folder or the place this library was loaded
 * from, and fileOf takes the first as the one to write. load reads and parses a file without
 * locking, while modify holds a lock across load, edit, serialize and replace. Failures to read or
 * write surface as automation errors that name the file.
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
#include <fstream>

#include "automation/error.h"
#include "safewrite/atomicfile.h"
#include "safewrite/filelock.h"

namespace automation::registry::detail {

namespace {

// The error number is passed in by value because building the message could change errno.
Error fileError(std::string_view what, const std::string& file, int err) {
    return Error(Error::kAutomationError, "Cannot " + std::string(what) + " registry file " + file +
                                              ": " + std::strerror(err));
}

// Closes a descriptor on every path out.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    // A copy would close the same descriptor twice, the second time perhaps after the number had
    // been reused.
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
        // A file that doesn't exist yet is a normal state and is reported through exists; other
        // failures to open throw.
        if (errno == ENOENT) {
            exists = false;
            return {};
        }
        throw fileError("read", file, errno);
    }
    exists = true;
    struct stat st {};
    // Asked of the open descriptor, not the path, so the file checked is the file read even if the
    // path is replaced meanwhile.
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
            // A signal interrupted the read before any data came, so it is tried again.
            if (errno == EINTR) continue;
            throw fileError("read", file, errno);
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        // Checked again because the file may have grown since fstat. At most one buffer, 65536
        // bytes, is held beyond the limit before this throws.
        if (text.size() > kMaxFileSize)
            throw Error(Error::kAutomationError, "Damaged registry file " + file +
                                                     ": expected at most " +
                                                     std::to_string(kMaxFileSize) + " bytes");
    }
    return text;
}

// An empty HOME counts as unset; the password database is asked next, and the root folder is the
// last resort.
std::string homeDirectory() {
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
    if (!exists) return {};
    return parse(text, file);
}

void modify(const std::string& file, const std::function<bool(Key&)>& change) {
    const std::filesystem::path path(file);
    std::error_code ec;
    // The first write for a user may find no folder yet. A bare file name has no parent and leaves
    // ec clear.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) throw fileError("create the folder of", file, ec.value());
    try {
        // Taken before load and held until the file is replaced. Otherwise two writers could start
        // from the same tree and the later one would undo the other's change.
        const safewrite::FileLock lock(file);
        Key tree = load(file);
        // No change means no write, so a file that didn't exist isn't created either.
        if (!change(tree)) return;
        const std::string text = serialize(tree);
        // The same limit that readAll enforces; a larger file could be written but not loaded
        // again.
        if (text.size() > kMaxFileSize)
            throw Error(Error::kAutomationError, "Cannot write registry file " + file +
                                                     ": it would exceed " +
                                                     std::to_string(kMaxFileSize) + " bytes");
        safewrite::writeFile(file, text);
    } catch (const safewrite::Error& e) {
        // Callers see one error type. Errors thrown by load or by the change itself pass through
        // as they are.
        throw Error(Error::kAutomationError,
                    "Cannot " + e.action() + " registry file " + e.file() + ": " + e.reason());
    }
}

std::vector<std::string> systemFiles(const std::filesystem::path& libraryFolder) {
    // A build tree: the build names its registry in a file beside this library, which is
    // never installed.
    std::ifstream marker(libraryFolder / kBuildRegistryMarker);
    // Without a marker file getline fails and the installed layout is used. A line "../reg/a.reg"
    // beside /b/lib gives /b/reg/a.reg.
    if (std::string line; std::getline(marker, line) && !line.empty())
        return {(libraryFolder / line).lexically_normal().string()};
    // An installation: the administrator's layer in the prefix's etc (/etc for the prefix
    // /usr, as GNU's layout has it), over the package's own registry, which no program
    // changes.
    const std::filesystem::path prefix = (libraryFolder / QX_PREFIX_FROM_LIBDIR).lexically_normal();
    // A normalized path can keep a trailing slash, as /usr/lib/.. becomes /usr/, so both spellings
    // are compared.
    const std::filesystem::path etc =
        prefix == "/usr" || prefix == "/usr/" ? std::filesystem::path("/etc") : prefix / "etc";
    // The administrator's file comes first, so it takes the writes and its values win over the
    // package's.
    return {(etc / "quillex/system.reg").string(),
            (libraryFolder / QX_REGISTRY_FROM_LIBDIR).lexically_normal().string()};
}

namespace {

std::filesystem::path thisLibraryFolder() {
    // Static, so that its address lies inside this library's image, where dladdr can match it to
    // the file.
    static const char anchor = 0;
    Dl_info self{};
    if (::dladdr(&anchor, &self) == 0 || self.dli_fname == nullptr) return {};
    std::error_code ec;
    // Symbolic links are resolved so that the marker and the relative paths start from the real
    // library's folder. If that fails, the path as loaded is used.
    const auto file = std::filesystem::canonical(self.dli_fname, ec);
    return ec ? std::filesystem::path(self.dli_fname).parent_path() : file.parent_path();
}

}  // namespace

std::vector<std::string> filesOf(Root root) {
    if (root == Root::LocalMachine) {
        // The override replaces the whole list, the package's own registry included, and is read
        // anew on each call.
        if (auto file = envOr("QX_REGISTRY_SYSTEM"); !file.empty()) return {file};
        // Worked out once per process, as the library's location doesn't change while it runs.
        static const std::vector<std::string> files = systemFiles(thisLibraryFolder());
        return files;
    }
    if (auto file = envOr("QX_REGISTRY_USER"); !file.empty()) return {file};
    std::string config = envOr("XDG_CONFIG_HOME");
    // The XDG rules require an absolute path, so a relative one is ignored like an empty one.
    if (config.empty() || config.front() != '/') config = homeDirectory() + "/.config";
    return {config + "/quillex/registry/user.reg"};
}

std::string fileOf(Root root) {
    // Every branch of filesOf returns at least one path, so front() is valid.
    return filesOf(root).front();
}

}  // namespace automation::registry::detail
