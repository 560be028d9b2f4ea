#pragma once

namespace draftbench {

// The wait cursor over the whole program while a long command runs; restored when the guard
// ends, or earlier (before a message box, say) by restore().
class WaitCursor {
  public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void restore();

  private:
    bool shown_ = false;
};

}  // namespace draftbench
