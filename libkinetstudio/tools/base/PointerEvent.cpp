/*
 * Gives tools one interface over Qt's mouse, wheel, tablet, touch and graphics-scene events. Each
 * constructor from a Qt event records it in the slot for its class, and the accessors test the
 * slots in turn, falling back to a neutral value. The wrapped event is not owned, so it must
 * outlive the wrapper and its copies. Accepting or ignoring goes straight to that event and is
 * seen by every wrapper around it.
 */
#include "libkinetstudio/tools/base/PointerEvent.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QWheelEvent>

#include <cmath>

namespace KStudio {

// A constructor from a Qt event sets one of these pointers and leaves the others null, so the
// order in which accessors test them does not change the result.
struct PointerEvent::Private {
    QTabletEvent* tabletEvent = nullptr;
    QMouseEvent* mouseEvent = nullptr;
    QWheelEvent* wheelEvent = nullptr;
    QTouchEvent* touchEvent = nullptr;
    QGraphicsSceneMouseEvent* gsMouseEvent = nullptr;
    QGraphicsSceneWheelEvent* gsWheelEvent = nullptr;
    // Answers button() and buttons() for tablet and touch events; it stays NoButton until
    // setTabletButton is called.
    Qt::MouseButton tabletButton = Qt::NoButton;
    QPoint globalPos;
    QPoint pos;
    int z = 0;
    int rotationX = 0;
    int rotationY = 0;
    int rotationZ = 0;
};

PointerEvent::PointerEvent(QMouseEvent* ev, const QPointF& p) : point(p), event(ev), d(new Private)
{
    d->mouseEvent = ev;
}

PointerEvent::PointerEvent(QGraphicsSceneMouseEvent* ev, const QPointF& p) : point(p), event(ev), d(new Private)
{
    d->gsMouseEvent = ev;
}

PointerEvent::PointerEvent(QGraphicsSceneWheelEvent* ev, const QPointF& p) : point(p), event(ev), d(new Private)
{
    d->gsWheelEvent = ev;
}

PointerEvent::PointerEvent(QTabletEvent* ev, const QPointF& p) : point(p), event(ev), d(new Private)
{
    d->tabletEvent = ev;
}

PointerEvent::PointerEvent(QWheelEvent* ev, const QPointF& p) : point(p), event(ev), d(new Private)
{
    d->wheelEvent = ev;
}

PointerEvent::PointerEvent(QTouchEvent* ev, const QPointF& p, const QList<TouchPoint>& points)
    : point(p), touchPoints(points), event(ev), d(new Private)
{
    d->touchEvent = ev;
}

// Wraps the same event with another point. The private data is copied, so a tablet button set on
// one wrapper later does not reach the other, while the accepted state remains shared.
PointerEvent::PointerEvent(PointerEvent* other, const QPointF& p)
    : point(p), touchPoints(other->touchPoints), event(other->event), d(new Private(*other->d))
{
}

PointerEvent::PointerEvent(const PointerEvent& other)
    : point(other.point), touchPoints(other.touchPoints), event(other.event), d(new Private(*other.d))
{
}

PointerEvent::~PointerEvent()
{
    // Deletes only the private data; the Qt event is left alone.
    delete d;
}

void PointerEvent::accept()
{
    if (event)
        event->accept();
}

void PointerEvent::ignore()
{
    if (event)
        event->ignore();
}

bool PointerEvent::isAccepted() const
{
    return event && event->isAccepted();
}

// Wheel events have no button of their own and end at NoButton, although buttons() does report
// those held during the wheel turn.
Qt::MouseButton PointerEvent::button() const
{
    if (d->mouseEvent)
        return d->mouseEvent->button();
    if (d->tabletEvent || d->touchEvent)
        return d->tabletButton;
    if (d->gsMouseEvent)
        return d->gsMouseEvent->button();
    return Qt::NoButton;
}

Qt::MouseButtons PointerEvent::buttons() const
{
    if (d->mouseEvent)
        return d->mouseEvent->buttons();
    if (d->wheelEvent)
        return d->wheelEvent->buttons();
    if (d->tabletEvent || d->touchEvent)
        return d->tabletButton;
    if (d->gsMouseEvent)
        return d->gsMouseEvent->buttons();
    if (d->gsWheelEvent)
        return d->gsWheelEvent->buttons();
    return Qt::NoButton;
}

QPoint PointerEvent::globalPos() const
{
    if (d->mouseEvent)
        return d->mouseEvent->globalPos();
    // The wheel position is fractional and is rounded to the nearest pixel.
    if (d->wheelEvent)
        return d->wheelEvent->globalPosition().toPoint();
    if (d->tabletEvent)
        return d->tabletEvent->globalPos();
    if (d->gsMouseEvent)
        return d->gsMouseEvent->screenPos();
    if (d->gsWheelEvent)
        return d->gsWheelEvent->screenPos();
    // Reached by touch events, which have no single position to ask for here.
    return d->globalPos;
}

QPoint PointerEvent::pos() const
{
    if (d->mouseEvent)
        return d->mouseEvent->pos();
    if (d->wheelEvent)
        return d->wheelEvent->position().toPoint();
    if (d->tabletEvent)
        return d->tabletEvent->pos();
    if (d->gsMouseEvent)
        return d->gsMouseEvent->pos().toPoint();
    if (d->gsWheelEvent)
        return d->gsWheelEvent->pos().toPoint();
    return d->pos;
}

int PointerEvent::x() const
{
    if (d->tabletEvent)
        return qRound(d->tabletEvent->posF().x());
    // The cast cuts off the fraction where pos() rounds: a wheel position of 10.7 gives 10 here
    // and 11 there. y() does the same.
    if (d->wheelEvent)
        return int(d->wheelEvent->position().x());
    if (d->mouseEvent)
        return qRound(d->mouseEvent->localPos().x());
    return pos().x();
}

int PointerEvent::y() const
{
    if (d->tabletEvent)
        return qRound(d->tabletEvent->posF().y());
    if (d->wheelEvent)
        return int(d->wheelEvent->position().y());
    if (d->mouseEvent)
        return qRound(d->mouseEvent->localPos().y());
    return pos().y();
}

// Touch events are not asked and report NoModifier.
Qt::KeyboardModifiers PointerEvent::modifiers() const
{
    if (d->tabletEvent)
        return d->tabletEvent->modifiers();
    if (d->mouseEvent)
        return d->mouseEvent->modifiers();
    if (d->wheelEvent)
        return d->wheelEvent->modifiers();
    if (d->gsMouseEvent)
        return d->gsMouseEvent->modifiers();
    if (d->gsWheelEvent)
        return d->gsWheelEvent->modifiers();
    return Qt::NoModifier;
}

qreal PointerEvent::pressure() const
{
    // Devices without pressure count as pressing fully, so code that multiplies by the pressure
    // works unchanged for a mouse.
    return d->tabletEvent ? d->tabletEvent->pressure() : 1.0;
}

qreal PointerEvent::rotation() const
{
    return d->tabletEvent ? d->tabletEvent->rotation() : 0.0;
}

qreal PointerEvent::tangentialPressure() const
{
    return d->tabletEvent ? d->tabletEvent->tangentialPressure() : 0.0;
}

int PointerEvent::xTilt() const
{
    return d->tabletEvent ? d->tabletEvent->xTilt() : 0;
}

int PointerEvent::yTilt() const
{
    return d->tabletEvent ? d->tabletEvent->yTilt() : 0;
}

int PointerEvent::z() const
{
    return d->tabletEvent ? int(d->tabletEvent->z()) : 0;
}

int PointerEvent::delta() const
{
    if (d->wheelEvent) {
        const QPoint angle = d->wheelEvent->angleDelta();
        // The vertical angle wins whenever it is not zero; a purely sideways turn such as (-120,
        // 0) gives -120.
        return angle.y() != 0 ? angle.y() : angle.x();
    }
    if (d->gsWheelEvent)
        return d->gsWheelEvent->delta();
    return 0;
}

Qt::Orientation PointerEvent::orientation() const
{
    if (d->wheelEvent) {
        const QPoint angle = d->wheelEvent->angleDelta();
        // The larger angle decides, whatever its sign. Equal angles, including two zeros, count as
        // vertical.
        return std::abs(angle.x()) > std::abs(angle.y()) ? Qt::Horizontal : Qt::Vertical;
    }
    if (d->gsWheelEvent)
        return d->gsWheelEvent->orientation();
    // For events that are not wheel events this is only a placeholder, to go with the delta of 0.
    return Qt::Horizontal;
}

int PointerEvent::rotationX() const
{
    return d->rotationX;
}

int PointerEvent::rotationY() const
{
    return d->rotationY;
}

int PointerEvent::rotationZ() const
{
    return d->rotationZ;
}

bool PointerEvent::isTabletEvent() const
{
    // Looks at the class of the event itself, not at the slots; a null event gives false.
    return event && dynamic_cast<QTabletEvent*>(event) != nullptr;
}

// Has an effect only on tablet and touch events; for the others the button accessors never read
// this value.
void PointerEvent::setTabletButton(Qt::MouseButton button)
{
    d->tabletButton = button;
}

} // namespace KStudio
