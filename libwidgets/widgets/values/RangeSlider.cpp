/*
 * Runs a slider with a minimum, a maximum and a main handle. Each handle has a position, which
 * follows the drag, and a value, which is the committed state; both live in RangeSliderPrivate. A
 * mouse press picks a handle, moves turn pixels into a position for setPositions, and with
 * tracking on that call commits through setValues at once. Hit testing, dragging and painting get
 * the handle rectangles from the style by writing one handle's position and value into a slider
 * option, so those places have to fill the option in the same way.
 */
#include "libwidgets/widgets/values/RangeSlider.h"

#include "libwidgets/widgets/values/RangeSliderPrivate.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

RangeSliderPrivate::RangeSliderPrivate(RangeSlider* o)
    : owner(o)
{
}

// Takes the pixel of the handle's leading edge, not of the pointer. The travel is the groove less
// one handle: with a groove from 0 to 199 and a handle 10 wide it runs from 0 to 190, so pixel 95
// in a range of 0 to 100 gives 50. Pixels beyond either end give the range's end value.
int RangeSliderPrivate::pixelPosToRangeValue(int pos) const
{
    QStyleOptionSlider option;
    owner->initMainSliderStyleOption(&option);
    const QRect groove = owner->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, owner);
    const QRect handle = owner->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, owner);
    int start, end;
    if (option.orientation == Qt::Horizontal) {
        start = groove.x();
        // QRect::right() is x + width - 1, so the 1 is added back.
        end = groove.right() - handle.width() + 1;
    } else {
        start = groove.y();
        end = groove.bottom() - handle.height() + 1;
    }
    return QStyle::sliderValueFromPosition(option.minimum, option.maximum, pos - start, end - start, option.upsideDown);
}

// The inverse of pixelPosToRangeValue, built on the same travel: value 50 of 0 to 100 gives pixel
// 95 with that groove and handle. A change to the start or end in one has to be made in the other.
int RangeSliderPrivate::pixelPosFromRangeValue(int value) const
{
    QStyleOptionSlider option;
    owner->initMainSliderStyleOption(&option);
    const QRect groove = owner->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, owner);
    const QRect handle = owner->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, owner);
    int start, end;
    if (option.orientation == Qt::Horizontal) {
        start = groove.x();
        end = groove.right() - handle.width() + 1;
    } else {
        start = groove.y();
        end = groove.bottom() - handle.height() + 1;
    }
    return start + QStyle::sliderPositionFromValue(option.minimum, option.maximum, value, end - start, option.upsideDown);
}

// Returns the flag of the handle under the point and puts its rectangle in handleRect. With no
// handle hit it returns 0 and gives the rectangle that encloses both range handles.
int RangeSliderPrivate::handleAtPos(const QPoint& pos, QRect& handleRect) const
{
    QStyle* style = owner->style();
    QStyleOptionSlider minOption, maxOption, mainOption;
    owner->initMinimumSliderStyleOption(&minOption);
    // Position and value replace the slider's own, so the style answers for this handle.
    minOption.sliderPosition = minimumPosition;
    minOption.sliderValue = minimumValue;
    owner->initMaximumSliderStyleOption(&maxOption);
    maxOption.sliderPosition = maximumPosition;
    maxOption.sliderValue = maximumValue;
    owner->initMainSliderStyleOption(&mainOption);
    mainOption.sliderPosition = mainPosition;
    mainOption.sliderValue = mainValue;

    const bool onMin = style->hitTestComplexControl(QStyle::CC_Slider, &minOption, pos, owner) == QStyle::SC_SliderHandle;
    const QRect minRect = style->subControlRect(QStyle::CC_Slider, &minOption, QStyle::SC_SliderHandle, owner);
    const bool onMax = style->hitTestComplexControl(QStyle::CC_Slider, &maxOption, pos, owner) == QStyle::SC_SliderHandle;
    const QRect maxRect = style->subControlRect(QStyle::CC_Slider, &maxOption, QStyle::SC_SliderHandle, owner);
    const bool onMain = style->hitTestComplexControl(QStyle::CC_Slider, &mainOption, pos, owner) == QStyle::SC_SliderHandle;
    const QRect mainRect = style->subControlRect(QStyle::CC_Slider, &mainOption, QStyle::SC_SliderHandle, owner);

    // With all three handles under the pointer, the outer edges decide, so that the range can be
    // pulled apart again. With all at x 50 to 59, a click at 52 is 2 from the left and 7 from the
    // right and takes the minimum; a click at 57 takes the maximum. A tie goes to the maximum, and
    // the main handle is not chosen here.
    if (onMin && onMax && onMain) {
        int minDistance, maxDistance;
        if (owner->orientation() == Qt::Horizontal) {
            minDistance = pos.x() - minRect.left();
            maxDistance = maxRect.right() - pos.x();
        } else {
            // In a vertical slider the minimum is taken from the bottom edge and the maximum from
            // the top.
            minDistance = minRect.bottom() - pos.y();
            maxDistance = pos.y() - maxRect.top();
        }
        if (minDistance < maxDistance) {
            handleRect = minRect;
            return RangeSlider::HandleMinimum;
        }
        handleRect = maxRect;
        return RangeSlider::HandleMaximum;
    }
    // From here the order of the tests is the priority: a range handle wins over the main handle
    // that it overlaps, and the minimum wins over the maximum.
    if (onMin) {
        handleRect = minRect;
        return RangeSlider::HandleMinimum;
    }
    if (onMax) {
        handleRect = maxRect;
        return RangeSlider::HandleMaximum;
    }
    if (onMain) {
        handleRect = mainRect;
        return RangeSlider::HandleMain;
    }
    handleRect = minRect | maxRect;
    return 0;
}

namespace {
// The style supplies only the rectangle; the range handle itself is a plain green block, narrower
// than that rectangle. For a handle at x 0 to 19 the block covers 5 to 13.
void drawRangeHandle(RangeSlider* owner, QPainter* painter, QStyleOptionSlider& option, bool pressed)
{
    option.subControls = QStyle::SC_SliderHandle;
    if (pressed) {
        option.activeSubControls = QStyle::SC_SliderHandle;
        option.state |= QStyle::State_Sunken;
    }
    const QRect r = owner->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, owner);
    // Save and restore keep the clip and brush from reaching the handles drawn next with the same
    // painter.
    painter->save();
    painter->setClipRect(r);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(Qt::green));
    QRect narrowed = r;
    narrowed.setLeft(r.left() + 5);
    narrowed.setRight(r.right() - 6);
    painter->drawRect(narrowed);
    painter->restore();
}
} // namespace

void RangeSliderPrivate::drawMinimumSlider(QPainter* painter) const
{
    QStyleOptionSlider option;
    owner->initMinimumSliderStyleOption(&option);
    option.sliderPosition = minimumPosition;
    option.sliderValue = minimumValue;
    drawRangeHandle(owner, painter, option, pressedHandle & RangeSlider::HandleMinimum);
}

void RangeSliderPrivate::drawMaximumSlider(QPainter* painter) const
{
    QStyleOptionSlider option;
    owner->initMaximumSliderStyleOption(&option);
    option.sliderPosition = maximumPosition;
    option.sliderValue = maximumValue;
    drawRangeHandle(owner, painter, option, pressedHandle & RangeSlider::HandleMaximum);
}

// Unlike the range handles, this one is drawn by the style, clipped to its own rectangle so that
// nothing is painted over the other handles beyond it.
void RangeSliderPrivate::drawMainSlider(QPainter* painter) const
{
    QStyleOptionSlider option;
    owner->initMainSliderStyleOption(&option);
    option.subControls = QStyle::SC_SliderHandle;
    option.sliderPosition = mainPosition;
    option.sliderValue = mainValue;
    if (pressedHandle & RangeSlider::HandleMain) {
        option.activeSubControls = QStyle::SC_SliderHandle;
        option.state |= QStyle::State_Sunken;
    }
    const QRect r = owner->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, owner);
    painter->save();
    painter->setClipRect(r);
    owner->style()->drawComplexControl(QStyle::CC_Slider, &option, painter, owner);
    painter->restore();
}

RangeSlider::RangeSlider(QWidget* parent)
    : QSlider(parent)
    , d_ptr(new RangeSliderPrivate(this))
{
    init();
}

RangeSlider::RangeSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
    , d_ptr(new RangeSliderPrivate(this))
{
    init();
}

RangeSlider::RangeSlider(RangeSliderPrivate* d, QWidget* parent)
    : QSlider(parent)
    , d_ptr(d)
{
    // The private object asks its owner for the style and the geometry, so it has to point at this
    // slider before it is used. A null d fails here.
    d_ptr->owner = this;
    init();
}

RangeSlider::RangeSlider(RangeSliderPrivate* d, Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
    , d_ptr(d)
{
    d_ptr->owner = this;
    init();
}

RangeSlider::~RangeSlider() = default;

// The range starts at the full span of the slider. Mouse tracking is needed for the hover part of
// mouseMoveEvent, which works with no button held.
void RangeSlider::init()
{
    d_ptr->minimumValue = minimum();
    d_ptr->minimumPosition = minimum();
    d_ptr->maximumValue = maximum();
    d_ptr->maximumPosition = maximum();
    setAttribute(Qt::WA_MouseTracking, true);
}

int RangeSlider::minimumValue() const { return d_ptr->minimumValue; }
int RangeSlider::maximumValue() const { return d_ptr->maximumValue; }
int RangeSlider::mainValue() const { return d_ptr->mainValue; }
int RangeSlider::minimumPosition() const { return d_ptr->minimumPosition; }
int RangeSlider::maximumPosition() const { return d_ptr->maximumPosition; }
int RangeSlider::mainPosition() const { return d_ptr->mainPosition; }
bool RangeSlider::symmetricMoves() const { return d_ptr->symmetricMoves; }
void RangeSlider::setSymmetricMoves(bool symmetric) { d_ptr->symmetricMoves = symmetric; }
QString RangeSlider::handleToolTip() const { return d_ptr->handleToolTip; }
void RangeSlider::setHandleToolTip(const QString& text) { d_ptr->handleToolTip = text; }
// The handle constants are tested as bit flags in pressedHandle, where 0 means that no handle is
// held.
bool RangeSlider::isMinimumSliderDown() const { return d_ptr->pressedHandle & HandleMinimum; }
bool RangeSlider::isMaximumSliderDown() const { return d_ptr->pressedHandle & HandleMaximum; }
bool RangeSlider::isMainSliderDown() const { return d_ptr->pressedHandle & HandleMain; }

// Commits all three handles, making each position equal to its value. The first two arguments may
// come in either order and are clamped to the slider's range; the main value is stored as given.
// In a range of 0 to 100, setValues(120, 30, 50) stores 30, 100 and 50.
void RangeSlider::setValues(int a, int b, int c)
{
    RangeSliderPrivate& d = *d_ptr;
    const int newMin = qBound(minimum(), qMin(a, b), maximum());
    const int newMax = qBound(minimum(), qMax(a, b), maximum());
    const int newMain = c;
    // The comparisons have to come before the fields are overwritten, as they decide which signals
    // go out.
    const bool minValueChanged = newMin != d.minimumValue;
    const bool maxValueChanged = newMax != d.maximumValue;
    const bool mainValueChanged_ = newMain != d.mainValue;
    const bool minPosChanged = newMin != d.minimumPosition;
    const bool maxPosChanged = newMax != d.maximumPosition;
    const bool mainPosChanged = newMain != d.mainPosition;
    // All fields are stored before the first signal, so a slot that reads the getters finds the
    // new state complete.
    d.minimumValue = d.minimumPosition = newMin;
    d.maximumValue = d.maximumPosition = newMax;
    d.mainValue = d.mainPosition = newMain;
    // Position signals belong to a drag. When setPositions has already stored the positions,
    // nothing differs here and they are not sent twice.
    if (isSliderDown() && (minPosChanged || maxPosChanged || mainPosChanged)) {
        emit positionsChanged(newMin, newMax, newMain);
        if (minPosChanged)
            emit minimumPositionChanged(newMin);
        if (maxPosChanged)
            emit maximumPositionChanged(newMax);
        if (mainPosChanged)
            emit mainPositionChanged(newMain);
    }
    if (minValueChanged)
        emit minimumValueChanged(newMin);
    if (maxValueChanged)
        emit maximumValueChanged(newMax);
    if (mainValueChanged_)
        emit mainValueChanged(newMain);
    if (minValueChanged || maxValueChanged || mainValueChanged_ || minPosChanged || maxPosChanged || mainPosChanged)
        update();
}

void RangeSlider::setMinimumValue(int v)
{
    // A minimum above the current maximum takes the maximum along: with 20 to 60, setting 70 gives
    // 70 to 70.
    setValues(v, qMax(d_ptr->maximumValue, v), qMin(d_ptr->mainValue, v));
}

void RangeSlider::setMaximumValue(int v)
{
    // The mirror case: with 20 to 60, setting the maximum to 10 gives 10 to 10.
    setValues(qMin(d_ptr->minimumValue, v), v, qMin(d_ptr->mainValue, v));
}

void RangeSlider::setMainValue(int v)
{
    setValues(d_ptr->minimumValue, d_ptr->maximumValue, v);
}

// Sets the main value silently: the slider's signals are blocked meanwhile, so a caller feeding in
// a value gets no mainValueChanged back. The repaint still happens, and the earlier blocking state
// is put back instead of plain false.
void RangeSlider::positionChange(int value)
{
    const bool blocked = blockSignals(true);
    setValues(d_ptr->minimumValue, d_ptr->maximumValue, value);
    blockSignals(blocked);
}

void RangeSlider::onRangeChanged(int, int, int)
{
    // Setting the current values again clamps the range handles to the new bounds: a maximum of 80
    // becomes 50 when the slider's range shrinks to 0 to 50.
    setValues(d_ptr->minimumValue, d_ptr->maximumValue, d_ptr->mainValue);
}

// The drag's way in. It sorts and clamps like setValues but moves the positions first; the values
// follow in the same call only when tracking is on.
void RangeSlider::setPositions(int a, int b, int c)
{
    RangeSliderPrivate& d = *d_ptr;
    const int newMin = qBound(minimum(), qMin(a, b), maximum());
    const int newMax = qBound(minimum(), qMax(a, b), maximum());
    const int newMain = c;
    const bool minChanged = newMin != d.minimumPosition;
    const bool maxChanged = newMax != d.maximumPosition;
    const bool mainChanged = newMain != d.mainPosition;
    // Many mouse moves map to the same position; they end here without a signal or a repaint.
    if (!minChanged && !maxChanged && !mainChanged)
        return;
    d.minimumPosition = newMin;
    d.maximumPosition = newMax;
    d.mainPosition = newMain;
    // With tracking on, the repaint comes from setValues below.
    if (!hasTracking())
        update();
    if (isSliderDown()) {
        if (minChanged)
            emit minimumPositionChanged(newMin);
        if (maxChanged)
            emit maximumPositionChanged(newMax);
        if (mainChanged)
            emit mainPositionChanged(newMain);
        emit positionsChanged(newMin, newMax, newMain);
    }
    if (hasTracking()) {
        // This emits actionTriggered before the commit. The stored positions are read again
        // afterwards, so a slot that adjusts them has its change committed.
        triggerAction(QAbstractSlider::SliderMove);
        setValues(d.minimumPosition, d.maximumPosition, d.mainPosition);
    }
}

void RangeSlider::setMinimumPosition(int p)
{
    // As with the values, a minimum position past the maximum pushes the maximum along.
    setPositions(p, qMax(d_ptr->maximumPosition, p), d_ptr->mainPosition);
}

void RangeSlider::setMaximumPosition(int p)
{
    setPositions(qMin(d_ptr->minimumPosition, p), p, d_ptr->mainPosition);
}

void RangeSlider::setMainPosition(int p)
{
    setPositions(d_ptr->minimumPosition, d_ptr->maximumPosition, p);
}

bool RangeSlider::event(QEvent* event)
{
    // The tool tip text is a pattern whose place marker takes the value of the handle under the
    // pointer. The minimum is tested first, so it wins where both range handles overlap; elsewhere
    // the base class handles the event.
    if (event->type() == QEvent::ToolTip && !d_ptr->handleToolTip.isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        QStyleOptionSlider option;
        initMinimumSliderStyleOption(&option);
        option.sliderPosition = d_ptr->minimumPosition;
        option.sliderValue = d_ptr->minimumValue;
        if (style()->hitTestComplexControl(QStyle::CC_Slider, &option, help->pos(), this) == QStyle::SC_SliderHandle) {
            QToolTip::showText(help->globalPos(), d_ptr->handleToolTip.arg(d_ptr->minimumValue));
            event->accept();
            return true;
        }
        // The option is filled afresh, because it still holds the minimum handle's position and
        // value.
        initMaximumSliderStyleOption(&option);
        option.sliderPosition = d_ptr->maximumPosition;
        option.sliderValue = d_ptr->maximumValue;
        if (style()->hitTestComplexControl(QStyle::CC_Slider, &option, help->pos(), this) == QStyle::SC_SliderHandle) {
            QToolTip::showText(help->globalPos(), d_ptr->handleToolTip.arg(d_ptr->maximumValue));
            event->accept();
            return true;
        }
    }
    return QSlider::event(event);
}

// Either grabs the handle under the pointer or moves the main handle to the click and grabs it
// there, so a press on the groove can go straight on as a drag.
void RangeSlider::mousePressEvent(QMouseEvent* event)
{
    RangeSliderPrivate& d = *d_ptr;
    mouseDown = true;
    emit mousePressed();
    // There is nothing to drag in an empty range, and a press while another button is held is
    // refused. The flag and the signal above have already gone out by then.
    if (minimum() == maximum() || event->buttons() != event->button()) {
        event->ignore();
        return;
    }
    const QPoint pos = event->pos();
    QRect handleRect;
    const int hit = d.handleAtPos(pos, handleRect);
    const bool horizontal = orientation() == Qt::Horizontal;
    // With the range switched off, a hit on a range handle does not count and is treated like a
    // click on the groove.
    if (hit != 0 && (rangeEnabled || hit == HandleMain)) {
        const int grabbed = rangeEnabled ? hit : int(HandleMain);
        // Kept so that the drag can return here when the pointer strays too far.
        d.pressPosition = grabbed == HandleMinimum ? d.minimumPosition
            : grabbed == HandleMaximum             ? d.maximumPosition
                                                   : d.mainPosition;
        // Remembering where in the handle the pointer took hold keeps the handle from jumping:
        // taken at 104 with its edge at 100, the offset is 4, and a move to 124 puts the edge at
        // 120.
        d.grabOffset = horizontal ? pos.x() - handleRect.left() : pos.y() - handleRect.top();
        setSliderDown(true);
        if (d.pressedHandle != grabbed) {
            d.pressedHandle = grabbed;
            update(handleRect);
        }
        event->accept();
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // Half the handle's width is taken off so that the handle is centred on the click: with a
    // groove 200 wide from 0 and a handle 10 wide, a click at 100 gives pixel 95 of 190, which is
    // 50 in 0 to 100.
    const int value = QStyle::sliderValueFromPosition(minimum(), maximum(), pos.x() - handle.width() / 2 - groove.left(),
                                                      groove.width() - handle.width(), option.upsideDown);
    // This comes before setSliderDown(true), so unless the slider is already down the jump sends
    // value signals but no position signals.
    setValues(d.minimumPosition, d.maximumPosition, value);
    // The handle has moved, so its rectangle is looked up again for the grab offset.
    d.handleAtPos(pos, handleRect);
    d.pressPosition = d.mainPosition;
    d.grabOffset = horizontal ? pos.x() - handleRect.left() : pos.y() - handleRect.top();
    setSliderDown(true);
    d.pressedHandle = HandleMain;
    update();
    event->accept();
}

void RangeSlider::mouseMoveEvent(QMouseEvent* event)
{
    RangeSliderPrivate& d = *d_ptr;
    // No handle is held, so this is hovering: x is scaled over the whole width, and
    // sliderMoveChanged goes out only when the value under the pointer changes. At x 50 of 200, a
    // range of 0 to 100 gives 25.
    if (d.pressedHandle == 0) {
        const int v = QStyle::sliderValueFromPosition(minimum(), maximum(), event->pos().x(), width(), false);
        if (v != d.hoverValue)
            emit sliderMoveChanged(event->pos().x(), event->pos().y(), v);
        d.hoverValue = v;
        event->ignore();
        return;
    }
    const int along = orientation() == Qt::Horizontal ? event->pos().x() : event->pos().y();
    int newPos = d.pixelPosToRangeValue(along - d.grabOffset);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const int m = style()->pixelMetric(QStyle::PM_MaximumDragDistance, &option, this);
    // A style can limit how far the pointer may leave the slider during a drag; past that margin
    // the handle returns to where it was pressed. A negative metric means no limit.
    if (m >= 0 && !rect().adjusted(-m, -m, m, m).contains(event->pos()))
        newPos = d.pressPosition;
    if (rangeEnabled && d.pressedHandle == HandleMaximum) {
        // A dragged maximum stops at the minimum instead of passing it.
        newPos = qMax(newPos, d.minimumPosition);
        int newMin = d.minimumPosition;
        // The other end moves by the same amount the opposite way: with 20 to 60, dragging the
        // maximum to 65 takes the minimum to 15. The sum is made in double, so it cannot overflow
        // int, and setPositions clamps the result to the slider's range.
        if (d.symmetricMoves)
            newMin = int(double(d.minimumPosition) - double(newPos - d.maximumPosition));
        setPositions(newMin, newPos, d.mainPosition);
    } else if (rangeEnabled && d.pressedHandle == HandleMinimum) {
        newPos = qMin(newPos, d.maximumPosition);
        int newMax = d.maximumPosition;
        // Likewise from the other side: dragging the minimum from 20 to 10 takes a maximum of 60
        // to 70.
        if (d.symmetricMoves)
            newMax = int(double(d.maximumPosition) + double(d.minimumPosition - newPos));
        setPositions(newPos, newMax, d.mainPosition);
    } else if (d.pressedHandle == HandleMain) {
        // The main handle is not held between the range handles; it can travel the whole slider.
        setPositions(d.minimumPosition, d.maximumPosition, newPos);
    }
    event->accept();
}

void RangeSlider::mouseReleaseEvent(QMouseEvent* event)
{
    mouseDown = false;
    QSlider::mouseReleaseEvent(event);
    setSliderDown(false);
    // Clearing the handle sends later moves back to the hover branch.
    d_ptr->pressedHandle = 0;
    update();
}

void RangeSlider::keyPressEvent(QKeyEvent*)
{
    // The base handler is not called, so the arrow and page keys do not move the slider; just the
    // flag changes.
    keyDown = true;
}

void RangeSlider::keyReleaseEvent(QKeyEvent*)
{
    keyDown = false;
}

// Paints from back to front: the groove, the bar between the range handles, then the handles.
void RangeSlider::paintEvent(QPaintEvent*)
{
    RangeSliderPrivate& d = *d_ptr;
    QPainter painter(this);

    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove;
    // The groove is drawn with a position outside the range, -100 for 0 to 100, so that it does
    // not reflect the position of a real handle.
    option.sliderPosition = minimum() - maximum();
    option.sliderValue = minimum() - maximum();
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);

    QStyleOptionSlider minOption, maxOption;
    initMinimumSliderStyleOption(&minOption);
    minOption.sliderPosition = d.minimumPosition;
    minOption.sliderValue = d.minimumValue;
    initMaximumSliderStyleOption(&maxOption);
    maxOption.sliderPosition = d.maximumPosition;
    maxOption.sliderValue = d.maximumValue;
    const QRect minRect = style()->subControlRect(QStyle::CC_Slider, &minOption, QStyle::SC_SliderHandle, this);
    const QRect maxRect = style()->subControlRect(QStyle::CC_Slider, &maxOption, QStyle::SC_SliderHandle, this);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    QRect box;
    if (orientation() == Qt::Horizontal) {
        // The bar runs between the centres of the two range handles and is 4 pixels thick, from 2
        // above the groove's centre to 1 below; taking the smaller and larger centre keeps it
        // valid when the slider is inverted.
        box = QRect(QPoint(qMin(minRect.center().x(), maxRect.center().x()), groove.center().y() - 2),
                    QPoint(qMax(minRect.center().x(), maxRect.center().x()), groove.center().y() + 1));
    } else {
        box = QRect(QPoint(groove.center().x() - 2, qMin(minRect.center().y(), maxRect.center().y())),
                    QPoint(groove.center().x() + 1, qMax(minRect.center().y(), maxRect.center().y())));
    }
    const QRect bar = box.intersected(groove);

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.save();
    // Half a pixel of shift puts the one-pixel outline on pixel centres, which keeps it sharp
    // under antialiasing.
    painter.translate(0.5, 0.5);
    painter.setPen(QColor(11, 11, 11));
    painter.setBrush(QColor(65, 155, 249, underMouse() ? 255 : 200));
    // With the range switched off the bar is drawn 4 pixels longer at each end, so a 10-pixel bar
    // becomes 18.
    if (rangeEnabled)
        painter.drawRoundedRect(QRectF(bar.left(), bar.top() + 1, bar.width(), bar.height() + 1), 2.0, 2.0);
    else
        painter.drawRoundedRect(QRectF(bar.left() - 4, bar.top() + 1, bar.width() + 8, bar.height() + 1), 2.0, 2.0);
    painter.restore();

    // The handle drawn last lies on top: a held range handle comes last, otherwise the main handle
    // does.
    if (rangeEnabled) {
        if (d.pressedHandle == HandleMinimum) {
            d.drawMainSlider(&painter);
            d.drawMaximumSlider(&painter);
            d.drawMinimumSlider(&painter);
        } else if (d.pressedHandle == HandleMaximum) {
            d.drawMainSlider(&painter);
            d.drawMinimumSlider(&painter);
            d.drawMaximumSlider(&painter);
        } else {
            d.drawMinimumSlider(&painter);
            d.drawMaximumSlider(&painter);
            d.drawMainSlider(&painter);
        }
    } else {
        d.drawMainSlider(&painter);
    }
}

void RangeSlider::initMinimumSliderStyleOption(QStyleOptionSlider* option) const
{
    // The three option methods start from the same base state; what sets the handles apart is the
    // position and value that the caller writes in afterwards, so those have to be written after
    // this call.
    initStyleOption(option);
}

void RangeSlider::initMaximumSliderStyleOption(QStyleOptionSlider* option) const
{
    initStyleOption(option);
}

void RangeSlider::initMainSliderStyleOption(QStyleOptionSlider* option) const
{
    initStyleOption(option);
}
