/*
 * Chooses the view background and paints the checkerboard into an image the caller keeps, so a
 * repeat at the same size costs one image draw.
 */
#include "app/render/Checkerboard.h"

#include "app/project/ProjectManager.h"
#include "libwidgets/style/DarkUX.h"

#include <QPainter>

Checkerboard::Background Checkerboard::preference()
{
    ProjectManager* project = ProjectManager::instance();
    return project && project->backgroundColor == BlackBackground ? BlackBackground : CheckerboardBackground;
}

void Checkerboard::draw(QPainter& painter, QImage& cache, const QRect& rect)
{
    const double k = painter.transform().m11();
    // The image is sized in the painter's scaled pixels: a 100x50 rect at scale 1.5 gets a 150x75
    // image.
    const QSize size(qRound(rect.width() * k), qRound(rect.height() * k));
    if (size.isEmpty())
        return;
    if (cache.size() != size) {
        cache = QImage(size, QImage::Format_ARGB32_Premultiplied);
        DarkUX* dark = DarkUX::instance();
        const QColor light = dark ? dark->color(0) : QColor(64, 64, 64);
        const QColor darker = dark ? dark->color(1) : QColor(48, 48, 48);
        QImage tile(16, 16, QImage::Format_ARGB32_Premultiplied);
        tile.fill(light);
        {
            // This painter ends with the block, before the tile is handed to the brush.
            QPainter t(&tile);
            t.fillRect(QRect(0, 0, 8, 8), darker);
            t.fillRect(QRect(8, 8, 8, 8), darker);
        }
        QPainter p(&cache);
        // Squares stay 8 units of rect at whatever scale, 12 image pixels at 1.5.
        p.scale(k, k);
        p.fillRect(QRect(0, 0, rect.width(), rect.height()), QBrush(tile));
    }
    painter.drawImage(QRectF(rect), cache);
}
