/*
 * Turns a preset code into an eye position and an up direction from a fixed table, gives them to
 * the view's camera and zooms to extents. A code that is not in the table returns before the host
 * is touched. The host calls share one try block, so the first failure skips the rest and is shown
 * in a message box.
 */
#include "draftbench/routines/cameramodule.h"

#include <array>
#include <optional>

#include "draftbench/routines/failure.h"

namespace draftbench {

namespace {

struct Preset {
    StandardViewPreset code;
    double eye[3];
    double up[3];
};

// Eye positions and up directions; every preset looks at the origin.
constexpr std::array<Preset, 9> kPresets{{
    {TopView, {0, 0, 1}, {0, 1, 0}},
    {LeftView, {-1, 0, 0}, {0, 0, 1}},
    {RightView, {1, 0, 0}, {0, 0, 1}},
    {FrontView, {0, -1, 0}, {0, 0, 1}},
    {TurnedTopView, {0, 0, 1}, {0, -1, 0}},
    {FrontRightIsoView, {1, -1, 1}, {0, 0, 1}},
    {FrontLeftIsoView, {-1, -1, 1}, {0, 0, 1}},
    {BackRightIsoView, {1, 1, 1}, {0, 0, 1}},
    {BackLeftIsoView, {-1, 1, 1}, {0, 0, 1}},
}};

std::optional<Preset> findPreset(std::int32_t code) {
    for (const Preset& p : kPresets)
        if (p.code == code) return p;
    return std::nullopt;
}

}  // namespace

void SetStandardView(const host::View& view, std::int32_t preset) {
    const std::optional<Preset> p = findPreset(preset);
    if (!p) return;
    try {
        const host::Camera camera = view.Camera();
        const host::Vertex eye = camera.Position();
        // Cloning the eye is just a way to get two more vertex objects; all their coordinates are
        // overwritten below.
        const host::Vertex target = eye.Clone();
        const host::Vertex up = eye.Clone();
        eye.setX(p->eye[0]);
        eye.setY(p->eye[1]);
        eye.setZ(p->eye[2]);
        target.setX(0.0);
        target.setY(0.0);
        target.setZ(0.0);
        // A constant, since every preset's up direction has 0 for X.
        up.setX(0.0);
        up.setY(p->up[1]);
        up.setZ(p->up[2]);
        camera.SetView(eye.asVariant(), target.asVariant(), up.asVariant());
        view.ZoomExtents();
        camera.setPosition(camera.Position());
    } catch (const automation::Error& e) {
        ReportFailure(e);
    }
}

}  // namespace draftbench
