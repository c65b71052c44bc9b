/*
 * Starts drags itself so that they can carry a picture. The picture covers the visible part of the
 * viewport and keeps the selected items at their on-screen places, which lets the pointer's
 * viewport position serve as the hot spot.
 */
#include "libwidgets/widgets/small/SimpleListWidget.h"

#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QPainter>

SimpleListWidget::SimpleListWidget(QWidget* parent)
    : QListWidget(parent)
{
}

SimpleListWidget::~SimpleListWidget() = default;

QPixmap SimpleListWidget::dragPixmap() const
{
    const QRect bounds = viewport()->visibleRegion().boundingRect();
    // With nothing visible there is no size to paint on, so the drag gets a null pixmap.
    if (bounds.isEmpty())
        return QPixmap();
    QPixmap pixmap(bounds.size());
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    for (const QModelIndex& index : selectedIndexes()) {
        const QRect r = visualRect(index);
        p.drawPixmap(r, viewport()->grab(r));
    }
    return pixmap;
}

void SimpleListWidget::startDrag(Qt::DropActions supportedActions)
{
    auto* drag = new QDrag(this);
    drag->setMimeData(model()->mimeData(selectedIndexes()));
    drag->setPixmap(dragPixmap());
    drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()));
    drag->exec(supportedActions, Qt::MoveAction);
}
