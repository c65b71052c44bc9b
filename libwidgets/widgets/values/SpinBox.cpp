/*
 * Turns mouse presses, moves and releases into value changes through an event filter that sits on
 * both the spin box and its line edit. A press on a read-only line edit starts a drag and grabs
 * the mouse, so the following moves and the release come to the spin box. While m_pressed is set
 * dragMove() reports the changes itself; at other times the base's signal is forwarded. The line
 * edit's read-only flag is the mode switch: read-only means dragging, editable means typing.
 */
#include "libwidgets/widgets/values/SpinBox.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <cmath>

namespace {
// Adds a half and floors, so 2.5 gives 3 and -2.5 gives -2; a plain cast would cut towards zero.
int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}
} // namespace

SpinBox::SpinBox(QWidget* parent)
    : QSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAttribute(Qt::WA_Hover, true);
    installEventFilter(this);
    // The line edit covers the number and gets the presses there itself, so it needs the filter
    // too.
    lineEdit()->installEventFilter(this);
    lineEdit()->setReadOnly(true);
    lineEdit()->setFrame(false);
    // Signal and slot are both overloaded; the signature strings pick the int versions.
    connect(this, SIGNAL(valueChanged(int)), this, SLOT(valueChanged(int)));
}

SpinBox::~SpinBox()
{
    // The override cursor belongs to the whole application and would outlive a spin box destroyed
    // under the pointer.
    popCursor();
}

void SpinBox::pushCursor(Qt::CursorShape shape)
{
    popCursor();
    QApplication::setOverrideCursor(QCursor(shape));
    m_cursorPushed = true;
}

void SpinBox::popCursor()
{
    if (!m_cursorPushed)
        return;
    m_cursorPushed = false;
    QApplication::restoreOverrideCursor();
}

// Leaves the relative state as it is, unlike the two-argument form.
void SpinBox::setValue(double val)
{
    const int v = roundHalfUp(val);
    if (v != value())
        QSpinBox::setValue(v);
}

void SpinBox::setValue(double val, bool relative)
{
    const int v = roundHalfUp(val);
    if (relative == m_relative && v == value())
        return;
    m_relative = relative;
    // The base refreshes its text even for an unchanged value, so a change of the relative
    // state alone shows at once.
    QSpinBox::setValue(v);
}

bool SpinBox::isDragging() const
{
    return QWidget::mouseGrabber() == this;
}

void SpinBox::valueChanged(int value)
{
    // Outside a drag every change counts as a first one.
    if (!m_pressed)
        emit valueChanged(double(value), true);
}

QString SpinBox::textFromValue(int v) const
{
    if (m_relative)
        return QStringLiteral("--");
    return QString::number(v);
}

void SpinBox::paintEvent(QPaintEvent* event)
{
    QSpinBox::paintEvent(event);
}

void SpinBox::dragStart(QMouseEvent* event)
{
    // An editable line edit needs the press for its own caret and selection.
    if (!lineEdit()->isReadOnly())
        return;
    // Drag steps arrive in the spin box's own coordinates, so the press is kept in them too.
    m_lastPos = mapFromGlobal(event->globalPos());
    m_moved = false;
    m_firstChange = true;
    m_pressed = true;
    grabMouse();
}

void SpinBox::dragMove(QMouseEvent* event)
{
    if (!isDragging())
        return;
    const QPoint p = event->localPos().toPoint();
    // Moving from (10, 20) to (14, 17) gives 4 + 3 = 7; with Shift 3, with Control 14. Shift and
    // Control together match neither test.
    int delta = (p.x() - m_lastPos.x()) + (m_lastPos.y() - p.y());
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods == Qt::ShiftModifier)
        delta = delta / 2;
    else if (mods == Qt::ControlModifier)
        delta = delta * 2;
    const int v = qBound(minimum(), value() + delta, maximum());
    if (v != value()) {
        QSpinBox::setValue(v);
        emit valueChanged(double(v), m_firstChange);
        m_firstChange = false;
    }
    // Set even when the value stayed at a limit, so such a drag doesn't end as a click.
    m_moved = true;
    m_lastPos = p;
    event->accept();
}

void SpinBox::dragEnd(QMouseEvent* event)
{
    const bool inside = rect().contains(event->localPos().toPoint());
    if (inside && !m_moved) {
        pushCursor(Qt::IBeamCursor);
        m_relative = false;
        // Same value, so no signal; it replaces a "--" with the number before the text is
        // selected.
        QSpinBox::setValue(value());
        lineEdit()->setReadOnly(false);
        lineEdit()->selectAll();
    }
    m_pressed = false;
    m_moved = false;
    if (isDragging() && event->button() == Qt::LeftButton) {
        event->accept();
        releaseMouse();
    }
    if (!inside)
        popCursor();
}

bool SpinBox::eventFilter(QObject* watched, QEvent* event)
{
    if (!isEnabled())
        return false;
    if (event->type() == QEvent::Wheel) {
        // Ignored and filtered: the base never sees the wheel, and the parent gets it.
        event->ignore();
        return true;
    }
    if (watched == lineEdit()) {
        if (event->type() == QEvent::MouseButtonPress)
            dragStart(static_cast<QMouseEvent*>(event));
        return false;
    }
    if (watched != this)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        dragStart(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseMove:
        dragMove(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonRelease:
        dragEnd(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::Enter:
        if (lineEdit()->isReadOnly())
            pushCursor(Qt::SizeHorCursor);
        break;
    case QEvent::Leave:
        popCursor();
        break;
    case QEvent::FocusIn:
        // Focus that arrives while the pointer is elsewhere, as by the Tab key, opens the field
        // for typing.
        if (!rect().contains(mapFromGlobal(QCursor::pos())))
            lineEdit()->setReadOnly(false);
        break;
    case QEvent::FocusOut:
        if (!rect().contains(mapFromGlobal(QCursor::pos())))
            lineEdit()->setReadOnly(true);
        break;
    case QEvent::HoverMove:
        if (parentWidget()) {
            // Hovering one spin box also puts its unfocused siblings back into drag mode.
            const auto siblings = parentWidget()->findChildren<SpinBox*>(QString(), Qt::FindDirectChildrenOnly);
            for (SpinBox* s : siblings)
                if (!s->lineEdit()->hasFocus())
                    s->lineEdit()->setReadOnly(true);
        } else if (!lineEdit()->hasFocus()) {
            lineEdit()->setReadOnly(true);
        }
        break;
    default:
        break;
    }
    return false;
}
