#pragma once

// The picture most render tests look at: 200 x 100 pixels showing (0,0)-(20,10), 10 pixels
// per unit, y up; pixel (x, y) holds the world point (x / 10, 10 - y / 10) at its top left
// corner.

#include <QColor>
#include <QImage>

#include "quillex/engine/drawing.h"
#include "quillex/engine/view.h"
#include "quillex/render/render.h"

namespace quillex::render::testing {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

inline engine::View tenPixelsPerUnit() {
    engine::View v;
    v.pixelWidth = 200;
    v.pixelHeight = 100;
    v.rect = {0, 10, 20, 10};
    return v;
}

// The view drawn on a surface filled with `unpainted` first, so that what nothing drew shows.
inline QImage drawnOver(QColor unpainted, const engine::Drawing& d, const engine::View& v,
                        const RenderOptions& options = {}) {
    QImage img(v.pixelWidth, v.pixelHeight, QImage::Format_RGB32);
    img.fill(unpainted);
    renderView(d, v, img, options);
    return img;
}

}  // namespace quillex::render::testing
