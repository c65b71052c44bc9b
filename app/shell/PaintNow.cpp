#include "app/shell/PaintNow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

void paintNow(QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return;
    // Only the layouts' own requests, and only this widget's: they place its children, nothing
    // else that is queued runs.
    QCoreApplication::sendPostedEvents(widget, QEvent::LayoutRequest);
    for (QWidget* child : widget->findChildren<QWidget*>())
        QCoreApplication::sendPostedEvents(child, QEvent::LayoutRequest);
    widget->repaint();
}
