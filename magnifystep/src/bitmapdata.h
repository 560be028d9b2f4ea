#pragma once

#include <span>

namespace magnifystep {

// The bytes of an embedded BMP file (generated from resources/bitmap<id>.bmp at configure
// time); empty for a number the library does not hold.
std::span<const unsigned char> bitmapResourceData(int id);

}  // namespace magnifystep
