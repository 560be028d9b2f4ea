#pragma once

#include <QImage>
#include <memory>
#include <span>

#include "automation/dispatch.h"

namespace magnifystep {

// A picture handed to the host as an automation object, so it crosses any dispatch boundary.
// Members, in slot order:
//   Type    16-bit integer, 1 (a bitmap)
//   Width   32-bit integer, pixels
//   Height  32-bit integer, pixels
//   Pixels  two-dimensional array (x from 0 to Width - 1, y from 0 to Height - 1, top row
//           first) of 32-bit colours &H00RRGGBB; magenta (&H00FF00FF) is the background
class Picture : public automation::Dispatchable<Picture> {
  public:
    static constexpr std::string_view kTypeName = "Picture";
    static std::span<const automation::Member<Picture>> members();

    explicit Picture(QImage image) : image_(std::move(image)) {}
    const QImage& image() const { return image_; }

  private:
    automation::Variant Type(automation::Args&);
    automation::Variant Width(automation::Args&);
    automation::Variant Height(automation::Args&);
    automation::Variant Pixels(automation::Args&);

    QImage image_;
};

}  // namespace magnifystep
