#pragma once

#include <QImage>

namespace platform {

// Puts an image on the system clipboard (as a bitmap); false when there is no clipboard or
// the image is null.
bool putClipboardImage(const QImage& image);
// The clipboard's image; a null image when it holds none.
QImage clipboardImage();

}  // namespace platform
