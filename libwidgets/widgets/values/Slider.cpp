/*
 * Adds click-to-jump, hover reporting and press tracking to QSlider. event() sets the press flags
 * before the base class dispatches to the handlers, so a value set in mousePressEvent reaches
 * sliderChange already marked as mouse-driven. Dragging itself stays with the base handlers.
 */
#include "libwidgets/widgets/values/Slider.h"

#include <QEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

Slider::Slider(QWidget* parent)
    : QSlider(parent)
{
    // Move events must arrive with no button held, or mouseMoveEvent could not report hovering.
    setAttribute(Qt::WA_MouseTracking, true);
}

Slider::Slider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
    setAttribute(Qt::WA_MouseTracking, true);
}

Slider::~Slider() = default;

void Slider::positionChange(int value)
{
    // The earlier blocking state is put back afterwards, so a caller that had already blocked
    // signals keeps them blocked.
    const bool blocked = blockSignals(true);
    setValue(value);
    blockSignals(blocked);
}

bool Slider::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_firstChange = true;
        m_mousePressed = true;
        break;
    case QEvent::MouseButtonRelease:
        m_firstChange = false;
        m_mousePressed = false;
        break;
    case QEvent::KeyPress:
        m_keyPressed = true;
        break;
    case QEvent::KeyRelease:
        m_keyPressed = false;
        break;
    case QEvent::Wheel:
        // Ignoring the event while returning true lets Qt offer it to the parent widget and keeps
        // QSlider from stepping.
        event->ignore();
        return true;
    default:
        break;
    }
    return QSlider::event(event);
}

void Slider::sliderChange(SliderChange change)
{
    if (change == QAbstractSlider::SliderValueChange && m_mousePressed) {
        emit valueChanged(double(value()), m_firstChange);
        m_firstChange = false;
    }
    QSlider::sliderChange(change);
}

void Slider::mousePressEvent(QMouseEvent* event)
{
    emit mousePressed();
    if (m_directJump) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        // Centres the handle on the pointer: with a groove from 0, 210 wide, a handle 10 wide and
        // a range of 0 to 100, a click at 105 gives 100 of 200, so 50.
        const int pos = qRound(event->localPos().x()) - groove.x() - handle.width() / 2;
        const int span = groove.width() - handle.width();
        const int jumped = QStyle::sliderValueFromPosition(minimum(), maximum(), pos, span, option.upsideDown);
        // Without tracking only the handle jumps: the value follows at the release, once for the
        // press and the drag that may follow it.
        if (hasTracking())
            setValue(jumped);
        else if (jumped != sliderPosition()) {
            setSliderPosition(jumped);
            // The slider is not down until the base class handles the press, so setSliderPosition
            // does not emit this itself.
            emit sliderMoved(jumped);
        }
    }
    QSlider::mousePressEvent(event);
}

void Slider::mouseReleaseEvent(QMouseEvent* event)
{
    QSlider::mouseReleaseEvent(event);
}

void Slider::mouseDoubleClickEvent(QMouseEvent*)
{
    // The base handler is not called, since by default it would treat the double click as another
    // press.
    emit mouseDoubleClick();
}

void Slider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_mousePressed && m_directJump) {
        const int x = qRound(event->localPos().x());
        const int v = QStyle::sliderValueFromPosition(minimum(), maximum(), x, width(), false);
        if (v != m_hoverValue)
            emit sliderMoveChanged(x, qRound(event->localPos().y()), v);
        m_hoverValue = v;
    }
    QSlider::mouseMoveEvent(event);
}

void Slider::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
}

void Slider::resizeEvent(QResizeEvent*)
{
}
