#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace safewrite {

// A file that could not be written or locked. The description names the file and the system's
// reason: `cannot write "/path/name": No space left on device`.
class Error : public std::runtime_error {
  public:
    Error(std::string_view action, std::string file, int code);

    // What could not be done: "write" or "lock".
    const std::string& action() const noexcept { return action_; }
    const std::string& file() const noexcept { return file_; }
    // The errno value the system gave.
    int code() const noexcept { return code_; }
    // The system's words for it.
    std::string reason() const;

  private:
    std::string action_;
    std::string file_;
    int code_;
};

}  // namespace safewrite
