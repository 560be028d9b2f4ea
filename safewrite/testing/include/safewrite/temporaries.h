#pragma once

// Meeting a file system without unnamed temporary files (O_TMPFILE) on one that has them.

namespace safewrite::testing {

// While false, every temporary of this process has a name from its creation on.
void useUnnamedTemporaries(bool use);

}  // namespace safewrite::testing
