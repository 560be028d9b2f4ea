#pragma once

#include <cstdint>

#include "hostrefs/objects.h"

namespace draftbench {

// The nine standard view presets, each with its own code.
enum StandardViewPreset : std::int32_t {
    TopView = 1,
    LeftView = 2,
    RightView = 3,
    FrontView = 4,
    TurnedTopView = 5,
    FrontRightIsoView = 6,
    FrontLeftIsoView = 7,
    BackRightIsoView = 8,
    BackLeftIsoView = 9,
};

// Points the view's camera at a preset and zooms to extents; a code that names no preset
// changes nothing. Failures are reported in a message box.
void SetStandardView(const host::View& view, std::int32_t preset);

}  // namespace draftbench
