/*
 * Builds an icon from an automation picture by reading its size, checking the pixel array against
 * that size and copying the pixels one by one.
 */
#include "toolpicture.h"

#include <QImage>
#include <QPixmap>

#include "automation/error.h"
#include "automation/ref.h"

namespace quillex::app {

QIcon toolIcon(const automation::ObjectRef& object) {
    if (!object) return {};
    const automation::Ref picture(object);
    const std::int32_t w = picture.get("Width").toI4();
    const std::int32_t h = picture.get("Height").toI4();
    // The upper limit keeps the image within 1024 x 1024 x 4 bytes, 4 MiB.
    if (w <= 0 || h <= 0 || w > 1024 || h > 1024)
        throw automation::Error(automation::Error::kInvalidCall,
                                "The tool's picture has an unusable size");
    const automation::Variant pixels = picture.get("Pixels");
    const automation::Array& a = pixels.array();
    if (a.dimensions() != 2 || a.bound(0).count != w || a.bound(1).count != h)
        throw automation::Error(automation::Error::kInvalidCall,
                                "The tool's picture does not match its size");
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The first dimension is x, and indices start from the array's own lower bounds. The
            // mask drops the top byte, so 0x12FF00FF still counts as magenta.
            const auto rgb =
                static_cast<std::uint32_t>(a.at(a.lower(0) + x, a.lower(1) + y).toI4()) & 0xFFFFFFu;
            image.setPixel(x, y, rgb == 0xFF00FFu ? 0u : (0xFF000000u | rgb));
        }
    }
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace quillex::app
