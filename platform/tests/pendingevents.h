#pragma once

#include <QCoreApplication>

namespace platform::testing {

// Delivers every pending event, and those they post in turn, until none is left, however long
// that takes on a busy machine: repaints, resizes and exposes, with no guessed wait. The bound
// is only there so a loop that never empties ends the test.
inline void deliverPendingEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 60'000);
}

}  // namespace platform::testing
