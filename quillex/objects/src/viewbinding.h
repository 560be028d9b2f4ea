#pragma once

// The tie between an engine view and the picture box it draws into: the window's pixel size
// follows the picture box, and an AutoFit view refits and redraws when the box is resized.

#include <memory>

#include "quillex/engine/drawing.h"

#include <QObject>

namespace quillex::objects {

struct Session;

class ViewBinding : public QObject {
  public:
    ViewBinding(std::weak_ptr<Session> session, engine::DrawingId d, engine::ViewId v,
                std::int32_t handle);
    ~ViewBinding();

  private:
    void resized();
    std::weak_ptr<Session> session_;
    engine::DrawingId drawing_;
    engine::ViewId view_;
    std::int32_t handle_;
};

// Whether a picture box with this handle exists in the process.
bool windowExists(std::int32_t handle);
// Takes the bound window's pixel size into the view (nothing when unbound).
void syncWindowSize(engine::View& v);

}  // namespace quillex::objects
