#pragma once

// The temporary file a new version is written to. Where the file system allows it, it has no
// name until it is complete (O_TMPFILE), so a writer killed half-way leaves nothing. Otherwise,
// and for the moment between giving a finished file a name and renaming it over the target,
// its name says which boot and which process (its id and start time) wrote it: any later
// writer of the same target removes such files whose writer is no longer running.

#include <string>

namespace safewrite::detail {

struct Temporary {
    int fd = -1;
    std::string name;  // empty while the file has none
};

// Opens a temporary in `folder` for `target`; fd is -1 (errno set) when the folder takes none.
Temporary createTemporary(const std::string& target, const std::string& folder);

// Gives an unnamed temporary a fresh name beside `target`; false (errno set) on failure.
bool nameTemporary(Temporary& temp, const std::string& target);

// Removes the temporaries of `target` whose writers were killed.
void removeAbandoned(const std::string& target, const std::string& folder);

}  // namespace safewrite::detail
