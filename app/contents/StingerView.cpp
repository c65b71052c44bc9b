/*
 * Shows the stinger item on a fixed canvas scaled to the window. A resize changes only the view's
 * transform; the next drawBackground() notices the new zoom and has updateBackground() rebuild the
 * cached checkerboard, which other repaints reuse.
 */
#include "app/contents/StingerView.h"

#include "app/contents/StingerItem.h"
#include "libwidgets/style/DarkUX.h"

#include <QGraphicsScene>
#include <QPainter>

StingerView::StingerView(QWidget* parent) : QGraphicsView(parent)
{
    if (!scene()) {
        auto* canvas = new QGraphicsScene(this);
        canvas->setItemIndexMethod(QGraphicsScene::NoIndex);
        canvas->setSceneRect(0, 0, 1280, 720);
        setScene(canvas);
        stingerItem = new StingerItem;
        stingerItem->setZValue(1);
        // The scene takes ownership of the item and is itself a child of the view, so nothing is
        // deleted by hand.
        canvas->addItem(stingerItem);
        fitInWindow();
    }
}

StingerView::~StingerView() = default;

void StingerView::fitInWindow()
{
    if (!scene())
        return;
    const QRectF r = scene()->sceneRect();
    // For the 720 high canvas the margin is 36, so an area of 1352 x 792 is fitted.
    const double m = r.height() / 20.0;
    fitInView(QRectF(r.x() - m, r.y() - m, r.width() + 2 * m, r.height() + 2 * m), Qt::KeepAspectRatio);
    centerOn(r.x() + r.width() * 0.5, r.y() + r.height() * 0.5);
}

void StingerView::resizeEvent(QResizeEvent*)
{
    fitInWindow();
}

void StingerView::drawBackground(QPainter* painter, const QRectF&)
{
    const QTransform kept = painter->transform();
    // The background image is made in view pixels, so it is drawn without the zoom and its squares
    // stay 8 pixels wide at each scale. The painter's transform is put back afterwards.
    painter->resetTransform();
    const double zoom = transform().m11();
    if (zoom != m_zoom || m_background.isNull()) {
        m_zoom = zoom;
        updateBackground();
    }
    painter->drawImage(mapFromScene(QPointF(0, 0)), m_background);
    painter->setTransform(kept);
}

void StingerView::updateBackground()
{
    DarkUX* look = DarkUX::instance();
    const QColor light = look ? look->color(0) : QColor();
    const QColor dark = look ? look->color(1) : QColor();
    const QRect whole = scene() ? scene()->sceneRect().toRect() : QRect();
    const QRect mapped = transform().mapRect(whole);
    // At zoom 0.5 the image is 640 x 360. The minimum of 1 avoids a null image, which could not be
    // painted on.
    m_background = QImage(qMax(1, mapped.width()), qMax(1, mapped.height()), QImage::Format_ARGB32);
    QImage tile(16, 16, QImage::Format_ARGB32);
    tile.fill(light);
    QPainter tilePainter(&tile);
    // Two dark squares on one diagonal are enough: repeating the tile makes the checkerboard.
    tilePainter.fillRect(0, 0, 8, 8, dark);
    tilePainter.fillRect(8, 8, 8, 8, dark);
    tilePainter.end();
    QPainter painter(&m_background);
    painter.fillRect(m_background.rect(), QBrush(tile));
}
