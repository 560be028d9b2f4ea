#pragma once

// A view of a drawing: its space, camera, visible window rectangle in view coordinates and the
// pixel size of the window it draws into, with the conversions window <-> view <-> world.
// The window shows the rectangle with one uniform scale, centred.

#include <cstdint>
#include <optional>

#include "quillex/engine/camera.h"
#include "quillex/engine/geometry.h"
#include "quillex/engine/id.h"

namespace quillex::engine {

enum class SpaceMode : std::int32_t { Paper = 0, Model = 1 };

// Pixels <-> view coordinates for one rectangle shown in a window of a given size.
struct WindowMapping {
    double scale = 1;                      // pixels per view unit
    double centreX = 0, centreY = 0;       // view point at the window's centre
    double halfWidth = 0, halfHeight = 0;  // half the window, in pixels

    static WindowMapping of(const ViewRect& rect, int pixelWidth, int pixelHeight);
    // Whether the rectangle can be shown on that many pixels as it is: its edges, its pixels per
    // unit and its units per pixel are all numbers (of() otherwise shows a substitute).
    static bool shows(const ViewRect& rect, int pixelWidth, int pixelHeight);

    WindowPoint toWindow(double vx, double vy) const {
        return {halfWidth + (vx - centreX) * scale, halfHeight - (vy - centreY) * scale};
    }
    void toView(WindowPoint w, double& vx, double& vy) const {
        vx = centreX + (w.x - halfWidth) / scale;
        vy = centreY - (w.y - halfHeight) / scale;
    }
};

struct View {
    ViewId id = {};
    std::int32_t windowHandle = 0;            // 0: not bound to a window
    int pixelWidth = 640, pixelHeight = 480;  // the bound window's size, or a nominal one
    ViewRect rect;
    std::int32_t viewKind = 0;
    bool active = false;
    bool autoFit = true;
    bool redrawEnabled = true;
    // Lines drawn as wide as their lineweights; none: as the drawing says.
    std::optional<bool> lineweights;
    SpaceMode space = SpaceMode::Model;
    Camera camera;

    Projection projection() const {
        return space == SpaceMode::Model ? Projection::of(camera) : Projection::paper();
    }
    WindowMapping mapping() const { return WindowMapping::of(rect, pixelWidth, pixelHeight); }

    // The four conversions.
    void screenToView(WindowPoint w, double& vx, double& vy) const { mapping().toView(w, vx, vy); }
    WindowPoint viewToScreen(double vx, double vy) const { return mapping().toWindow(vx, vy); }
    ViewPoint worldToView(Point3 p) const { return projection().toView(p); }
    Point3 viewToWorld(ViewPoint v) const { return projection().toWorld(v); }

    // Scales the visible rectangle about its centre (0.8 enlarges the picture). False, and the
    // rectangle unchanged, when the result would be empty or reach past the largest double.
    bool zoom(double factor);
    // Fits a box of view coordinates with a small margin; an empty box fits (0,0)-(10,10).
    void fit(const ViewBox& box);
};

}  // namespace quillex::engine
