/*
 * Builds and combines affine placements, each a 3x3 matrix plus a translation. A block reference
 * yields one placement per array cell, and the composition, determinant and stretch bound work on
 * placements from any source.
 */
#include "quillex/engine/reference.h"

#include <cmath>

#include "quillex/engine/curve.h"

namespace quillex::engine {

// The inner placement acts first, so its translation is carried through this one; the order of the
// operands matters.
Placement Placement::operator*(const Placement& inner) const {
    Placement out;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] =
                m[i][0] * inner.m[0][j] + m[i][1] * inner.m[1][j] + m[i][2] * inner.m[2][j];
    out.t = apply(inner.t);
    return out;
}

// Negative when the placement mirrors, as with a single negative scale factor, and zero when it
// flattens space.
double Placement::determinant() const {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

double Placement::stretch() const {
    // The Frobenius norm, which no stretch of a length exceeds.
    double sum = 0;
    for (const auto& row : m)
        for (const double v : row) sum += v * v;
    return std::sqrt(sum);
}

Placement BlockReference::placement(Point3 at, std::int32_t column, std::int32_t row) const {
    Point3 x, y;
    planeAxes(normal, x, y);
    const Point3 z = unit(normal);
    const double c = std::cos(rotation), s = std::sin(rotation);
    // In the reference's plane: turned, then scaled; the array's cells step along the turned
    // axes, unscaled.
    const double cellX = column * columnSpacing, cellY = row * rowSpacing;
    // At a quarter turn c is 0 and s is 1, so cellX 10 with cellY 0 steps 10 along y.
    const Point3 offset = x * (c * cellX - s * cellY) + y * (s * cellX + c * cellY);
    const Point3 axes[3] = {x * c + y * s, x * -s + y * c, z};
    const double factors[3] = {scale.x, scale.y, scale.z};
    Placement p;
    for (int i = 0; i < 3; ++i) {
        const double column3[3] = {axes[i].x * factors[i], axes[i].y * factors[i],
                                   axes[i].z * factors[i]};
        // Each scaled axis fills a column, not a row, because operator* multiplies matrices that
        // act on column vectors.
        for (int k = 0; k < 3; ++k) p.m[k][i] = column3[k];
    }
    p.t = at + offset;
    return p;
}

}  // namespace quillex::engine
