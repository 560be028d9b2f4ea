#include "quillex/render/contrast.h"

#include <array>
#include <cmath>

namespace quillex::render {

namespace {

double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The relative luminance of sRGB, 0 for black to 1 for white.
double luminance(QRgb c) {
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

bool near(QRgb a, QRgb b) {
    // Closer than this in RGB is hard to tell apart at a line's width.
    constexpr int kApart = 96;
    const int r = qRed(a) - qRed(b), g = qGreen(a) - qGreen(b), bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl < kApart * kApart;
}

}  // namespace

QRgb inkOn(QRgb background) {
    // Black and white stand out equally where (L + 0.05)^2 = 1.05 * 0.05.
    const double l = luminance(background) + 0.05;
    return l * l >= 1.05 * 0.05 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
}

QRgb selectionOn(QRgb background, QRgb ink) {
    // Each two of these are more than twice kApart apart, so the background and the ink can
    // rule out one each at most.
    constexpr std::array<QRgb, 3> kChoices{0xff0078d7u, 0xffff8000u, 0xffc800c8u};
    for (const QRgb choice : kChoices)
        if (!near(choice, background) && !near(choice, ink)) return choice;
    return kChoices.back();
}

}  // namespace quillex::render
