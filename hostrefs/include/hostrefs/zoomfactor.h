#pragma once

// What the host takes as a zoom factor (the application's MagnifyStep, a MagnifyStep preset):
// a number above 0 and below 1e15, the numbers the general number text writes in full.
// Anything else would hand a view a zoom that flips, collapses or overflows it, and give a
// caption hundreds of digits long.

namespace host {

inline constexpr double kZoomFactorLimit = 1e15;

// False for NaN and the infinities too.
constexpr bool isZoomFactor(double value) {
    return value > 0 && value < kZoomFactorLimit;
}

}  // namespace host
