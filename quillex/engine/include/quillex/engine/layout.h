#pragma once

// Paper-space layouts: each keeps its graphics as the graphics of a block of its own (its DXF
// block name, "*Paper_Space" for the active layout), so that the model view never draws them,
// and its viewports, the windows on its paper that show the model.

#include <string>
#include <vector>

#include "quillex/engine/geometry.h"

namespace quillex::engine {

struct Viewport {
    Point3 centre;                 // on the paper
    double width = 0, height = 0;  // on the paper
    Point3 viewCentre;             // the model point shown at its centre (plan view)
    double viewHeight = 0;         // the model height it shows
    double twist = 0;              // radians: the model turned anticlockwise on the paper
    friend bool operator==(const Viewport&, const Viewport&) = default;

    // Paper units per model unit; 0 for a viewport that shows nothing.
    double scale() const { return viewHeight > 0 && height > 0 ? height / viewHeight : 0; }
};

struct Layout {
    std::string name;   // as its tab shows it: "Layout1"
    std::string block;  // the block holding its graphics
    int order = 0;      // its tab's place
    std::vector<Viewport> viewports;
    friend bool operator==(const Layout&, const Layout&) = default;
};

}  // namespace quillex::engine
