#pragma once

// An exclusive advisory lock that writers of one file hold around read-modify-write, so
// concurrent writers in any process never lose each other's changes. The lock is an flock(2)
// on the hidden file ".<name>.lock" beside the file; the system drops it if the holder dies.

#include <string>

#include "safewrite/error.h"

namespace safewrite {

class FileLock {
  public:
    // Waits for the lock. Throws Error, also when the file's folder is missing or takes no files.
    explicit FileLock(const std::string& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    int fd_ = -1;
};

}  // namespace safewrite
