/*
 * Ignoring a wheel event makes Qt offer it to the parent.
 */
#include "libwidgets/widgets/small/Dial.h"

#include <QWheelEvent>

Dial::Dial(QWidget* parent)
    : QDial(parent)
{
}

Dial::~Dial() = default;

void Dial::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}
