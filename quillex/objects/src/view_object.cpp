/*
 * Lets scripts add, find, place, convert, pick in and close the views of a drawing, and steer a
 * view's camera. View and camera objects carry only the session and ids; their methods go through
 * v(), which finds the engine view afresh and fails if it is gone. Changes are checked on a copy
 * or before the assignment, so a refused value leaves the view as it was. Binding a window stores
 * a ViewBinding in the session under the drawing and view ids, and closing the view or binding
 * another window removes it.
 */
#include <cmath>

#include "automation/ref.h"
#include "classes.h"
#include "convert.h"
#include "viewbinding.h"

namespace quillex::objects {

// --- Views -----------------------------------------------------------------------------------

std::span<const Member<ViewsObject>> ViewsObject::members() {
    using V = ViewsObject;
    static const Member<V> table[] = {
        {.name = "Add", .get = &V::add, .maxArgs = 2},
        {.name = "Count", .get = &V::count, .property = "i"},
        {.name = "Item", .get = &V::item, .minArgs = 1, .maxArgs = 1},
    };
    return table;
}

Variant ViewsObject::add(Args& a) {
    engine::Drawing& d = s_->drawing(drawing_, a.where());
    return Variant(std::make_shared<ViewObject>(s_, drawing_, d.addView()));
}

Variant ViewsObject::count(Args& a) {
    engine::Drawing& d = s_->drawing(drawing_, a.where());
    return Variant(static_cast<std::int32_t>(d.views().size()));
}

Variant ViewsObject::item(Args& a) {
    const std::string_view m = a.where();
    engine::Drawing& d = s_->drawing(drawing_, m);
    const std::int32_t i = argInteger(a, 0);
    // Views are counted from 0 in the order the drawing lists them. The object made below keeps
    // the view's id, not this index, so it still means the same view when the list changes.
    if (i < 0 || static_cast<std::size_t>(i) >= d.views().size())
        fail(m, "index " + std::to_string(i) + " is out of range",
             automation::Error::kSubscriptOutOfRange);
    return Variant(std::make_shared<ViewObject>(s_, drawing_, d.views()[i]->id));
}

// --- View ------------------------------------------------------------------------------------

std::span<const Member<ViewObject>> ViewObject::members() {
    using V = ViewObject;
    static const Member<V> table[] = {
        {.name = "WindowHandle",
         .get = &V::windowHandle,
         .put = &V::setWindowHandle,
         .property = "i"},
        {.name = "Left", .get = &V::left, .put = &V::setLeft, .property = "d"},
        {.name = "Top", .get = &V::top, .put = &V::setTop, .property = "d"},
        {.name = "Width", .get = &V::width, .put = &V::setWidth, .property = "d"},
        {.name = "Height", .get = &V::height, .put = &V::setHeight, .property = "d"},
        {.name = "ViewKind", .get = &V::viewKind, .put = &V::setViewKind, .property = "i"},
        {.name = "Active", .get = &V::active, .put = &V::setActive, .property = "b"},
        {.name = "AutoFit", .get = &V::autoFit, .put = &V::setAutoFit, .property = "b"},
        {.name = "RedrawEnabled",
         .get = &V::redrawEnabled,
         .put = &V::setRedrawEnabled,
         .property = "b"},
        {.name = "SpaceMode", .get = &V::spaceMode, .put = &V::setSpaceMode, .property = "i"},
        {.name = "Camera", .get = &V::camera, .property = "o"},
        {.name = "Refresh", .get = &V::refresh},
        {.name = "ZoomExtents", .get = &V::zoomExtents},
        {.name = "Close", .get = &V::close},
        {.name = "PickPoint", .get = &V::pickPoint, .minArgs = 2, .maxArgs = 9, .argTypes = "dd"},
        {.name = "ScreenToView",
         .get = &V::screenToView,
         .minArgs = 2,
         .maxArgs = 4,
         .argTypes = "dd"},
        {.name = "ViewToScreen",
         .get = &V::viewToScreen,
         .minArgs = 2,
         .maxArgs = 5,
         .argTypes = "dd"},
        {.name = "WorldToView",
         .get = &V::worldToView,
         .minArgs = 3,
         .maxArgs = 6,
         .argTypes = "ddd"},
        {.name = "ViewToWorld",
         .get = &V::viewToWorld,
         .minArgs = 3,
         .maxArgs = 6,
         .argTypes = "ddd"},
        {.name = "Drawing", .get = &V::drawing, .property = "o"},
    };
    return table;
}

// The reference belongs to the drawing, so use it within the current call and do not store it. The
// drawing is looked up before the view, which means a closed drawing is reported ahead of a closed
// view.
engine::View& ViewObject::v(std::string_view member) {
    engine::Drawing& d = s_->drawing(drawing_, member);
    return s_->view(d, view_, member);
}

// For members whose result depends on the window's pixels. The picture box may have changed size
// since the view last heard of it, and an old size would put screen points in the wrong place.
engine::View& ViewObject::atWindowSize(std::string_view member) {
    engine::View& view = v(member);
    syncWindowSize(view);
    return view;
}

Variant ViewObject::windowHandle(Args& a) {
    return Variant(v(a.where()).windowHandle);
}

void ViewObject::setWindowHandle(Args& a) {
    const std::string_view m = a.where();
    engine::View& view = v(m);
    // The value being put is the last argument, whatever comes before it; the other setters that
    // read with argInteger or argBool do the same.
    const std::int32_t handle = argInteger(a, a.size() - 1);
    const auto key = std::make_pair(drawing_, view_);
    // Checked before anything changes, so an unknown handle leaves the present binding in force.
    // Handle 0 passes and unbinds the view.
    if (handle != 0 && !windowExists(handle))
        fail(m, "no window has the handle " + std::to_string(handle));
    // The old binding goes first, which also ends its connection to the old picture box.
    s_->bindings.erase(key);
    // Must be set before syncWindowSize, which finds the picture box through this field, and it
    // must equal the handle in the binding, or the binding ignores resizes.
    view.windowHandle = handle;
    if (handle != 0) {
        s_->bindings[key] = std::make_unique<ViewBinding>(s_, drawing_, view_, handle);
        syncWindowSize(view);
    }
}

namespace {
double positive(Args& a, std::string_view m) {
    const double x = putNumber(a);
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused along with 0 and negative numbers.
    if (!(x > 0)) fail(m, "the size must be greater than 0");
    return x;
}
}  // namespace

Variant ViewObject::left(Args& a) {
    return Variant(v(a.where()).rect.left);
}
Variant ViewObject::top(Args& a) {
    return Variant(v(a.where()).rect.top);
}
Variant ViewObject::width(Args& a) {
    return Variant(v(a.where()).rect.width);
}
Variant ViewObject::height(Args& a) {
    return Variant(v(a.where()).rect.height);
}
// Puts one edge or side of the visible rectangle, unless the view could then not be shown.
void ViewObject::setRect(Args& a, double engine::ViewRect::*field, double value) {
    const std::string_view m = a.where();
    engine::View& view = v(m);
    // The change is tried on a copy, because whether one side is acceptable depends on the other
    // three: a Width that fits at Left 0 may overflow at Left 1e308.
    engine::ViewRect rect = view.rect;
    rect.*field = value;
    // The message shows at least 1 for each pixel side, so a view with no size yet is not reported
    // as 0x0.
    if (!engine::WindowMapping::shows(rect, view.pixelWidth, view.pixelHeight))
        fail(m, "the view would reach past the largest number or be too small to show at " +
                    std::to_string(std::max(view.pixelWidth, 1)) + "x" +
                    std::to_string(std::max(view.pixelHeight, 1)) + " pixels");
    view.rect = rect;
}
void ViewObject::setLeft(Args& a) {
    setRect(a, &engine::ViewRect::left, putNumber(a));
}
void ViewObject::setTop(Args& a) {
    setRect(a, &engine::ViewRect::top, putNumber(a));
}
void ViewObject::setWidth(Args& a) {
    setRect(a, &engine::ViewRect::width, positive(a, a.where()));
}
void ViewObject::setHeight(Args& a) {
    setRect(a, &engine::ViewRect::height, positive(a, a.where()));
}

Variant ViewObject::viewKind(Args& a) {
    return Variant(v(a.where()).viewKind);
}
void ViewObject::setViewKind(Args& a) {
    v(a.where()).viewKind = argInteger(a, a.size() - 1);
}

Variant ViewObject::active(Args& a) {
    return Variant(v(a.where()).active);
}
void ViewObject::setActive(Args& a) {
    const std::string_view m = a.where();
    engine::View& view = v(m);
    const bool on = argBool(a, a.size() - 1, false);
    // One active view per drawing.
    if (on)
        for (const auto& other : s_->drawing(drawing_, m).views()) other->active = false;
    // Set after the loop, since the loop also clears this view. Putting False skips the loop and
    // clears this view alone, which can leave the drawing with no active view.
    view.active = on;
}

Variant ViewObject::autoFit(Args& a) {
    return Variant(v(a.where()).autoFit);
}
void ViewObject::setAutoFit(Args& a) {
    v(a.where()).autoFit = argBool(a, a.size() - 1, false);
}

Variant ViewObject::redrawEnabled(Args& a) {
    return Variant(v(a.where()).redrawEnabled);
}
void ViewObject::setRedrawEnabled(Args& a) {
    v(a.where()).redrawEnabled = argBool(a, a.size() - 1, false);
}

Variant ViewObject::spaceMode(Args& a) {
    return Variant(static_cast<std::int32_t>(v(a.where()).space));
}
void ViewObject::setSpaceMode(Args& a) {
    const std::string_view m = a.where();
    engine::View& view = v(m);
    // The number is checked before the conversion, so that a value such as 7 is an error instead
    // of quietly becoming paper space.
    const std::int32_t mode = argInteger(a, a.size() - 1);
    if (mode != 0 && mode != 1) fail(m, "the space mode must be 0 (paper) or 1 (model)");
    view.space = mode == 1 ? engine::SpaceMode::Model : engine::SpaceMode::Paper;
}

Variant ViewObject::camera(Args& a) {
    // Called for its check alone: a closed view fails here, not later at the first use of the
    // camera object.
    v(a.where());
    return Variant(std::make_shared<CameraObject>(s_, drawing_, view_));
}

Variant ViewObject::refresh(Args& a) {
    const std::string_view m = a.where();
    engine::View& view = v(m);
    // Draws nothing if the view has no window or its redraw is switched off; that is not an error
    // for the caller.
    refreshView(*s_, s_->drawing(drawing_, m), view);
    return {};
}

Variant ViewObject::zoomExtents(Args& a) {
    const std::string_view m = a.where();
    engine::View& view = v(m);
    // The extents are measured in the view's own projection, so a tilted camera gets a rectangle
    // that suits what it sees. This changes the view without drawing it; a caller who wants to see
    // the result calls Refresh.
    view.fit(s_->drawing(drawing_, m).viewExtents(view.projection()));
    return {};
}

Variant ViewObject::close(Args& a) {
    const std::string_view m = a.where();
    // Makes a second Close an error. The binding is then dropped before the view it refers to, so
    // it does not stay behind in the session.
    v(m);
    s_->bindings.erase({drawing_, view_});
    s_->drawing(drawing_, m).closeView(view_);
    return {};
}

Variant ViewObject::pickPoint(Args& a) {
    const std::string_view m = a.where();
    engine::View& view = atWindowSize(m);
    engine::Drawing& d = s_->drawing(drawing_, m);
    const double x = argNumber(a, 0), y = argNumber(a, 1);
    // Generous, and only the nearest few: callers apply their own aperture to the first ones.
    // Optional: the radius in view units, the most candidates.
    double radius = std::max(2 * s_->app.aperture(), 10.0) / view.mapping().scale;
    if (a.given(2)) {
        radius = argNumber(a, 2);
        // A radius of 0 is allowed.
        if (radius < 0) fail(m, "the pick radius must not be negative");
    }
    std::size_t limit = engine::Drawing::kPickLimit;
    if (a.given(3)) {
        const std::int32_t n = argInteger(a, 3);
        if (n < 1 || n > 100000) fail(m, "the candidate limit must be from 1 to 100000");
        limit = static_cast<std::size_t>(n);
    }
    std::vector<PickData> entries;
    for (const engine::PickCandidate& c : d.pick(view.projection(), x, y, radius, limit)) {
        // The engine answers with indexes, which are turned into ids here so that the result can
        // outlive changes to the drawing.
        PickData e;
        e.graphic = d.record(c.graphic).id;
        e.distance2 = c.distance2;
        // A candidate may have no vertex; its vertex fields then keep the defaults of PickData.
        if (c.vertexGraphic != engine::kNone) {
            e.vertexGraphic = d.record(c.vertexGraphic).id;
            e.vertex = c.vertex;
        }
        entries.push_back(e);
    }
    return Variant(std::make_shared<PickResultObject>(s_, drawing_, std::move(entries)));
}

namespace {
// Writes an output only if the caller passed an argument in that place. ScreenToView called with
// three arguments fills the third with x and drops y, without an error.
void setOut(Args& a, std::size_t i, double value) {
    if (a.size() > i) a.out(i) = Variant(value);
}
}  // namespace

Variant ViewObject::screenToView(Args& a) {
    engine::View& view = atWindowSize(a.where());
    double vx = 0, vy = 0;
    view.screenToView({argNumber(a, 0), argNumber(a, 1)}, vx, vy);
    setOut(a, 2, vx);
    setOut(a, 3, vy);
    return {};
}

Variant ViewObject::viewToScreen(Args& a) {
    engine::View& view = atWindowSize(a.where());
    const engine::WindowPoint w = view.viewToScreen(argNumber(a, 0), argNumber(a, 1));
    setOut(a, 2, w.x);
    setOut(a, 3, w.y);
    // The third output is a constant 0, for callers that pass a place for z.
    setOut(a, 4, 0.0);
    return {};
}

Variant ViewObject::worldToView(Args& a) {
    // Takes no window size first, unlike the two conversions above, because both sides of this one
    // are in drawing units, not pixels.
    engine::View& view = v(a.where());
    const engine::ViewPoint p =
        view.worldToView({argNumber(a, 0), argNumber(a, 1), argNumber(a, 2)});
    setOut(a, 3, p.x);
    setOut(a, 4, p.y);
    setOut(a, 5, p.depth);
    return {};
}

Variant ViewObject::viewToWorld(Args& a) {
    engine::View& view = v(a.where());
    // The third input is the depth that WorldToView gives as its third output, so feeding its
    // results back here returns to the world point.
    const engine::Point3 p = view.viewToWorld({argNumber(a, 0), argNumber(a, 1), argNumber(a, 2)});
    setOut(a, 3, p.x);
    setOut(a, 4, p.y);
    setOut(a, 5, p.z);
    return {};
}

Variant ViewObject::drawing(Args& a) {
    v(a.where());
    return Variant(std::make_shared<DrawingObject>(s_, drawing_));
}

// --- Camera ----------------------------------------------------------------------------------

std::span<const Member<CameraObject>> CameraObject::members() {
    using C = CameraObject;
    // Target and Up have no put, so through this object they change only with SetView, where the
    // three points are checked together.
    static const Member<C> table[] = {
        {.name = "Position", .get = &C::position, .put = &C::setPosition},
        {.name = "SetView", .get = &C::setView, .minArgs = 3, .maxArgs = 3},
        {.name = "Zoom", .get = &C::zoom, .minArgs = 1, .maxArgs = 1, .argTypes = "d"},
        {.name = "Target", .get = &C::target},
        {.name = "Up", .get = &C::up},
    };
    return table;
}

engine::View& CameraObject::v(std::string_view member) {
    engine::Drawing& d = s_->drawing(drawing_, member);
    return s_->view(d, view_, member);
}

namespace {
// A point from any vertex object, ours or not, read through its members.
engine::Point3 pointArg(Args& a, std::size_t i) {
    const automation::ObjectRef o = a[i].toObject();
    // Our own vertices are read directly, with errors naming the member that was called. On an
    // unset object the cast gives null as well, so the test for that can follow it.
    if (auto* ours = dynamic_cast<VertexObject*>(o.get())) return ours->point(a.where());
    if (!o)
        fail(a.where(), "argument " + std::to_string(i + 1) + " is not set",
             automation::Error::kObjectNotSet);
    const automation::Ref r(o);
    return {r.get("X").toR8(), r.get("Y").toR8(), r.get("Z").toR8()};
}

void setCamera(engine::View& view, const engine::Camera& c, std::string_view m) {
    // Checked before the assignment, so a camera that cannot be used leaves the old one in place.
    if (const auto problem = engine::cameraProblem(c)) fail(m, *problem);
    view.camera = c;
}
}  // namespace

Variant CameraObject::position(Args& a) {
    // Returns a free vertex. Changing its X does not move the camera until the vertex is put back
    // to Position.
    return Variant(std::make_shared<VertexObject>(s_, v(a.where()).camera.eye));
}

void CameraObject::setPosition(Args& a) {
    const std::string_view m = a.where();
    engine::View& view = v(m);
    engine::Camera c = view.camera;
    // Only the eye moves; target and up stay, and the combination is checked as a whole. An eye
    // put onto the present target is therefore refused.
    c.eye = pointArg(a, a.size() - 1);
    setCamera(view, c, m);
}

Variant CameraObject::target(Args& a) {
    return Variant(std::make_shared<VertexObject>(s_, v(a.where()).camera.target));
}

Variant CameraObject::up(Args& a) {
    return Variant(std::make_shared<VertexObject>(s_, v(a.where()).camera.up));
}

Variant CameraObject::setView(Args& a) {
    const std::string_view m = a.where();
    engine::View& view = v(m);
    const engine::Camera c{pointArg(a, 0), pointArg(a, 1), pointArg(a, 2)};
    setCamera(view, c, m);
    return {};
}

Variant CameraObject::zoom(Args& a) {
    const std::string_view m = a.where();
    engine::View& view = v(m);
    const double factor = argNumber(a, 0);
    // Also refuses NaN. The factor multiplies the visible extent: 0.8 turns a width of 100 into
    // 80, which brings the drawing closer.
    if (!(factor > 0)) fail(m, "the zoom factor must be greater than 0");
    if (!view.zoom(factor))
        fail(m, "the zoom factor makes the visible extent too large or too small");
    return {};
}

}  // namespace quillex::objects
