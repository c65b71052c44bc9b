/*
 * Paints on the viewport, where an item view shows its content, and never calls QListView's
 * painting.
 */
#include "libwidgets/widgets/containers/ListView.h"

#include <QPainter>

ListView::ListView(QWidget* parent)
    : QListView(parent)
{
    // Null makes Qt create a fresh plain viewport.
    setViewport(nullptr);
    setFrameShape(QFrame::NoFrame);
}

void ListView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::darkGray);
    p.drawRoundedRect(QRect(0, 0, viewport()->width(), viewport()->height()), 6, 6);
}
