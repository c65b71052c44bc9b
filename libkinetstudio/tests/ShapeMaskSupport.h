#pragma once
// Binarised raster masks of outlines for comparing a generated shape with an analytic Qt path:
// both are filled with the odd-even rule into the same image under the same transform and
// compared by intersection over union.

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace masktest {

constexpr int kMaskSize = 400;

inline QImage mask(QPainterPath path, const QTransform& toImage)
{
    QImage image(kMaskSize, kMaskSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(toImage);
    path.setFillRule(Qt::OddEvenFill);
    painter.fillPath(path, Qt::black);
    painter.end();
    return image;
}

// Intersection over union of the masks binarised at half coverage.
inline double iou(const QImage& a, const QImage& b)
{
    long both = 0;
    long either = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const bool inA = qAlpha(la[x]) >= 128;
            const bool inB = qAlpha(lb[x]) >= 128;
            both += inA && inB;
            either += inA || inB;
        }
    }
    return either ? double(both) / either : 1.0;
}

// The transform that centres the shape-coordinate rectangle bounds in the image with a margin.
inline QTransform fit(const QRectF& bounds)
{
    const double scale = (kMaskSize - 40) / qMax(bounds.width(), bounds.height());
    QTransform t;
    t.translate(kMaskSize / 2.0, kMaskSize / 2.0);
    t.scale(scale, scale);
    t.translate(-bounds.center().x(), -bounds.center().y());
    return t;
}

inline double overlap(const QPainterPath& shape, const QPainterPath& reference)
{
    const QTransform t = fit(reference.boundingRect().united(shape.boundingRect()));
    return iou(mask(shape, t), mask(reference, t));
}

} // namespace masktest
