/*
 * Compares where controls stand now with their designed places, both in whole pixels from the
 * window's corner. The checks are non-fatal and traced by object name, so one run reports each
 * misplaced control.
 */
#include "testsupport/placement.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/textfit.h"
#include "platform/twips.h"

namespace testsupport {

namespace {

// mapTo needs `window` to be an ancestor of `control`, at any depth.
QRect placeIn(const QWidget& window, const QWidget& control) {
    return {control.mapTo(&window, QPoint(0, 0)), control.size()};
}

}  // namespace

void expectFittedPlaces(const QWidget& window, std::span<const DesignedPlace> controls) {
    for (const DesignedPlace& c : controls) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        const QRect designed = platform::toPixels(c.place);
        const QRect now = placeIn(window, *c.control);
        EXPECT_EQ(now.topLeft(), designed.topLeft());
        EXPECT_EQ(now.height(), designed.height());
        // Designed 80 wide, a text needing 95 must give 95, and one needing 60 must give 80.
        EXPECT_EQ(now.width(), std::max(designed.width(), platform::textWidthNeeded(*c.control)));
    }
}

void expectDesignedPlaces(const QWidget& window, std::span<const DesignedPlace> controls) {
    for (const DesignedPlace& c : controls) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        EXPECT_EQ(placeIn(window, *c.control), platform::toPixels(c.place));
    }
}

}  // namespace testsupport
