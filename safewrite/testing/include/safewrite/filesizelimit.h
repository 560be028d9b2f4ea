#pragma once

// Meeting a full disk without mounting one: `body` runs in a forked child whose files cannot
// grow past `limit` bytes. A write past the limit fails with EFBIG (SIGXFSZ is ignored), as a
// write to a full filesystem fails with ENOSPC. Only the forking thread lives on in the child,
// so `body` should do plain file work.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <functional>

namespace safewrite::testing {

// The child's exit status: what `body` returned, or -1 when the child did not end normally.
inline int runWithFileSizeLimit(std::uint64_t limit, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) ::_exit(125);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace safewrite::testing
