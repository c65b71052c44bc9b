/*
 * Animates the spinner with a Qt timer: each timeout moves the angle on and requests a repaint,
 * and paintEvent() draws the spokes from that angle. The timer id doubles as the running flag, so
 * starting, stopping and changing the delay all revolve around it.
 */
#include "libwidgets/widgets/progress/ProgressIndicator.h"

#include <QPainter>
#include <QTimerEvent>

ProgressIndicator::ProgressIndicator(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

QSize ProgressIndicator::sizeHint() const
{
    return QSize(20, 20);
}

int ProgressIndicator::heightForWidth(int w) const
{
    return w;
}

void ProgressIndicator::startAnimation()
{
    m_angle = 0;
    // A second start only resets the angle; the running timer is kept, so there is never a second
    // one.
    if (m_timerId == -1)
        m_timerId = startTimer(m_delay, Qt::CoarseTimer);
}

void ProgressIndicator::stopAnimation()
{
    if (m_timerId != -1)
        killTimer(m_timerId);
    m_timerId = -1;
    // Repaints so that a spinner hidden when stopped disappears.
    update();
}

void ProgressIndicator::setAnimationDelay(int delay)
{
    if (m_timerId != -1)
        killTimer(m_timerId);
    m_delay = delay;
    // The id still holds the killed timer's number here, which tells that the spinner was running
    // and needs a new timer with the new delay.
    if (m_timerId != -1)
        m_timerId = startTimer(m_delay, Qt::CoarseTimer);
}

void ProgressIndicator::setDisplayedWhenStopped(bool state)
{
    m_displayedWhenStopped = state;
    update();
}

void ProgressIndicator::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void ProgressIndicator::timerEvent(QTimerEvent* event)
{
    // Timers other than the spinner's own go to the base class.
    if (event->timerId() != m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    // Twelve steps make a turn, 720 ms at the default delay; 330 wraps to 0.
    m_angle = (m_angle + 30) % 360;
    update();
}

void ProgressIndicator::paintEvent(QPaintEvent*)
{
    if (!m_displayedWhenStopped && !isAnimated())
        return;
    const int wd = width();
    const int hd = height();
    const int s = qMin(wd, hd);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // For a side of 20 the outer radius is 9, the inner 3, and a spoke is 6 long and 2 wide.
    const int outerRadius = int((s - 1) * 0.5);
    const int innerRadius = int((s - 1) * 0.5 * 0.38);
    const int capsuleHeight = outerRadius - innerRadius;
    const int capsuleWidth = s > 32 ? int(capsuleHeight * 0.23) : int(capsuleHeight * 0.35);
    const int capsuleRadius = capsuleWidth / 2;
    for (int i = 0; i < 12; ++i) {
        QColor colour = m_color;
        // Spoke 0 is opaque, spoke 3 has 75% opacity and spoke 11 about 8%; any alpha in the set
        // colour is replaced.
        colour.setAlphaF(1.0 - (i / 12.0));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // Saved and restored per spoke, so that the rotations do not add up.
        p.save();
        p.translate((wd - 1) / 2, (hd - 1) / 2);
        p.rotate(m_angle - i * 30.0);
        p.drawRoundedRect(int(-capsuleWidth * 0.5), -outerRadius, capsuleWidth, capsuleHeight, capsuleRadius,
                          capsuleRadius);
        p.restore();
    }
}
