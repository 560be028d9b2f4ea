#pragma once

// The pictures images show, read from their files once and kept for later redraws.

#include <string>

#include <QImage>

namespace quillex::render {

// The picture of an image whose drawing lies at `drawing` (empty: never saved) naming `file`:
// the file as named when it is there, else the file of that name next to the drawing (a
// drawing and its pictures moved together, or from another system's folders). nullptr when
// neither is found or readable.
const QImage* pictureOf(const std::string& drawing, const std::string& file);

}  // namespace quillex::render
