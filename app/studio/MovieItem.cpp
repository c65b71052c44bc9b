#include "app/studio/MovieItem.h"

#include "libwidgets/style/DarkUX.h"

#include <QPainter>
#include <QPainterPath>

QPixmap MovieItem::makeIcon(const QImage& image, int width, int height, int radius)
{
    QPixmap pixmap(qMax(width, 1), qMax(height, 1));
    DarkUX* look = DarkUX::instance();
    const QColor light = look ? look->color(0) : QColor(90, 90, 90);
    const QColor dark = look ? look->color(1) : QColor(60, 60, 60);
    QPainter painter(&pixmap);
    for (int y = 0; y < height; y += 8)
        for (int x = 0; x < width; x += 8)
            painter.fillRect(x, y, 8, 8, ((x / 8 + y / 8) % 2 == 0) ? light : dark);
    if (!image.isNull()) {
        const QSize fitted = image.size().scaled(width, height, Qt::KeepAspectRatio);
        const QRect target((width - fitted.width()) / 2, (height - fitted.height()) / 2, fitted.width(),
                           fitted.height());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(target, radius, radius);
        painter.setClipPath(clip);
        painter.drawImage(target, image);
    }
    return pixmap;
}
