#pragma once
// One pointer event as the tools see it: a wrapped Qt mouse, graphics-scene mouse, graphics-scene
// wheel, tablet, touch or wheel event with the pointer position in document coordinates. The
// wrapped event is not owned and must outlive the pointer event; a tool accepts or ignores the
// pointer event by accepting or ignoring the wrapped one.

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QTouchEvent>

class QEvent;
class QGraphicsSceneMouseEvent;
class QGraphicsSceneWheelEvent;
class QMouseEvent;
class QTabletEvent;
class QWheelEvent;

namespace KStudio {

struct TouchPoint {
    QTouchEvent::TouchPoint touchPoint;
    QPointF point;
    QPointF lastPoint;
};

class PointerEvent {
public:
    PointerEvent(QMouseEvent* event, const QPointF& point);
    PointerEvent(QGraphicsSceneMouseEvent* event, const QPointF& point);
    PointerEvent(QGraphicsSceneWheelEvent* event, const QPointF& point);
    PointerEvent(QTabletEvent* event, const QPointF& point);
    PointerEvent(QWheelEvent* event, const QPointF& point);
    PointerEvent(QTouchEvent* event, const QPointF& point, const QList<TouchPoint>& touchPoints);
    PointerEvent(PointerEvent* event, const QPointF& point);
    PointerEvent(const PointerEvent& other);
    PointerEvent& operator=(const PointerEvent&) = delete;
    ~PointerEvent();

    void accept();
    void ignore();
    bool isAccepted() const;

    Qt::MouseButton button() const;
    Qt::MouseButtons buttons() const;
    QPoint globalPos() const;
    QPoint pos() const;
    int x() const;
    int y() const;
    Qt::KeyboardModifiers modifiers() const;
    qreal pressure() const;
    qreal rotation() const;
    qreal tangentialPressure() const;
    int xTilt() const;
    int yTilt() const;
    int z() const;
    int delta() const;
    Qt::Orientation orientation() const;
    int rotationX() const;
    int rotationY() const;
    int rotationZ() const;
    bool isTabletEvent() const;
    void setTabletButton(Qt::MouseButton button);

    QPointF point;
    QList<TouchPoint> touchPoints;
    QEvent* event;

private:
    struct Private;
    Private* d;
};

} // namespace KStudio
