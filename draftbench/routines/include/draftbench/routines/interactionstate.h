#pragma once

#include <cstdint>

namespace draftbench {

// The main window's values that tie its tools, space button and snap menu together.
struct InteractionState {
    bool SpaceSwitching = false;
    bool LineToolOn = false;
    bool SelectToolOn = false;
    bool FirstPointSet = false;
    // X is a double and Y single precision, as the window's state declares them: a snapped
    // start's Y is rounded to single precision, its X is not.
    double FirstPointX = 0;
    float FirstPointY = 0;
    float LastMouseX = -1;
    float LastMouseY = -1;
    std::int32_t LinesAdded = 0;
    bool SnapToVertexOn = false;
    std::int32_t SavedSnapMode = 0;
};

}  // namespace draftbench
