#pragma once
// The on-screen PTZ joystick painted over the input preview on the PTZ page: a pan/tilt knob at
// the preview's centre and a zoom knob 100 pixels to its right. Dragging a knob sends pan/tilt
// or zoom commands with speeds scaled to the camera protocol's maxima, over the slot's camera
// link or, for a source that controls its own camera (NDI), through the source; releasing it
// sends the stop. A command goes out only when direction or distance changed.
//
// Thread: the user-interface thread. Held by value in the preview.

#include "app/config/preview/JoyStick.h"

#include <QPoint>
#include <QPointF>
#include <QRectF>

class MediaGroup;
class PreviewWidget;
class PtzControl;
class QMouseEvent;
class QPainter;
class QResizeEvent;

class PtzControlDraw {
public:
    explicit PtzControlDraw(PreviewWidget* preview);

    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    void draw(QPainter* painter);
    void resizeEvent(QResizeEvent* event);
    void mousePressEvent(QMouseEvent* event);
    void mouseMoveEvent(QMouseEvent* event);
    void mouseReleaseEvent(QMouseEvent* event);

    QPointF centre() const { return m_centre; }
    QRectF panTiltRect() const { return m_panTiltRect; }
    QRectF zoomRect() const { return m_zoomRect; }

private:
    MediaGroup* group() const;
    // The slot's link, or null; canSend tells whether the source itself takes the commands.
    PtzControl* link(MediaGroup* group, bool* canSend) const;

    bool m_panTiltPressed = false;
    bool m_zoomPressed = false;
    QRectF m_panTiltRect;
    QRectF m_zoomRect;
    QPoint m_pointer;
    QPointF m_centre;
    JoyStick m_joyStick;
    double m_lastDistance = 0.0;
    int m_lastDirection = 0;
    bool m_visible = false;
    PreviewWidget* m_preview;
};
