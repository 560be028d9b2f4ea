#include "temporary.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "safewrite/temporaries.h"

namespace safewrite {

namespace {

std::atomic<bool> unnamedAllowed{true};

constexpr std::string_view kMark = ".tmp-";

// The first eight hex digits of this boot's id: a start time means something only within the
// boot it was taken in. Empty when the system does not say.
const std::string& bootId() {
    static const std::string id = [] {
        std::ifstream in("/proc/sys/kernel/random/boot_id");
        std::string text;
        std::getline(in, text);
        std::string hex;
        for (char c : text)
            if (std::isxdigit(static_cast<unsigned char>(c)) && hex.size() < 8) hex += c;
        return hex.size() == 8 ? hex : std::string();
    }();
    return id;
}

struct ProcessState {
    char state = '?';
    std::uint64_t started = 0;
};

// What /proc/<pid>/stat says; nullopt when there is no such process, a state of '?' when the
// file could not be read or understood.
std::optional<ProcessState> processState(const std::string& pid) {
    const int fd = ::open(("/proc/" + pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ESRCH) return std::nullopt;
        return ProcessState{};
    }
    std::string text;
    char buffer[1024];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // The command name in parentheses may hold anything; the fields follow the last ')'.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return ProcessState{};
    std::istringstream fields(text.substr(close + 1));
    ProcessState s;
    std::string skip;
    fields >> s.state;
    // The start time is the 22nd field, the 20th after the state.
    for (int i = 0; i < 18 && fields; ++i) fields >> skip;
    if (!(fields >> s.started)) return ProcessState{};
    return s;
}

// "<boot>-<pid>-<start>" for this process; empty when the system does not say.
std::string writerId() {
    if (bootId().empty()) return {};
    const std::string pid = std::to_string(::getpid());
    const auto self = processState(pid);
    if (!self || self->state == '?') return {};
    return bootId() + "-" + pid + "-" + std::to_string(self->started);
}

std::string nextName(const std::string& target) {
    static std::atomic<unsigned> serial{0};
    std::string id = writerId();
    // Without a writer id the name still must not collide; no later writer will remove it.
    if (id.empty()) id = "x-" + std::to_string(::getpid()) + "-0";
    return target + std::string(kMark) + id + "-" + std::to_string(serial++);
}

bool allDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether a temporary's name, after the mark, says its writer is gone: a writer of this boot
// whose process has ended or whose id now belongs to a later process.
bool abandoned(std::string_view rest) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const auto dash = rest.find('-', at);
        parts.push_back(rest.substr(at, dash - at));
        if (dash == std::string_view::npos) break;
        at = dash + 1;
    }
    // Earlier versions named theirs "<pid>-<serial>": gone once no process has that id.
    if (parts.size() == 2 && allDigits(parts[0]) && allDigits(parts[1])) {
        const auto writer = processState(std::string(parts[0]));
        return !writer || writer->state == 'Z' || writer->state == 'X';
    }
    if (parts.size() != 4 || parts[0] != bootId() || !allDigits(parts[1]) || !allDigits(parts[2]) ||
        !allDigits(parts[3]))
        return false;
    std::uint64_t started = 0;
    const auto [end, ec] =
        std::from_chars(parts[2].data(), parts[2].data() + parts[2].size(), started);
    if (ec != std::errc() || end != parts[2].data() + parts[2].size()) return false;
    const auto writer = processState(std::string(parts[1]));
    if (!writer) return true;
    if (writer->state == '?') return false;
    return writer->state == 'Z' || writer->state == 'X' || writer->started != started;
}

}  // namespace

namespace testing {
void useUnnamedTemporaries(bool use) {
    unnamedAllowed = use;
}
}  // namespace testing

namespace detail {

Temporary createTemporary(const std::string& target, const std::string& folder) {
    Temporary temp;
#ifdef O_TMPFILE
    if (unnamedAllowed) {
        // The 0666 mode lets the umask decide, as for any new file. The name is given through
        // /proc/self/fd, so without it the file could never be linked.
        temp.fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (temp.fd >= 0 &&
            ::access(("/proc/self/fd/" + std::to_string(temp.fd)).c_str(), F_OK) == 0)
            return temp;
        if (temp.fd >= 0) ::close(temp.fd);
        temp.fd = -1;
    }
#endif
    for (;;) {
        temp.name = nextName(target);
        temp.fd = ::open(temp.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (temp.fd >= 0 || errno != EEXIST) break;
    }
    if (temp.fd < 0) temp.name.clear();
    return temp;
}

bool nameTemporary(Temporary& temp, const std::string& target) {
    if (!temp.name.empty()) return true;
    const std::string self = "/proc/self/fd/" + std::to_string(temp.fd);
    for (;;) {
        const std::string name = nextName(target);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temp.name = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
}

void removeAbandoned(const std::string& target, const std::string& folder) {
    if (bootId().empty()) return;
    const std::string prefix =
        std::filesystem::path(target).filename().string() + std::string(kMark);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix) || !abandoned(name.substr(prefix.size()))) continue;
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace detail

}  // namespace safewrite
