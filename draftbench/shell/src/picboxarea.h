#pragma once

#include "draftbench/routines/mainform.h"
#include "platform/picturebox.h"

namespace draftbench {

// The drawing area of the main window as the engine routines see it.
class PicBoxArea : public PictureArea {
  public:
    explicit PicBoxArea(platform::PictureBox& box) : box_(box) {}

    std::int32_t hWnd() const override { return box_.handle(); }
    platform::TwipsRect placement() const override { return platform::geometryTwips(box_); }
    void Refresh() override { box_.refresh(); }
    void Cls() override { box_.cls(); }
    QColor BackColor() const override { return box_.backColor(); }
    platform::DrawMode DrawMode() const override { return box_.drawMode(); }
    void setDrawMode(platform::DrawMode mode) override { box_.setDrawMode(mode); }
    void setDrawWidth(int width) override { box_.setDrawWidth(width); }
    // A colour given with the line is used for it alone; the fore colour stays.
    void Line(double x1, double y1, double x2, double y2, const QColor& color) override {
        const QColor fore = box_.foreColor();
        box_.setForeColor(color);
        box_.line(x1, y1, x2, y2);
        box_.setForeColor(fore);
    }
    void setMousePointer(platform::MousePointer pointer) override { box_.setMousePointer(pointer); }

  private:
    platform::PictureBox& box_;
};

}  // namespace draftbench
