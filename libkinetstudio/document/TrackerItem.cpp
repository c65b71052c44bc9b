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
    return s->views().first()->transform().m11();
}

} // namespace KStudio
