/*
 * Keeps a view and its picture box in step, and draws the view into the box. A resize signal leads
 * to resized(), which takes the new size and, for an AutoFit view, refits and redraws. Drawing
 * goes through boxOf, which gives no box for an unbound view or one with redraw off, and then onto
 * the box's surface, which is flushed at the end.
 */
#include "viewbinding.h"

#include "classes.h"

#include "platform/picturebox.h"
#include "quillex/render/contrast.h"
#include "quillex/render/render.h"

namespace quillex::objects {

ViewBinding::ViewBinding(std::weak_ptr<Session> session, engine::DrawingId d, engine::ViewId v,
                         std::int32_t handle)
    : session_(std::move(session)), drawing_(d), view_(v), handle_(handle) {
    if (platform::PictureBox* box = platform::PictureBox::fromHandle(handle))
        QObject::connect(box, &platform::PictureBox::resized, this, [this] { resized(); });
}

ViewBinding::~ViewBinding() = default;

void ViewBinding::resized() {
    // The session owns its bindings, so a strong pointer here would keep it alive forever.
    auto s = session_.lock();
    if (!s || s->app.hasQuit()) return;
    engine::Drawing* d = s->app.drawing(drawing_);
    if (!d) return;
    engine::View* v = d->view(view_);
    // Guards against a view that has since moved to another window.
    if (!v || v->windowHandle != handle_) return;
    syncWindowSize(*v);
    if (!v->autoFit) return;
    v->fit(d->viewExtents(v->projection()));
    refreshView(*s, *d, *v);
}

bool windowExists(std::int32_t handle) {
    return platform::PictureBox::fromHandle(handle);
}

void syncWindowSize(engine::View& v) {
    if (v.windowHandle == 0) return;
    if (platform::PictureBox* box = platform::PictureBox::fromHandle(v.windowHandle)) {
        // A side of 0 is skipped and the last usable size stays: a view at 640x480 keeps it while
        // its box has no size.
        if (box->width() > 0) v.pixelWidth = box->width();
        if (box->height() > 0) v.pixelHeight = box->height();
    }
}

namespace {
platform::PictureBox* boxOf(const engine::View& v) {
    if (v.windowHandle == 0 || !v.redrawEnabled) return nullptr;
    return platform::PictureBox::fromHandle(v.windowHandle);
}
// Graphics stand out from the window's back colour as colour 7 does, dark or light.
render::RenderOptions optionsOn(const platform::PictureBox& box) {
    render::RenderOptions options;
    options.background = box.backColor().rgb();
    options.foreground = render::inkOn(options.background);
    options.selection = render::selectionOn(options.background, options.foreground);
    return options;
}
}  // namespace

void refreshView(Session&, engine::Drawing& d, engine::View& v) {
    platform::PictureBox* box = boxOf(v);
    if (!box) return;
    syncWindowSize(v);
    QImage& surface = box->surface();
    render::RenderOptions options = optionsOn(*box);
    options.lineweights = v.lineweights;
    render::renderView(d, v, surface, options);
    box->flush();
}

void drawGraphicInView(Session&, engine::Drawing& d, engine::View& v, engine::GraphicId g) {
    platform::PictureBox* box = boxOf(v);
    if (!box) return;
    syncWindowSize(v);
    render::RenderOptions options = optionsOn(*box);
    // Keeps the picture already on the surface and draws the one graphic over it.
    options.clear = false;
    options.lineweights = v.lineweights;
    render::renderGraphic(d, v, g, box->surface(), options);
    box->flush();
}

}  // namespace quillex::objects
