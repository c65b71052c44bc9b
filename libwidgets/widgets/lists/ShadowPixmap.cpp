/*
 * Renders a blurred bar and stretches it over the top and bottom edges of a viewport. The pixmap
 * is made anew on each call that has an edge to draw.
 */
#include "libwidgets/widgets/lists/ShadowPixmap.h"

#include <QImage>
#include <QPainter>

// Exported by Qt Widgets without a public header.
void qt_blurImage(QPainter* p, QImage& blurImage, qreal radius, bool quality, bool alphaOnly, int transposed = 0);

namespace ShadowPixmap {

QPixmap edgeShadow()
{
    QImage image(30, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRect(0, 0, 30, 6);
    }
    QPixmap pixmap(30, 30);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    qt_blurImage(&p, image, 30, false, false);
    return pixmap;
}

void paintEdgeShadows(QPainter& painter, int width, int height, bool top, bool bottom)
{
    if (!top && !bottom)
        return;
    const QPixmap shadow = edgeShadow();
    // A fragment is placed by its centre: width 300 gives centre (150, 15) and horizontal scale
    // 10, so the 30 pixels span 0 to 300.
    const QPainter::PixmapFragment fragment =
        QPainter::PixmapFragment::create(QPointF(width / 2.0, 15), QRectF(0, 0, 30, 30), width / 30.0, 1, 0, 1);
    if (top)
        painter.drawPixmapFragments(&fragment, 1, shadow);
    if (bottom) {
        painter.save();
        // With the origin at the lower edge and y reversed, the same fragment covers the last 30
        // rows upside down; at height 200, y 0 maps to 200 and y 30 to 170.
        painter.translate(0, height);
        painter.scale(1, -1);
        painter.drawPixmapFragments(&fragment, 1, shadow);
        painter.restore();
    }
}

} // namespace ShadowPixmap
