#pragma once
// For effects that only move pixels: a CPU sampler of the smooth test picture, so an effect's
// output can be compared with "the source sampled at the position the formula gives".

#include "libeffect/tests/FamilyTestSupport.h"

#include <QPointF>
#include <cmath>
#include <functional>
#include <optional>

namespace familytest {

// Texel (i, j), j counted from the bottom row: red 2i, green 3j, blue 90, opaque. Linear in
// both directions, so bilinear sampling of it is exact.
inline QImage gradientPicture()
{
    QImage img = premultiplied(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            img.setPixelColor(x, y, QColor(2 * x, 3 * (kHeight - 1 - y), 90, 255));
    return img;
}

enum class Wrap { Clamp, Repeat };

// The gradient picture sampled at texture position tc with linear filtering.
inline QColor sampleGradient(const QPointF& tc, Wrap wrap)
{
    auto axis = [wrap](double s, int n) {
        if (wrap == Wrap::Repeat) {
            double p = s * n - 0.5;
            // Between the last and the first texel the repeat blends the two ends.
            double f = p - std::floor(p);
            int i0 = int(std::floor(p));
            int a = ((i0 % n) + n) % n;
            int b = (a + 1) % n;
            return a * (1 - f) + b * f;
        }
        return qBound(0.0, s * n - 0.5, double(n - 1));
    };
    const double i = axis(tc.x(), kWidth);
    const double j = axis(tc.y(), kHeight);
    return QColor(int(std::lround(2 * i)), int(std::lround(3 * j)), 90, 255);
}

// uv of the centre of top-down pixel (x, y) over the whole frame.
inline QPointF pixelUv(int x, int y)
{
    return QPointF((x + 0.5) / kWidth, (kHeight - 1 - y + 0.5) / kHeight);
}

using Mapping = std::function<std::optional<QPointF>(const QPointF& uv)>;

// Compares the output with the mapping on a grid of pixels; a few pixels at seams and
// boundaries may round to the other side, so up to maxOff of them may differ.
inline void expectMapping(const QImage& out, const Mapping& map, Wrap wrap, double maxOff = 0.03, int tolerance = 3)
{
    int total = 0;
    int off = 0;
    QString first;
    for (int y = 1; y < kHeight; y += 5) {
        for (int x = 1; x < kWidth; x += 6) {
            ++total;
            const std::optional<QPointF> tc = map(pixelUv(x, y));
            const QColor e = tc ? sampleGradient(*tc, wrap) : QColor(0, 0, 0, 0);
            QString why;
            if (!tqtest::pixelClose(out, x, y, e.red(), e.green(), e.blue(), e.alpha(), tolerance, &why)) {
                ++off;
                if (first.isEmpty())
                    first = why;
            }
        }
    }
    EXPECT_LE(off, int(total * maxOff)) << off << " of " << total << " pixels differ, first: " << first.toStdString();
}

} // namespace familytest
