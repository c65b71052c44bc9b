/*
 * Keeps one frame count, m_value, and shows it either as a plain number or as timecode text. Every
 * way of changing it ends in setValue(int), which clamps, writes the text and emits
 * timeCodeEditingFinished. Typed text comes back through finishEdit(), reached from the Return key
 * or from the base class's editingFinished signal; m_finishedByKey stops one edit from being taken
 * twice by both routes.
 */
#include "app/common/TimecodeDisplay.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>

void MyValidator::fixup(QString& text) const
{
    text.replace(QLatin1Char(' '), QLatin1Char('0'));
}

// Nothing is refused here, as the input mask already limits what can be typed. The text is changed
// in place, so "12: 3" becomes "12:03".
QValidator::State MyValidator::validate(QString& text, int&) const
{
    if (text.contains(QLatin1Char(' ')))
        fixup(text);
    return Acceptable;
}

TimecodeDisplay::TimecodeDisplay(QWidget* parent) : QAbstractSpinBox(parent)
{
    setFixedWidth(90);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    lineEdit()->setFont(fixed);
    setFont(fixed);
    lineEdit()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QMargins margins = lineEdit()->contentsMargins();
    setMinimumWidth(QFontMetrics(lineEdit()->font()).horizontalAdvance(QStringLiteral("88:88:888888")) +
                    margins.left() + margins.right());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setAccelerated(true);
    setValue(0);
    // init is needed because m_frameMode is already false; without it the call would return before
    // setting the mask and validator.
    setTimeCodeFormat(false, true);
    connect(this, &QAbstractSpinBox::editingFinished, this, &TimecodeDisplay::slotEditingFinished);
}

TimecodeDisplay::~TimecodeDisplay() = default;

void TimecodeDisplay::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void TimecodeDisplay::updateTimeCode(const Timecode& timecode)
{
    m_timecode = timecode;
}

void TimecodeDisplay::setTimeCodeFormat(bool frames, bool init)
{
    if (!init && frames == m_frameMode)
        return;
    m_frameMode = frames;
    // With the line emptied, showsValue() is false, so the setValue(m_value) below redraws the
    // unchanged value in the new format.
    lineEdit()->clear();
    if (frames) {
        auto* validator = new QIntValidator(lineEdit());
        validator->setBottom(0);
        lineEdit()->setValidator(validator);
        lineEdit()->setInputMask(QString());
    } else {
        lineEdit()->setInputMask(m_timecode.mask(GenTime()));
        lineEdit()->setValidator(new MyValidator(lineEdit()));
    }
    setValue(m_value);
}

bool TimecodeDisplay::showsValue() const
{
    const QString text = lineEdit()->text();
    if (m_frameMode)
        return !text.isEmpty();
    // A masked line keeps its separators when blank, so only a digit proves that a value is shown.
    for (const QChar c : text)
        if (c.isDigit())
            return true;
    return false;
}

void TimecodeDisplay::setValue(int value)
{
    // With bounds 10 and 100, 250 becomes 100 and 3 becomes 10; with the initial 0 and -1 only the
    // lower bound applies.
    int applied = qMax(value, m_minimum);
    if (m_maximum > m_minimum)
        applied = qMin(applied, m_maximum);
    if (applied == m_value && showsValue())
        return;
    m_value = applied;
    lineEdit()->setText(m_frameMode ? QString::number(applied) : m_timecode.getTimecodeFromFrames(applied));
    emit timeCodeEditingFinished(applied);
}

void TimecodeDisplay::setValue(const QString& value)
{
    setValue(m_timecode.getFrameCount(value));
}

void TimecodeDisplay::setValue(const GenTime& value)
{
    setValue(value.frames(m_timecode.fps()));
}

void TimecodeDisplay::stepBy(int steps)
{
    setValue(m_value + steps);
}

QAbstractSpinBox::StepEnabled TimecodeDisplay::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    if (m_value < m_maximum || m_maximum == -1)
        enabled |= StepUpEnabled;
    if (m_value > m_minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

void TimecodeDisplay::slotEditingFinished()
{
    // Return reported the edit already; the focus loss it causes is the same edit.
    if (m_finishedByKey) {
        m_finishedByKey = false;
        return;
    }
    finishEdit();
}

void TimecodeDisplay::finishEdit()
{
    lineEdit()->deselect();
    const QString text = lineEdit()->text();
    // In frame mode, text that is no number reads as 0 and is then clamped.
    setValue(m_frameMode ? text.toInt() : m_timecode.getFrameCount(text));
    emit timeCodeEditingFinished(m_value);
}

void TimecodeDisplay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->setAccepted(true);
        m_finishedByKey = false;
        finishEdit();
        // Set just before clearFocus(), which emits editingFinished during the call;
        // slotEditingFinished() then only resets the flag.
        m_finishedByKey = true;
        clearFocus();
        return;
    }
    m_finishedByKey = false;
    if (event->key() == Qt::Key_Escape) {
        // setText() clears the undo history, so undoing everything brings back the last applied
        // text. The focus loss then applies it through finishEdit().
        while (lineEdit()->isUndoAvailable())
            lineEdit()->undo();
        clearFocus();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void TimecodeDisplay::focusInEvent(QFocusEvent* event)
{
    // A flag left over from an earlier Return would swallow the next edit.
    m_finishedByKey = false;
    QAbstractSpinBox::focusInEvent(event);
}

void TimecodeDisplay::wheelEvent(QWheelEvent* event)
{
    QAbstractSpinBox::wheelEvent(event);
    clearFocus();
}

void TimecodeDisplay::mouseReleaseEvent(QMouseEvent* event)
{
    QAbstractSpinBox::mouseReleaseEvent(event);
    if (!lineEdit()->underMouse())
        clearFocus();
}
