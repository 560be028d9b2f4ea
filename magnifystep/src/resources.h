#pragma once

#include <QImage>
#include <QString>

// The library's resources: its two button bitmaps and its texts, by resource number.
namespace magnifystep {

inline constexpr int kSmallPictureResource = 101;  // 16 x 15
inline constexpr int kLargePictureResource = 102;  // 24 x 23
inline constexpr int kPictureLoadFailedText = 113;

// The library's title, the caption of its message boxes.
inline constexpr char16_t kLibraryTitle[] = u"MagnifyStep";

// Loads bitmap resource `id` as a picture; raises automation::Error when the library holds no
// such bitmap or its data does not decode.
QImage loadBitmapResource(int id);

// The library's resource text `id`; empty for a number it does not hold.
QString resourceText(int id);

// While it lives, bitmap resource `id` reads as missing (tests of the load-failure path).
class BitmapResourceBlock {
  public:
    explicit BitmapResourceBlock(int id);
    ~BitmapResourceBlock();
    BitmapResourceBlock(const BitmapResourceBlock&) = delete;
    BitmapResourceBlock& operator=(const BitmapResourceBlock&) = delete;

  private:
    int id_;
};

}  // namespace magnifystep
