#pragma once

// Checks of a window's controls against their designed places in twips. A control of a window
// fitted to its texts keeps its designed left, top and height and takes the larger of its
// designed width and what its text needs: exactly that, so a control widened for nothing, or
// left too narrow, fails.

#include <QWidget>
#include <span>

#include "platform/units.h"

namespace testsupport {

struct DesignedPlace {
    const QWidget* control;
    platform::TwipsRect place;  // in the coordinates of the window checked
};

// For each control: left, top and height as designed, and the width the larger of the
// designed one and platform::textWidthNeeded (in whole pixels, as the window holds them).
void expectFittedPlaces(const QWidget& window, std::span<const DesignedPlace> controls);

// For each control: exactly as designed, in whole pixels.
void expectDesignedPlaces(const QWidget& window, std::span<const DesignedPlace> controls);

}  // namespace testsupport
