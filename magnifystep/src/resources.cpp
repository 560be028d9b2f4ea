/*
 * Decodes embedded bitmaps and supplies texts by resource number. A load checks the set of blocked
 * numbers first, so a blocked bitmap fails exactly as an absent one does.
 */
#include "resources.h"

#include <set>
#include <string>

#include "automation/error.h"
#include "bitmapdata.h"

namespace magnifystep {

namespace {

// A multiset lets blocks on one number overlap: with two alive for 101, ending one still leaves
// 101 blocked.
std::multiset<int>& blockedBitmaps() {
    static std::multiset<int> blocked;
    return blocked;
}

}  // namespace

QImage loadBitmapResource(int id) {
    const std::span<const unsigned char> bytes =
        blockedBitmaps().contains(id) ? std::span<const unsigned char>{} : bitmapResourceData(id);
    if (bytes.empty())
        throw automation::Error(automation::Error::kFileNotFound,
                                "the library holds no bitmap " + std::to_string(id));
    QImage image;
    // Naming the format keeps Qt from guessing it from the data.
    if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP"))
        throw automation::Error(automation::Error::kAutomationError,
                                "bitmap " + std::to_string(id) + " does not decode");
    return image;
}

QString resourceText(int id) {
    switch (id) {
        case kPictureLoadFailedText:
            return QStringLiteral("The MagnifyStep button picture could not be loaded: ");
        default:
            return {};
    }
}

BitmapResourceBlock::BitmapResourceBlock(int id) : id_(id) {
    blockedBitmaps().insert(id);
}

BitmapResourceBlock::~BitmapResourceBlock() {
    // Erasing through the iterator removes one entry; erasing by value would also lift other live
    // blocks on the same number.
    blockedBitmaps().erase(blockedBitmaps().find(id_));
}

}  // namespace magnifystep
