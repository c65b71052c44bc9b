#pragma once
// How the operator's mouse, wheel and key events become a page's input. The caller's event is
// valid only during the call, so what the page needs is copied into plain records first; the
// records are turned into the events sent to the page on the user-interface thread.
//
// Rules kept: the right button never clicks (no context menu), a double click is one press
// with click count 2, click positions are rounded (halves upward), wheel positions truncated,
// one wheel step of 120 scrolls 60 pixels, only key presses are sent and their modifiers come
// from the key itself, never from the keyboard state. Pure functions; any thread.

#include <QEvent>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <memory>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

// The browser's mouse buttons.
enum MouseButtonType { MBT_LEFT = 0, MBT_MIDDLE = 1, MBT_RIGHT = 2 };

// Modifier flags of page input events.
enum EventFlag {
    EVENTFLAG_NONE = 0,
    EVENTFLAG_SHIFT_DOWN = 2,
    EVENTFLAG_CONTROL_DOWN = 4,
    EVENTFLAG_ALT_DOWN = 8,
    EVENTFLAG_LEFT_MOUSE_BUTTON = 16,
    EVENTFLAG_MIDDLE_MOUSE_BUTTON = 32,
    EVENTFLAG_RIGHT_MOUSE_BUTTON = 64
};

enum class MouseAction { Press, Release, DoubleClick, Move };

struct MouseInput {
    MouseAction action = MouseAction::Move;
    QPointF position;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons = Qt::NoButton;
};

struct WheelInput {
    QPointF position;
    QPoint angleDelta; // in eighths of a degree, 120 a step
    Qt::MouseButtons buttons = Qt::NoButton;
};

struct KeyInput {
    int key = 0;
    quint32 nativeVirtualKey = 0;
    QString text;
};

MouseButtonType getMouseButtons(QMouseEvent* event);
int getKeyModifiers(QKeyEvent* event);

MouseInput mouseInput(const QMouseEvent* event, MouseAction action);
WheelInput wheelInput(const QWheelEvent* event);
KeyInput keyInput(const QKeyEvent* event);

MouseButtonType mouseButtonType(Qt::MouseButton button, Qt::MouseButtons held);
int keyModifierFlags(int key);
// The held-button flags of a mouse or wheel event.
int heldButtonFlags(Qt::MouseButtons held);
QPoint clickPosition(const QPointF& position);
QPoint wheelPosition(const QPointF& position);
// The scroll amount in pixels of a wheel delta: delta / 120 * 3 * 20, truncated.
int wheelPixels(int delta);

// The event the page receives for each record; null when nothing is sent (a right-button
// click). wheelScrollLines is the desktop's lines per wheel step, by which the page multiplies.
std::unique_ptr<QEvent> pageMouseEvent(const MouseInput& input);
std::unique_ptr<QEvent> pageWheelEvent(const WheelInput& input, int wheelScrollLines);
std::unique_ptr<QEvent> pageKeyEvent(const KeyInput& input);
