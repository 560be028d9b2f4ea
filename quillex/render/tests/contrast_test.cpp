// The ink and selection colours chosen for a background.

#include <gtest/gtest.h>

#include "quillex/render/contrast.h"

namespace {

using quillex::render::inkOn;
using quillex::render::selectionOn;

// Both constants carry full alpha, as qRgb() results do, so the exact QRgb comparisons below cover
// alpha as well as colour.
constexpr QRgb kBlack = 0xff000000u, kWhite = 0xffffffffu;

TEST(Contrast, InkIsBlackOnLightBackgroundsAndWhiteOnDarkOnes) {
    const struct {
        QRgb background;
        QRgb ink;
    } cases[] = {
        {kWhite, kBlack},
        {kBlack, kWhite},
        {qRgb(0x20, 0x40, 0x60), kWhite},
        // By luminance, not by the sum of the channels: green is light, blue is dark.
        {qRgb(0, 255, 0), kBlack},
        {qRgb(0, 0, 255), kWhite},
        {qRgb(255, 0, 0), kBlack},
        {qRgb(255, 255, 0), kBlack},
        // Either side of the grey where both stand out alike.
        {qRgb(0x7a, 0x7a, 0x7a), kBlack},
        {qRgb(0x70, 0x70, 0x70), kWhite},
    };
    for (const auto& c : cases) EXPECT_EQ(inkOn(c.background), c.ink) << std::hex << c.background;
}

// The usual blue is expected exactly on plain black and white; elsewhere only a minimum distance
// is required, which leaves the choice of colour open.
TEST(Contrast, TheSelectionStandsApartFromBackgroundAndInk) {
    const QRgb blue = qRgb(0, 120, 215);
    EXPECT_EQ(selectionOn(kWhite, kBlack), blue) << "the usual colour on the usual background";
    EXPECT_EQ(selectionOn(kBlack, kWhite), blue);
    const QRgb backgrounds[] = {kWhite,
                                kBlack,
                                blue,
                                qRgb(0, 100, 200),
                                qRgb(255, 128, 0),
                                qRgb(200, 0, 200),
                                qRgb(0x20, 0x40, 0x60)};
    // Inks other than the automatic one are tried too. With blue as ink or background the usual
    // selection would be at distance 0, so selectionOn has to return another colour.
    for (const QRgb background : backgrounds)
        for (const QRgb ink : {inkOn(background), blue, qRgb(255, 140, 20), qRgb(190, 10, 190)}) {
            const QRgb selection = selectionOn(background, ink);
            for (const QRgb other : {background, ink}) {
                const int r = qRed(selection) - qRed(other), g = qGreen(selection) - qGreen(other),
                          b = qBlue(selection) - qBlue(other);
                // Squared RGB distance, alpha left out, must reach 96 * 96 = 9216. Blue on qRgb(0,
                // 100, 200) gives 0 + 20 * 20 + 15 * 15 = 625, too close to pass.
                EXPECT_GE(r * r + g * g + b * b, 96 * 96)
                    << std::hex << background << " " << ink << " " << selection;
            }
        }
}

}  // namespace
