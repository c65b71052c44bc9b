/*
 * Keeps a bar and a spin box showing the same number. The spin box holds the value in its own
 * units; the bar holds a whole-number position from 0 to its maximum. Mouse and wheel input on the
 * bar goes through setValueFromProgress, which converts position to value, and typed input through
 * slotSetValue; both end in setValue, which clamps, writes the spin box with its signals blocked,
 * reports the result and moves the bar through showProgress. Exactly one of the two spin boxes
 * exists, chosen by the precision at construction, and the accessors depend on that.
 */
#include "app/studio/properties/DragValue.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QWheelEvent>

#include <cmath>

CustomLabel::CustomLabel(const QString& label, bool sliderMode, int range, QWidget* parent)
    : QProgressBar(parent), m_sliderMode(sliderMode)
{
    setFormat(QStringLiteral(" ") + label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    if (sliderMode) {
        setRange(0, 1000);
    } else {
        // Drag-only bars get one position per unit of the range, where slider mode starts with
        // 1000 positions whatever the range.
        setRange(0, range);
        setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral(" ") + label + QStringLiteral(" ")));
        setObjectName(QStringLiteral("dragOnly"));
    }
    setValue(0);
}

// Moves the bar without emitting the two-argument valueChanged, so DragValue can update the
// display without being called back.
void CustomLabel::setProgressValue(double value)
{
    setValue(qRound(value));
}

void CustomLabel::setNewValue(double value, bool final)
{
    setValue(qRound(value));
    emit valueChanged(qRound(value), final);
}

void CustomLabel::slotValueInc(double factor)
{
    setNewValue(value() + m_step * factor, true);
}

void CustomLabel::slotValueDec(double factor)
{
    setNewValue(value() - m_step * factor, true);
}

void CustomLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        emit resetValue();
        // (-1, -1) marks "no press to follow": mouseMoveEvent hands moves to the base class while
        // it is set, so a middle-button reset cannot turn into a drag.
        m_press = QPoint(-1, -1);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_press = m_last = event->pos();
        event->accept();
        return;
    }
    QProgressBar::mousePressEvent(event);
}

void CustomLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (m_press == QPoint(-1, -1)) {
        QProgressBar::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->pos();
    if (!m_dragging) {
        // Small jitter during a click must not change the value, so a drag starts once the pointer
        // has gone the platform's drag distance. The move that crosses it just records the
        // position, which keeps that distance out of the first dx below.
        if ((pos - m_press).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            m_last = pos;
        }
        event->accept();
        return;
    }
    double progress;
    if (m_sliderMode) {
        // Slider mode follows the pointer's absolute position: with a range of 0 to 1000 and a
        // width of 200, x = 50 gives 250.
        progress = double(maximum() - minimum()) / width() * pos.x() + minimum();
    } else {
        // Drag-only mode adds the movement since the last event. A 7-pixel move counts as 3 with
        // Shift (integer division) and 14 with Control.
        int dx = pos.x() - m_last.x();
        if (event->modifiers() == Qt::ShiftModifier)
            dx /= 2;
        else if (event->modifiers() == Qt::ControlModifier)
            dx *= 2;
        progress = value() + dx * m_step;
    }
    // Emits value() and not the computed progress, because QProgressBar ignores a setValue outside
    // its range and then keeps the old position. m_moveFinal starts as true, so steps made during
    // a drag are reported as final too.
    if (qRound(progress) != value()) {
        setValue(qRound(progress));
        emit valueChanged(value(), m_moveFinal);
    }
    m_last = pos;
    event->accept();
}

void CustomLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The reset was already done on press. Without this return, slider mode would go on to set a
    // value from the pointer position.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    if (event->modifiers() == Qt::ControlModifier) {
        emit setInTimeline();
        event->accept();
        return;
    }
    if (m_dragging) {
        emit valueChanged(value(), true);
    } else if (m_sliderMode) {
        // A click that did not become a drag jumps to the clicked spot: x = 50 on a 200-pixel bar
        // with maximum 1000 gives 250.
        setValue(qRound(double(maximum()) * event->pos().x() / width()));
        emit valueChanged(value(), true);
    } else {
        m_dragging = false;
        return;
    }
    m_last = m_press;
    m_dragging = false;
    event->accept();
}

void CustomLabel::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // Some platforms deliver a wheel turned with Alt as a horizontal delta, so x is used when y is
    // zero. Just the sign matters afterwards: deltas of 120 and 240 both move one step.
    const int notch = delta.y() != 0 ? delta.y() : delta.x();
    if (notch == 0) {
        event->accept();
        return;
    }
    double step = m_step;
    if (event->modifiers() == Qt::ControlModifier)
        step = m_step * 10;
    else if (event->modifiers() == Qt::AltModifier)
        step = m_step * 0.1;
    const double progress = notch > 0 ? value() + step : value() - step;
    setValue(qRound(progress));
    emit valueChanged(value(), true);
    event->accept();
}

void CustomLabel::focusInEvent(QFocusEvent* event)
{
    // Under StrongFocus, scrolling over the bar does not give it focus; the wheel is admitted to
    // the policy while the bar has focus, and focusOutEvent takes it back.
    setFocusPolicy(Qt::WheelFocus);
    QProgressBar::focusInEvent(event);
}

void CustomLabel::focusOutEvent(QFocusEvent* event)
{
    setFocusPolicy(Qt::StrongFocus);
    QProgressBar::focusOutEvent(event);
}

DragValue::DragValue(const QString& label, double defaultValue, int precision, double min, double max, int timelineId,
                     const QString& suffix, bool sliderMode, QWidget* parent)
    : QWidget(parent), m_maximum(max), m_minimum(min), m_precision(precision), m_default(defaultValue),
      m_timelineId(timelineId)
{
    setSizePolicy(sliderMode ? QSizePolicy::MinimumExpanding : QSizePolicy::Maximum, QSizePolicy::MinimumExpanding);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new CustomLabel(label, sliderMode, int(max - min), this);
    layout->addWidget(m_label);
    QAbstractSpinBox* box = nullptr;
    if (precision > 0) {
        m_doubleEdit = new QDoubleSpinBox(this);
        m_doubleEdit->setDecimals(precision);
        m_doubleEdit->setRange(min, max);
        // About a hundred steps across the range, or a thousand for wide ones: 0 to 100 steps by
        // 1, 0 to 20000 steps by 20.
        m_doubleEdit->setSingleStep((max - min) / (max - min > 10000 ? 1000 : 100));
        if (!suffix.isEmpty())
            m_doubleEdit->setSuffix(suffix);
        box = m_doubleEdit;
        m_label->setStep(1);
        connect(m_doubleEdit, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                QOverload<double>::of(&DragValue::slotSetValue));
        connect(m_doubleEdit, &QDoubleSpinBox::editingFinished, this, &DragValue::slotEditingFinished);
    } else {
        // Replaces slider mode's 1000 positions with one per unit, so a bar position corresponds
        // to a whole value.
        m_label->setMaximum(int(max - min));
        m_label->setStep(1);
        m_intEdit = new QSpinBox(this);
        m_intEdit->setRange(int(min), int(max));
        if (!suffix.isEmpty())
            m_intEdit->setSuffix(suffix);
        box = m_intEdit;
        connect(m_intEdit, QOverload<int>::of(&QSpinBox::valueChanged), this,
                QOverload<int>::of(&DragValue::slotSetValue));
        connect(m_intEdit, &QSpinBox::editingFinished, this, &DragValue::slotEditingFinished);
    }
    box->setObjectName(QStringLiteral("dragBox"));
    box->setFocusPolicy(Qt::StrongFocus);
    // The spin box then reports a typed number when it is committed, not after each keystroke.
    box->setKeyboardTracking(false);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    layout->addWidget(box);
    connect(m_label, &CustomLabel::valueChanged, this, &DragValue::setValueFromProgress);
    connect(m_label, &CustomLabel::resetValue, this, &DragValue::slotReset);
    m_label->setMaximumHeight(box->sizeHint().height());

    m_menu = new QMenu(this);
    m_directUpdateAction = new QAction(QStringLiteral("Direct update"), this);
    m_directUpdateAction->setCheckable(true);
    m_directUpdateAction->setChecked(m_directUpdate);
    m_menu->addAction(m_directUpdateAction);
    QAction* reset = m_menu->addAction(QIcon(QStringLiteral(":/edit-undo")), QStringLiteral("Reset value"));
    connect(reset, &QAction::triggered, this, &DragValue::slotReset);
    // A negative id, the default, means there is no timeline entry: the menu item is left out and
    // the bar's setInTimeline signal stays unconnected.
    if (m_timelineId >= 0) {
        QAction* timeline = m_menu->addAction(QIcon(QStringLiteral(":/go-jump")),
                                              QStringLiteral("Show %1 in timeline").arg(label));
        connect(timeline, &QAction::triggered, this, &DragValue::slotSetInTimeline);
        connect(m_label, &CustomLabel::setInTimeline, this, &DragValue::slotSetInTimeline);
    }
    connect(this, &QWidget::customContextMenuRequested, this, &DragValue::slotShowContextMenu);
    // triggered is not emitted by setChecked, so syncing the check mark in slotShowContextMenu
    // does not call back into the setting.
    connect(m_directUpdateAction, &QAction::triggered, this, &DragValue::slotSetDirectUpdate);
}

DragValue::~DragValue()
{
    // One of the two spin boxes is null, which delete accepts. Deleting a child here also takes it
    // off this widget's child list, so QWidget does not delete it again.
    delete m_intEdit;
    delete m_doubleEdit;
    delete m_menu;
}

QAbstractSpinBox* DragValue::spinBox() const
{
    if (m_intEdit)
        return m_intEdit;
    return m_doubleEdit;
}

double DragValue::value() const
{
    return m_intEdit ? double(m_intEdit->value()) : m_doubleEdit->value();
}

void DragValue::setMinimum(double value)
{
    // Stored before the spin box is touched: if the new bound pushes its current value, its signal
    // runs setValue at once, and that clamps against the stored range.
    m_minimum = value;
    if (m_intEdit)
        m_intEdit->setMinimum(int(value));
    else
        m_doubleEdit->setMinimum(value);
}

void DragValue::setMaximum(double value)
{
    m_maximum = value;
    if (m_intEdit)
        m_intEdit->setMaximum(int(value));
    else
        m_doubleEdit->setMaximum(value);
}

// The bar keeps its number of positions, and the conversions scale by it: a 100-position bar given
// the range 0 to 200 maps position 50 to 100.
void DragValue::setRange(double min, double max)
{
    m_minimum = min;
    m_maximum = max;
    if (m_intEdit)
        m_intEdit->setRange(int(min), int(max));
    else
        m_doubleEdit->setRange(min, max);
}

void DragValue::setStep(double step)
{
    if (m_intEdit)
        m_intEdit->setSingleStep(int(step));
    else
        m_doubleEdit->setSingleStep(step);
}

QSize DragValue::spinSize() const
{
    return spinBox()->sizeHint();
}

void DragValue::setSpinSize(int width)
{
    spinBox()->setMinimumWidth(width);
}

void DragValue::setInTimelineProperty(bool on)
{
    // An unset property also reads as false, so the isValid test lets a first call with false
    // through.
    if (m_label->property("inTimeline").toBool() == on && m_label->property("inTimeline").isValid())
        return;
    for (QWidget* w : {static_cast<QWidget*>(m_label), static_cast<QWidget*>(spinBox())}) {
        w->setProperty("inTimeline", on);
        // Style sheet rules that select on a property are not re-evaluated when it changes;
        // unpolish and polish force that.
        w->style()->unpolish(w);
        w->style()->polish(w);
        w->update();
    }
}

void DragValue::showProgress(double value)
{
    const double span = m_maximum - m_minimum;
    const int top = m_label->maximum();
    // A field without a span has nothing to show along its bar.
    if (span <= 0 || top <= 0) {
        m_label->setProgressValue(0);
        return;
    }
    // Inverse of setValueFromProgress: in a range of -10 to 10 with 1000 positions, 2.5 lies 12.5
    // / 20 along and shows at 625.
    m_label->setProgressValue(qRound((value - m_minimum) / span * top));
}

void DragValue::setValue(double value, bool final)
{
    // The inner qMax keeps the bounds in order when the maximum lies below the minimum: for 10 and
    // 5 the result is 10.
    const double clamped = qBound(m_minimum, value, qMax(m_minimum, m_maximum));
    double shown;
    if (m_intEdit) {
        // Without the blocker, writing the box would emit its valueChanged and enter this method
        // again through slotSetValue.
        const QSignalBlocker block(m_intEdit);
        m_intEdit->setValue(int(clamped));
        shown = m_intEdit->value();
    } else {
        const QSignalBlocker block(m_doubleEdit);
        m_doubleEdit->setValue(clamped);
        // Read back because the box rounds to its decimals: with two, 1.236 becomes 1.24, and
        // listeners and bar get that number.
        shown = m_doubleEdit->value();
    }
    emit valueChanged(shown, final);
    showProgress(shown);
}

void DragValue::setValueFromProgress(double progress, bool final)
{
    const int top = m_label->maximum();
    // A bar with no positions yields the minimum and avoids dividing by zero.
    double value = top > 0 ? (m_maximum - m_minimum) * progress / top + m_minimum : m_minimum;
    if (m_intEdit)
        value = qRound(value);
    setValue(value, final);
}

void DragValue::slotReset()
{
    if (m_intEdit) {
        // Blocked so the change does not pass through slotSetValue, which would mark it
        // provisional when direct update is off; a reset is reported as final.
        const QSignalBlocker block(m_intEdit);
        m_intEdit->setValue(int(m_default));
        emit valueChanged(double(int(m_default)), true);
    } else {
        const QSignalBlocker block(m_doubleEdit);
        m_doubleEdit->setValue(m_default);
        emit valueChanged(m_default, true);
    }
    showProgress(m_default);
}

void DragValue::slotEditingFinished()
{
    QAbstractSpinBox* box = spinBox();
    {
        // Losing focus makes a spin box emit editingFinished again, which would re-enter this
        // slot.
        const QSignalBlocker block(box);
        box->clearFocus();
    }
    // With direct update on, slotSetValue has already reported the value as final; with it off,
    // this is where the final report is made.
    if (!m_directUpdate)
        emit valueChanged(value(), true);
}

void DragValue::slotShowContextMenu(const QPoint& pos)
{
    m_directUpdateAction->setChecked(m_directUpdate);
    m_menu->popup(mapToGlobal(pos));
}

void DragValue::slotSetValue(int value)
{
    setValue(value, m_directUpdate);
}

void DragValue::slotSetValue(double value)
{
    setValue(value, m_directUpdate);
}

void DragValue::slotSetInTimeline()
{
    emit inTimeline(m_timelineId);
}

void DragValue::focusInEvent(QFocusEvent* event)
{
    spinBox()->setFocusPolicy(Qt::WheelFocus);
    // Tabbing into the field goes on to the spin box, so typing can start at once.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        spinBox()->setFocus(event->reason());
        return;
    }
    QWidget::focusInEvent(event);
}

void DragValue::focusOutEvent(QFocusEvent* event)
{
    spinBox()->setFocusPolicy(Qt::StrongFocus);
    QWidget::focusOutEvent(event);
}
