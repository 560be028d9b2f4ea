#pragma once

// The drafting aids the user switched on, kept in the program's settings between sessions.

#include "snaps.h"

namespace quillex::app {

struct DraftSettings {
    bool objectSnap = true;  // F3: the running snaps below
    SnapKinds snaps{SnapKind::Endpoint, SnapKind::Midpoint, SnapKind::Centre,
                    SnapKind::Intersection, SnapKind::Perpendicular};
    bool ortho = false;  // F8
    bool polar = false;  // F10
    double polarDegrees = 45;
    bool grid = false;      // F7: shown
    bool gridSnap = false;  // F9: points go to the grid
    double gridSpacing = 10;
    bool darkBackground = false;  // View > Dark Background
    bool lineweights = false;     // View > Lineweights: shown whatever the drawing says

    // The stored settings; a value missing or unusable keeps its default.
    static DraftSettings load();
    void save() const;
};

}  // namespace quillex::app
