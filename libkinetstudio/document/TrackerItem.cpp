/*
 * Keeps the base rectangle of a canvas item and derives its bounding rectangle and handle squares
 * from it. Setting the rectangle through setBaseRect rebuilds the handles at once, so the two stay
 * in step.
 */
#include "libkinetstudio/document/TrackerItem.h"

#include "libkinetstudio/tools/path/PathTool.h"

#include <QGraphicsScene>
#include <QGraphicsView>

namespace KStudio {

TrackerItem::TrackerItem() = default;
TrackerItem::~TrackerItem() = default;

QRectF TrackerItem::boundingRect() const
{
    if (flags() & ItemHasNoContents)
        return QRectF();
    return m_originalBoundingRect ? baseRect() : m_baseRect;
}

void TrackerItem::setBaseRect(const QRectF& rect)
{
    m_baseRect = rect;
    updateTracker();
}

void TrackerItem::updateTracker()
{
    constexpr qreal Size = 8;
    const QRectF r = m_baseRect;
    auto at = [](const QPointF& c) { return QRectF(c.x() - Size / 2, c.y() - Size / 2, Size, Size); };
    // Eight squares run clockwise around the rectangle from its top left corner, then come one at
    // the item's origin and one 16 to its right. For a rectangle at 0,0 the first covers -4,-4 to
    // 4,4.
    m_handles = {at(r.topLeft()),     at({r.center().x(), r.top()}),    at(r.topRight()),
                 at({r.right(), r.center().y()}), at(r.bottomRight()), at({r.center().x(), r.bottom()}),
                 at(r.bottomLeft()),  at({r.left(), r.center().y()}),   at(QPointF(0, 0)),
                 at(QPointF(Size * 2, 0))};
}

void TrackerItem::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

PathToolSelection* TrackerItem::pathToolSelection() const
{
    return pathTool ? static_cast<PathToolSelection*>(pathTool->selection()) : nullptr;
}

double TrackerItem::viewScale() const
{
    const QGraphicsScene* s = scene();
    if (!s || s->views().isEmpty())
        return 1.0;
    // Only the first view's horizontal scale counts.
    return s->views().first()->transform().m11();
}

} // namespace KStudio
