/*
 * Keeps one progress callback per thread: setting swaps it and hands back the previous one for
 * restoring later, and telling answers true when none is set.
 */
#include "quillex/file/qxd.h"

namespace quillex::file {

namespace detail {
Progress& threadProgress() {
    thread_local Progress progress;
    return progress;
}
}  // namespace detail

Progress setThreadProgress(Progress progress) {
    Progress previous = std::move(detail::threadProgress());
    detail::threadProgress() = std::move(progress);
    return previous;
}

bool tellThreadProgress(std::int64_t done, std::int64_t total) {
    const Progress& progress = detail::threadProgress();
    return !progress || progress(done, total);
}

}  // namespace quillex::file
