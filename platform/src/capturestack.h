#pragma once

namespace platform::detail {

// The innermost living capture of one kind. Captures are made and destroyed in nested order
// on the GUI thread; each remembers the one it shadows.
template <typename Capture>
Capture*& currentCapture() {
    static Capture* current = nullptr;
    return current;
}

}  // namespace platform::detail
