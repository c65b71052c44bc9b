#include "app/studio/properties/taskpanel/KeyFocus.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

bool taskpanel::moveFocusByArrow(QWidget* widget, QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up) {
        QKeyEvent tab(event->type(), Qt::Key_Tab, Qt::ShiftModifier);
        QCoreApplication::sendEvent(widget, &tab);
        return true;
    }
    if (event->key() == Qt::Key_Down) {
        QKeyEvent tab(event->type(), Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &tab);
        return true;
    }
    return false;
}
