/*
 * Turns input in two stages: mouseInput, wheelInput and keyInput copy a caller's Qt event into a
 * record, and the page functions build a new Qt event from that record. In the second stage
 * buttons and modifiers pass through the MBT and EVENTFLAG values, which drops whatever these
 * cannot express. Nothing is kept between calls, so each event is judged on its own.
 */
#include "libwebview/input/InputMapping.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

Qt::MouseButton qtButton(MouseButtonType type)
{
    switch (type) {
    case MBT_MIDDLE:
        return Qt::MiddleButton;
    case MBT_RIGHT:
        return Qt::RightButton;
    case MBT_LEFT:
        break;
    }
    return Qt::LeftButton;
}

Qt::MouseButtons qtButtons(int flags)
{
    Qt::MouseButtons held = Qt::NoButton;
    if (flags & EVENTFLAG_LEFT_MOUSE_BUTTON)
        held |= Qt::LeftButton;
    if (flags & EVENTFLAG_MIDDLE_MOUSE_BUTTON)
        held |= Qt::MiddleButton;
    if (flags & EVENTFLAG_RIGHT_MOUSE_BUTTON)
        held |= Qt::RightButton;
    return held;
}

Qt::KeyboardModifiers qtModifiers(int flags)
{
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (flags & EVENTFLAG_SHIFT_DOWN)
        modifiers |= Qt::ShiftModifier;
    if (flags & EVENTFLAG_CONTROL_DOWN)
        modifiers |= Qt::ControlModifier;
    if (flags & EVENTFLAG_ALT_DOWN)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

} // namespace

// The changed button and the held ones are tested together, left before right before middle: a
// middle press while left is held gives MBT_LEFT. Another button with none of the three held also
// counts as left.
MouseButtonType mouseButtonType(Qt::MouseButton button, Qt::MouseButtons held)
{
    if (button == Qt::LeftButton || (held & Qt::LeftButton))
        return MBT_LEFT;
    if (button == Qt::RightButton || (held & Qt::RightButton))
        return MBT_RIGHT;
    if (button == Qt::MiddleButton || (held & Qt::MiddleButton))
        return MBT_MIDDLE;
    return MBT_LEFT;
}

MouseButtonType getMouseButtons(QMouseEvent* event)
{
    return mouseButtonType(event->button(), event->buttons());
}

// C pressed while Control is held gives EVENTFLAG_NONE; only the press of Control itself carries
// its flag.
int keyModifierFlags(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return EVENTFLAG_SHIFT_DOWN;
    case Qt::Key_Control:
        return EVENTFLAG_CONTROL_DOWN;
    case Qt::Key_Alt:
        return EVENTFLAG_ALT_DOWN;
    default:
        return EVENTFLAG_NONE;
    }
}

int getKeyModifiers(QKeyEvent* event)
{
    return keyModifierFlags(event->key());
}

int heldButtonFlags(Qt::MouseButtons held)
{
    int flags = EVENTFLAG_NONE;
    if (held & Qt::LeftButton)
        flags |= EVENTFLAG_LEFT_MOUSE_BUTTON;
    if (held & Qt::MiddleButton)
        flags |= EVENTFLAG_MIDDLE_MOUSE_BUTTON;
    if (held & Qt::RightButton)
        flags |= EVENTFLAG_RIGHT_MOUSE_BUTTON;
    return flags;
}

QPoint clickPosition(const QPointF& position)
{
    return QPoint(qRound(position.x()), qRound(position.y()));
}

QPoint wheelPosition(const QPointF& position)
{
    return QPoint(int(position.x()), int(position.y()));
}

// 120 gives 60; 15 gives 7.5, cut to 7, and -15 gives -7.
int wheelPixels(int delta)
{
    return int(double(delta) / 120.0 * 3.0 * 20.0);
}

MouseInput mouseInput(const QMouseEvent* event, MouseAction action)
{
    return MouseInput{action, event->localPos(), event->button(), event->buttons()};
}

WheelInput wheelInput(const QWheelEvent* event)
{
    return WheelInput{event->position(), event->angleDelta(), event->buttons()};
}

KeyInput keyInput(const QKeyEvent* event)
{
    return KeyInput{event->key(), event->nativeVirtualKey(), event->text()};
}

std::unique_ptr<QEvent> pageMouseEvent(const MouseInput& input)
{
    const QPointF at(clickPosition(input.position));
    // Through the flags and back, so a held extra button such as Back is left out.
    const Qt::MouseButtons held = qtButtons(heldButtonFlags(input.buttons));
    if (input.action == MouseAction::Move)
        return std::make_unique<QMouseEvent>(QEvent::MouseMove, at, at, Qt::NoButton, held, Qt::NoModifier);
    // Tested on the raw button, because with left held mouseButtonType would turn a right press
    // into a left one.
    if (input.button == Qt::RightButton)
        return nullptr;
    const Qt::MouseButton button = qtButton(mouseButtonType(input.button, input.buttons));
    QEvent::Type type = QEvent::MouseButtonPress;
    if (input.action == MouseAction::Release)
        type = QEvent::MouseButtonRelease;
    else if (input.action == MouseAction::DoubleClick)
        type = QEvent::MouseButtonDblClick;
    return std::make_unique<QMouseEvent>(type, at, at, button, held, Qt::NoModifier);
}

std::unique_ptr<QEvent> pageWheelEvent(const WheelInput& input, int wheelScrollLines)
{
    // Horizontal only when there is no vertical part; a diagonal step scrolls vertically and its x
    // is dropped.
    const bool horizontal = input.angleDelta.x() != 0 && input.angleDelta.y() == 0;
    const int pixels = wheelPixels(horizontal ? input.angleDelta.x() : input.angleDelta.y());
    // The page scrolls angle / 120 * lines * 20 pixels: give it the angle that makes pixels.
    const int lines = wheelScrollLines > 0 ? wheelScrollLines : 3;
    // With 5 lines, 60 pixels need 60 * 120 / 100 = 72, and the page gets 72 / 120 * 5 * 20 = 60
    // again. Rounding to a whole angle can shift the result slightly.
    const int angle = int(std::lround(double(pixels) * 120.0 / (double(lines) * 20.0)));
    const QPointF at(wheelPosition(input.position));
    const QPoint angleDelta = horizontal ? QPoint(angle, 0) : QPoint(0, angle);
    return std::make_unique<QWheelEvent>(at, at, QPoint(), angleDelta, qtButtons(heldButtonFlags(input.buttons)),
                                         Qt::NoModifier, Qt::NoScrollPhase, false);
}

std::unique_ptr<QEvent> pageKeyEvent(const KeyInput& input)
{
    // At most one UTF-16 unit of the text goes along; empty text stays empty.
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, input.key, qtModifiers(keyModifierFlags(input.key)), 0,
                                       input.nativeVirtualKey, 0, input.text.left(1));
}
