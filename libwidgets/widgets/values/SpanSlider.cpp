/*
 * Draws and moves two handles that bound a span of values, using QSlider's range, style and
 * slider-down state. Each handle has a committed value and a drawn position: mouse moves and keys
 * change a position, and commit() turns positions into values through setSpan, which clamps,
 * orders and signals. With tracking on, a position change commits at once by way of
 * triggerSpanAction; with it off, a drag waits for sliderReleased, which runs movePressedHandle.
 * In MoveFree mode a handle pushed past the other hands the drag over through swapControls.
 */
#include "libwidgets/widgets/values/SpanSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QStylePainter>

SpanSlider::SpanSlider(QWidget* parent)
    : QSlider(parent)
{
    init();
}

SpanSlider::SpanSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
    init();
}

SpanSlider::~SpanSlider() = default;

void SpanSlider::init()
{
    connect(this, &QAbstractSlider::rangeChanged, this, &SpanSlider::updateRange);
    // setSliderDown(false) emits sliderReleased, the moment at which a drag made without tracking
    // becomes a value.
    connect(this, &QAbstractSlider::sliderReleased, this, &SpanSlider::movePressedHandle);
}

// Takes the base options and replaces position and value with those of one handle, so that the
// style computes and draws that handle's rectangle instead of one for QSlider's own value.
void SpanSlider::initHandleStyleOption(QStyleOptionSlider* option, SpanHandle handle) const
{
    initStyleOption(option);
    option->sliderPosition = handle == HandleLower ? m_lowerPosition : m_upperPosition;
    option->sliderValue = handle == HandleLower ? m_lowerValue : m_upperValue;
}

// Converts the pixel of the handle's leading edge, not of the pointer, to a value; callers
// subtract the drag offset first.
int SpanSlider::pixelPosToRangeValue(int pos) const
{
    QStyleOptionSlider option;
    initHandleStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    int start, end;
    if (orientation() == Qt::Horizontal) {
        start = groove.x();
        // QRect::right() is x + width - 1, hence the + 1. A groove from 0, 210 wide, with a handle
        // 10 wide ends at 200, so pixel 100 in a range of 0 to 100 gives 50.
        end = groove.right() - handle.width() + 1;
    } else {
        start = groove.y();
        end = groove.bottom() - handle.height() + 1;
    }
    return QStyle::sliderValueFromPosition(minimum(), maximum(), pos - start, end - start, option.upsideDown);
}

void SpanSlider::setLowerValue(int lower)
{
    // setSpan orders its arguments, so a lower value above the upper one trades places with it:
    // with a span of 20 to 60, passing 80 gives 60 to 80.
    setSpan(lower, m_upperValue);
}

void SpanSlider::setUpperValue(int upper)
{
    setSpan(m_lowerValue, upper);
}

// Accepts its ends in either order and clamps both to the range. A changed value also pulls its
// drawn position along; an unchanged pair returns without a signal or repaint.
void SpanSlider::setSpan(int a, int b)
{
    const int low = qBound(minimum(), qMin(a, b), maximum());
    const int high = qBound(minimum(), qMax(a, b), maximum());
    if (low == m_lowerValue && high == m_upperValue)
        return;
    if (low != m_lowerValue) {
        m_lowerValue = low;
        m_lowerPosition = low;
        // Emitted before the upper value is updated, so a receiver that needs a matching pair
        // should wait for spanChanged, which comes after both.
        emit lowerValueChanged(low);
    }
    if (high != m_upperValue) {
        m_upperValue = high;
        m_upperPosition = high;
        emit upperValueChanged(high);
    }
    emit spanChanged(low, high);
    update();
}

// Moves the drawn handle. Without tracking this just repaints and leaves the value alone; with
// tracking it goes on to commit, unless triggerSpanAction made the call and will commit itself.
void SpanSlider::setLowerPosition(int lower)
{
    if (m_lowerPosition == lower)
        return;
    m_lowerPosition = lower;
    if (!hasTracking())
        update();
    if (isSliderDown())
        emit lowerPositionChanged(lower);
    // The second argument always resolves to the lower handle: if it is the main one, true selects
    // it, and if the upper is main, false selects the other one.
    if (hasTracking() && !m_trackingBlocked)
        triggerSpanAction(QAbstractSlider::SliderMove, m_mainHandle == HandleLower);
}

void SpanSlider::setUpperPosition(int upper)
{
    if (m_upperPosition == upper)
        return;
    m_upperPosition = upper;
    if (!hasTracking())
        update();
    if (isSliderDown())
        emit upperPositionChanged(upper);
    if (hasTracking() && !m_trackingBlocked)
        triggerSpanAction(QAbstractSlider::SliderMove, m_mainHandle == HandleUpper);
}

void SpanSlider::updateRange(int, int)
{
    // Passing the current values again clamps them to the new range: when 0 to 100 shrinks to 0 to
    // 50, a span of 20 to 80 becomes 20 to 50 and is signalled.
    setSpan(m_lowerValue, m_upperValue);
}

// Makes the drawn positions the values, one end at a time, so a change at both ends can emit
// spanChanged twice. It also lifts the tracking block that triggerSpanAction set.
void SpanSlider::commit()
{
    m_trackingBlocked = false;
    setSpan(m_lowerPosition, m_upperValue);
    setSpan(m_lowerValue, m_upperPosition);
}

void SpanSlider::movePressedHandle()
{
    // With tracking on, the position was committed during the drag and normally equals the value
    // already, so nothing is left to do at the release.
    const bool differs = m_lastPressedHandle == HandleLower ? m_lowerPosition != m_lowerValue
        : m_lastPressedHandle == HandleUpper               ? m_upperPosition != m_upperValue
                                                           : false;
    if (differs)
        commit();
}

// Exchanges the roles of the handles in mid-movement, including which one is held, so that the
// same drag carries on under the other name. Positions are not exchanged; callers go on to set the
// position of the handle that has taken over.
void SpanSlider::swapControls()
{
    qSwap(m_lowerValue, m_upperValue);
    qSwap(m_lowerControl, m_upperControl);
    m_lastPressedHandle = m_lastPressedHandle == HandleLower ? HandleUpper : HandleLower;
    m_mainHandle = m_mainHandle == HandleLower ? HandleUpper : HandleLower;
}

// Applies a slider action to the main handle, or to the other one when main is false. Targets
// start from the committed value, and every path ends in commit().
void SpanSlider::triggerSpanAction(QAbstractSlider::SliderAction action, bool main)
{
    // Keeps the position setters below from calling back into this method while tracking is on;
    // commit() clears it.
    m_trackingBlocked = true;
    const bool upperActs = (main && m_mainHandle == HandleUpper) || (!main && m_mainHandle == HandleLower);
    const int current = upperActs ? m_upperValue : m_lowerValue;
    int target = current;
    bool isMove = false;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        target = qBound(minimum(), current + singleStep(), maximum());
        break;
    case QAbstractSlider::SliderSingleStepSub:
        target = qBound(minimum(), current - singleStep(), maximum());
        break;
    case QAbstractSlider::SliderToMinimum:
        target = minimum();
        break;
    case QAbstractSlider::SliderToMaximum:
        target = maximum();
        break;
    case QAbstractSlider::SliderMove:
        // The position has already been set by the caller, so the move needs nothing more than the
        // commit.
        isMove = true;
        break;
    default:
        break;
    }
    if (!isMove) {
        if (!upperActs) {
            // With the lower handle at 55, the upper at 60 and a step of 10, the target 65 becomes
            // 60 under MoveNoCross and 59 under MoveNoOverlap. Under MoveFree the handles swap and
            // the upper one goes to 65.
            if (m_moveMode == MoveNoCross)
                target = qMin(target, m_upperValue);
            else if (m_moveMode == MoveNoOverlap)
                target = qMin(target, m_upperValue - 1);
            if (m_moveMode == MoveFree && target > m_upperValue) {
                swapControls();
                setUpperPosition(target);
            } else {
                setLowerPosition(target);
            }
        } else {
            if (m_moveMode == MoveNoCross)
                target = qMax(target, m_lowerValue);
            else if (m_moveMode == MoveNoOverlap)
                target = qMax(target, m_lowerValue + 1);
            if (m_moveMode == MoveFree && target < m_lowerValue) {
                swapControls();
                setLowerPosition(target);
            } else {
                setUpperPosition(target);
            }
        }
    }
    commit();
}

void SpanSlider::keyPressEvent(QKeyEvent* event)
{
    QSlider::keyPressEvent(event);
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    bool main = true;
    switch (event->key()) {
    case Qt::Key_Home:
        action = QAbstractSlider::SliderToMinimum;
        // Home thus acts on the lower handle whichever one is main, and End likewise on the upper
        // one.
        main = m_mainHandle == HandleLower;
        break;
    case Qt::Key_End:
        action = QAbstractSlider::SliderToMaximum;
        main = m_mainHandle == HandleUpper;
        break;
    case Qt::Key_Left:
        // Arrow keys along the slider's axis move the main handle, and those across it the other:
        // on a horizontal slider Left and Right move the main one, Up and Down its partner.
        main = orientation() == Qt::Horizontal;
        action = invertedAppearance() ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub;
        break;
    case Qt::Key_Right:
        main = orientation() == Qt::Horizontal;
        action = invertedAppearance() ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
        break;
    case Qt::Key_Up:
        main = orientation() == Qt::Vertical;
        action = invertedControls() ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
        break;
    case Qt::Key_Down:
        main = orientation() == Qt::Vertical;
        action = invertedControls() ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub;
        break;
    default:
        event->ignore();
        return;
    }
    triggerSpanAction(action, main);
}

// Tests one handle against the press and stores the result through control, which is the caller's
// member for that handle. On a hit it records what the drag needs and puts the slider down,
// without which the position setters would emit no position signals.
void SpanSlider::handleMousePress(const QPoint& pos, QStyle::SubControl& control, int value, SpanHandle handle)
{
    QStyleOptionSlider option;
    initHandleStyleOption(&option, handle);
    const QStyle::SubControl old = control;
    control = style()->hitTestComplexControl(QStyle::CC_Slider, &option, pos, this);
    const QRect r = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (control == QStyle::SC_SliderHandle) {
        m_pressValue = value;
        // Keeps the grabbed spot under the pointer: a handle starting at 100 and pressed at 104
        // gives 4, so a pointer at 150 later puts its edge at 146.
        m_dragOffset = orientation() == Qt::Horizontal ? pos.x() - r.left() : pos.y() - r.top();
        m_lastPressedHandle = handle;
        setSliderDown(true);
    }
    if (control != old)
        update(r);
}

void SpanSlider::mousePressEvent(QMouseEvent* event)
{
    // An empty range has nowhere to move to, and a press while another button is held must not
    // start a second drag.
    if (minimum() == maximum() || event->buttons() != event->button()) {
        event->ignore();
        return;
    }
    // The upper handle is tested first and wins where the two overlap; mouseMoveEvent corrects the
    // choice if the drag then goes downwards.
    handleMousePress(event->pos(), m_upperControl, m_upperValue, HandleUpper);
    if (m_upperControl != QStyle::SC_SliderHandle)
        handleMousePress(event->pos(), m_lowerControl, m_lowerValue, HandleLower);
    m_firstMove = true;
    event->accept();
}

void SpanSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_lowerControl != QStyle::SC_SliderHandle && m_upperControl != QStyle::SC_SliderHandle) {
        event->ignore();
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    const int m = style()->pixelMetric(QStyle::PM_MaximumDragDistance, &option, this);
    const int along = orientation() == Qt::Horizontal ? event->pos().x() : event->pos().y();
    int newPosition = pixelPosToRangeValue(along - m_dragOffset);
    // A pointer farther outside the widget than the style's drag distance returns the handle to
    // its value at the press. A negative distance means no such limit.
    if (m >= 0 && !rect().adjusted(-m, -m, m, m).contains(event->pos()))
        newPosition = m_pressValue;

    // With both handles on one value, the press took the upper one. If both are at 40 and the
    // pointer asks for 35, the swap makes the lower handle follow; otherwise MoveNoCross would
    // hold the upper one at 40.
    if (m_firstMove) {
        if (m_lowerValue != m_upperValue) {
            m_firstMove = false;
        } else if (newPosition < lowerValue()) {
            swapControls();
            m_firstMove = false;
        }
    }

    // Tested after the possible swap above, so the branch taken belongs to the handle now held.
    // Limits use the other handle's committed value.
    if (m_lowerControl == QStyle::SC_SliderHandle) {
        if (m_moveMode == MoveNoCross)
            newPosition = qMin(newPosition, upperValue());
        else if (m_moveMode == MoveNoOverlap)
            newPosition = qMin(newPosition, upperValue() - 1);
        if (m_moveMode == MoveFree && newPosition > m_upperValue) {
            swapControls();
            setUpperPosition(newPosition);
        } else {
            setLowerPosition(newPosition);
        }
    } else if (m_upperControl == QStyle::SC_SliderHandle) {
        if (m_moveMode == MoveNoCross)
            newPosition = qMax(newPosition, lowerValue());
        else if (m_moveMode == MoveNoOverlap)
            newPosition = qMax(newPosition, lowerValue() + 1);
        if (m_moveMode == MoveFree && newPosition < m_lowerValue) {
            swapControls();
            setLowerPosition(newPosition);
        } else {
            setUpperPosition(newPosition);
        }
    }
    event->accept();
}

void SpanSlider::mouseReleaseEvent(QMouseEvent* event)
{
    QSlider::mouseReleaseEvent(event);
    // The press was not passed to the base class, so the slider is released here; this also
    // triggers the commit of an untracked drag.
    setSliderDown(false);
    m_lowerControl = QStyle::SC_None;
    m_upperControl = QStyle::SC_None;
    update();
}

void SpanSlider::drawSpan(QStylePainter* painter, const QRect& rect) const
{
    QStyleOptionSlider option;
    initHandleStyleOption(&option);
    QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    // drawRect with a one-pixel pen reaches one pixel beyond its rectangle, so the groove is
    // shortened along its axis to keep the outline inside.
    if (option.orientation == Qt::Horizontal)
        groove.adjust(0, 0, -1, 0);
    else
        groove.adjust(0, 0, 0, -1);
    const QColor highlight = palette().color(QPalette::Highlight);
    QLinearGradient gradient;
    if (option.orientation == Qt::Horizontal)
        gradient = QLinearGradient(groove.center().x(), groove.top(), groove.center().x(), groove.bottom());
    else
        gradient = QLinearGradient(groove.left(), groove.center().y(), groove.right(), groove.center().y());
    gradient.setColorAt(0, highlight.darker(120));
    gradient.setColorAt(1, highlight.lighter(108));
    QPen pen(highlight.darker(option.orientation == Qt::Horizontal ? 130 : 150), 0);
    painter->setPen(pen);
    painter->setBrush(gradient);
    painter->drawRect(rect.intersected(groove));
}

void SpanSlider::drawHandle(QStylePainter* painter, SpanHandle handle) const
{
    QStyleOptionSlider option;
    initHandleStyleOption(&option, handle);
    // Limits drawing to the handle, so that the second one does not paint a groove over the bar
    // and the first handle.
    option.subControls = QStyle::SC_SliderHandle;
    const QStyle::SubControl pressed = handle == HandleLower ? m_lowerControl : m_upperControl;
    if (pressed == QStyle::SC_SliderHandle) {
        option.activeSubControls = pressed;
        option.state |= QStyle::State_Sunken;
    }
    painter->drawComplexControl(QStyle::CC_Slider, option);
}

void SpanSlider::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initHandleStyleOption(&option);
    // The groove is drawn once for both handles, so it is given neither handle's position.
    option.sliderPosition = 0;
    option.sliderValue = 0;
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
    painter.drawComplexControl(QStyle::CC_Slider, option);

    QStyleOptionSlider lowerOption, upperOption;
    initHandleStyleOption(&lowerOption, HandleLower);
    initHandleStyleOption(&upperOption, HandleUpper);
    const QRect lr = style()->subControlRect(QStyle::CC_Slider, &lowerOption, QStyle::SC_SliderHandle, this);
    const QRect ur = style()->subControlRect(QStyle::CC_Slider, &upperOption, QStyle::SC_SliderHandle, this);
    // The bar runs between the handle centres as drawn, so it follows a drag even before the
    // values are committed.
    const int minv = orientation() == Qt::Horizontal ? lr.center().x() : lr.center().y();
    const int maxv = orientation() == Qt::Horizontal ? ur.center().x() : ur.center().y();
    const QPoint c = QRect(lr.center(), ur.center()).center();
    QRect spanRect;
    // The ends are sorted because an inverted slider puts the lower handle on the far side. Both
    // QRect corners are inclusive, so a centre at 10 covers 8 to 11, four pixels.
    if (orientation() == Qt::Horizontal)
        spanRect = QRect(QPoint(qMin(minv, maxv), c.y() - 2), QPoint(qMax(minv, maxv), c.y() + 1));
    else
        spanRect = QRect(QPoint(c.x() - 2, qMin(minv, maxv)), QPoint(c.x() + 1, qMax(minv, maxv)));
    drawSpan(&painter, spanRect);

    // The handle pressed last is drawn last and so stays on top where the two overlap.
    if (m_lastPressedHandle == HandleLower) {
        drawHandle(&painter, HandleUpper);
        drawHandle(&painter, HandleLower);
    } else {
        drawHandle(&painter, HandleLower);
        drawHandle(&painter, HandleUpper);
    }
}
