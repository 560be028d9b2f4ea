#pragma once

// The failure the engine raises for a request it refuses (bad argument, missing entity); the
// objects layer turns it into an automation error naming the member.

#include <stdexcept>
#include <string>

namespace quillex::engine {

class EngineError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace quillex::engine
