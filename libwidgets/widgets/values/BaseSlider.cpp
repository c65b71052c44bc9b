/*
 * Keeps a value within a range and turns pixels and wheel turns into values. setValue and
 * scrollByDelta both clamp, store, emit valueChanged and then refresh the handle rectangle. The
 * page step doubles as the handle's length in pixels, so it enters both the wheel stepping and the
 * geometry.
 */
#include "libwidgets/widgets/values/BaseSlider.h"

#include <QApplication>
#include <QWheelEvent>
#include <cmath>
#include <limits>

BaseSlider::BaseSlider(QWidget* parent)
    : QWidget(parent)
{
}

BaseSlider::~BaseSlider() = default;

void BaseSlider::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    update();
}

void BaseSlider::setMinimum(int m)
{
    m_minimum = m;
    // A minimum above the maximum pulls the maximum up with it, so this setter leaves no inverted
    // range.
    m_maximum = qMax(m_maximum, m);
    updateHandleRect();
    update();
}

void BaseSlider::setMaximum(int m)
{
    m_maximum = m;
    m_minimum = qMin(m_minimum, m);
    updateHandleRect();
    update();
}

void BaseSlider::setRange(int min, int max)
{
    m_minimum = min;
    m_maximum = max;
    updateHandleRect();
    update();
}

void BaseSlider::setPageStep(int step)
{
    m_pageStep = step;
    update();
}

void BaseSlider::setValue(int value)
{
    int v = value;
    if (v < m_minimum)
        v = m_minimum;
    if (v > m_maximum)
        v = m_maximum;
    if (v == m_value)
        return;
    m_value = v;
    emit valueChanged(m_value);
    updateHandleRect();
    update();
}

// The handle travels the length less its own size. With width 210, page step 10 and range 0 to
// 100, pixel 51 gives 25.5, and the added half rounds it to 26. A position off the widget can give
// a value outside the range; setValue clamps it.
int BaseSlider::valueFromPos(int pos) const
{
    const int length = m_orientation == Qt::Horizontal ? width() : height();
    if (length - m_pageStep <= 0)
        return m_minimum;
    const float scale = float(m_maximum - m_minimum) / float(length - m_pageStep);
    return int(float(pos) * scale + float(m_minimum) + 0.5f);
}

int BaseSlider::overflowSafeAdd(int step) const
{
    // The sum is made in 64 bits and then cut to the int limits, so a large step cannot wrap
    // round.
    const long long v = (long long)m_value + step;
    return int(qBound<long long>(std::numeric_limits<int>::min(), v, std::numeric_limits<int>::max()));
}

bool BaseSlider::scrollByDelta(Qt::Orientation orientation, Qt::KeyboardModifiers modifiers, int delta)
{
    if (orientation == Qt::Horizontal)
        delta = -delta;
    const float offset = float(delta) / 120.0f;
    int steps = 0;
    if (modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) {
        // With Ctrl or Shift a notch moves a page, and one event moves at most one page: delta 240
        // with page step 10 gives 20, cut to 10.
        steps = qBound(-m_pageStep, int(offset * float(m_pageStep)), m_pageStep);
        m_offsetAccumulated = 0;
    } else {
        // Turning the wheel the other way drops the carry, so the new direction starts from zero.
        if (m_offsetAccumulated != 0 && offset / m_offsetAccumulated < 0)
            m_offsetAccumulated = 0;
        // Small deltas add up here: with single step 1 and 3 scroll lines, a delta of 30 adds 0.75
        // and moves nothing; the next makes 1.5, moves 1 and keeps 0.5.
        m_offsetAccumulated += float(m_singleStep) * float(QApplication::wheelScrollLines()) * offset;
        const float whole = std::trunc(m_offsetAccumulated);
        steps = int(qBound(float(std::numeric_limits<int>::min()), whole, float(std::numeric_limits<int>::max())));
        m_offsetAccumulated -= whole;
        if (steps == 0)
            return false;
    }
    const int v = qBound(m_minimum, overflowSafeAdd(steps), m_maximum);
    if (v == m_value) {
        m_offsetAccumulated = 0;
        return false;
    }
    m_value = v;
    emit valueChanged(m_value);
    updateHandleRect();
    update();
    return true;
}

void BaseSlider::wheelEvent(QWheelEvent* event)
{
    // The event stays ignored unless the value changes, so at the end of the range the parent can
    // scroll.
    event->ignore();
    const QPoint d = event->angleDelta();
    const bool horizontal = qAbs(d.x()) > qAbs(d.y());
    if (scrollByDelta(horizontal ? Qt::Horizontal : Qt::Vertical, event->modifiers(), horizontal ? d.x() : d.y()))
        event->accept();
}

void BaseSlider::updateHandleRect()
{
    // An empty range puts the handle at the start and avoids a division by zero. With width 210,
    // page step 10 and range 0 to 100, value 50 lands at pixel 100.
    const float span = float(m_maximum - m_minimum);
    if (m_orientation == Qt::Horizontal) {
        int pos = span == 0 ? 0 : int(float(m_value - m_minimum) * float(width() - m_pageStep) / span);
        if (pos < 0)
            pos = 0;
        m_handleRect = QRect(pos, 0, m_pageStep, height());
    } else {
        int pos = span == 0 ? 0 : int(float(m_value - m_minimum) * float(height() - m_pageStep) / span);
        if (pos < 0)
            pos = 0;
        // Along the axis the handle is pageStep long, as in the horizontal case.
        m_handleRect = QRect(0, pos, width(), m_pageStep);
    }
}
