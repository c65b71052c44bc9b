/*
 * Makes a slider into a lever that reports grabs and paints its own groove, fill and handle. A
 * press is examined before QSlider handles it, and the value changes that follow go out through
 * sliderChange. Painting and the hit test on the handle use the same style rectangles, so what the
 * operator sees is what can be grabbed.
 */
#include "app/switcher/SwitcherSlider.h"

#include "app/switcher/SwitcherStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

SwitcherSlider::SwitcherSlider(QWidget* parent) : QSlider(parent), m_style(std::make_unique<SwitcherStyle>())
{
    setObjectName(QStringLiteral("SwitcherSlider"));
    setStyle(m_style.get());
}

// Members are destroyed before the QSlider base, which would otherwise still point at a freed
// style.
SwitcherSlider::~SwitcherSlider()
{
    // The style must outlive the widget's use of it.
    setStyle(nullptr);
}

QRect SwitcherSlider::handleRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

QRect SwitcherSlider::grooveRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
}

bool SwitcherSlider::event(QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        // An ignored wheel event travels on to the parent, so a scrolling panel around the lever
        // can use it.
        event->ignore();
        return true;
    }
    if (!isEnabled())
        return QSlider::event(event);
    if (event->type() == QEvent::MouseButtonPress) {
        // Noted before QSlider handles the press, so m_pressedAt is the value before the click can
        // move the lever. Example: a grab at 0 sends (0, true); a move to 3 sends (3, false) with
        // isFirstValue still true, and the next move to 4 finds it false.
        m_firstValue = true;
        m_pressed = true;
        const int v = value();
        m_pressedAt = v;
        if (v == minimum() || v == maximum()) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (handleRect().contains(mouse->localPos().toPoint()))
                emit valueChanged2(v, true);
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_firstValue = false;
        m_pressed = false;
    }
    return QSlider::event(event);
}

// m_lastEnd is updated before the emission and m_firstValue cleared after it, so a listener sees
// the new end and still the first-value mark. Changes made while no button is down leave the mark
// alone.
void SwitcherSlider::sliderChange(SliderChange change)
{
    if (change == SliderValueChange) {
        const int v = value();
        if (v == 0)
            m_lastEnd = 0;
        else if (v == 100)
            m_lastEnd = 1;
        emit valueChanged2(v, false);
        if (m_pressed)
            m_firstValue = false;
    }
    QSlider::sliderChange(change);
}

void SwitcherSlider::paintEvent(QPaintEvent*)
{
    const QRect g = grooveRect();
    const QRect h = handleRect();
    const QColor w = palette().color(QPalette::Window);
    const int cy = (h.top() + h.bottom()) / 2;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(11, 11, 11, 128));
    painter.drawRoundedRect(QRect(g.left() + 1, g.top() + 5, g.width() - 3, g.height() - 10), 3, 3);

    painter.setBrush(QColor(65, 155, 249, 255));
    // The fill runs from the last end reached to the handle's middle. Value 0 lies at the bottom:
    // at 30 coming from 0 the part below the handle is blue, at 70 coming from 100 the part above
    // it.
    const int top = m_lastEnd == 0 ? cy : g.top() + 5;
    const int bottom = m_lastEnd == 0 ? g.bottom() - 5 : cy;
    if (bottom >= top)
        painter.drawRoundedRect(QRect(g.left() + 1, top, g.width() - 3, bottom - top + 1), 3, 3);

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(qMin(w.red() + 20, 255), qMin(w.green() + 20, 255), qMin(w.blue() + 20, 255), 128));
    painter.drawLine(g.left() + 3, g.bottom() - 4, g.right() - 4, g.bottom() - 4);

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::gray));
    painter.drawRoundedRect(h, 7, 7);

    painter.setBrush(QColor(11, 11, 11, 255));
    const int cx = (h.left() + h.right() + 1) / 2;
    const int cy2 = (h.top() + h.bottom() + 1) / 2;
    // Both corners are inclusive, so the dot is 6 by 6: in a handle from 0 to 17 the middle is 9
    // and the dot covers 6 to 11.
    painter.drawEllipse(QRect(QPoint(cx - 3, cy2 - 3), QPoint(cx + 2, cy2 + 2)));
}
