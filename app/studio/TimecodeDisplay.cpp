/*
 * Holds the value as a clamped frame count and derives the line edit's text from it. Setting,
 * stepping and finished typing meet in setValue, which clamps and redraws; only stepping and
 * typing then emit the signal. A new timecode or display mode rebuilds the input mask before the
 * text is written again.
 */
#include "app/studio/TimecodeDisplay.h"

#include <QLineEdit>

TimecodeDisplay::TimecodeDisplay(QWidget* parent) : QAbstractSpinBox(parent)
{
    setAccelerated(true);
    connect(this, &QAbstractSpinBox::editingFinished, this, &TimecodeDisplay::finishEditing);
    show(0);
}

TimecodeDisplay::~TimecodeDisplay() = default;

void TimecodeDisplay::setRange(int min, int max)
{
    m_min = min;
    m_max = qMax(min, max);
    setValue(m_value);
}

void TimecodeDisplay::updateTimeCode(const Timecode& timecode)
{
    m_timecode = timecode;
    setTimeCodeFormat(m_frames, true);
}

void TimecodeDisplay::setTimeCodeFormat(bool frames, bool force)
{
    // The flag lets the first call through even when it asks for the mode that is already the
    // default, so the mask gets set.
    if (m_formatSet && frames == m_frames && !force)
        return;
    m_formatSet = true;
    m_frames = frames;
    if (frames) {
        lineEdit()->setInputMask(QString());
    } else {
        lineEdit()->setInputMask(m_timecode.mask(GenTime(0)));
    }
    show(m_value);
}

void TimecodeDisplay::setValue(int frames)
{
    m_value = qBound(m_min, frames, m_max);
    show(m_value);
}

void TimecodeDisplay::show(int frames)
{
    lineEdit()->setText(m_frames ? QString::number(frames) : m_timecode.getTimecodeFromFrames(frames));
}

void TimecodeDisplay::stepBy(int steps)
{
    setValue(m_value + steps);
    emit timeCodeEditingFinished(m_value);
}

QAbstractSpinBox::StepEnabled TimecodeDisplay::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    if (m_value > m_min)
        enabled |= StepDownEnabled;
    if (m_value < m_max)
        enabled |= StepUpEnabled;
    return enabled;
}

void TimecodeDisplay::finishEditing()
{
    const QString text = lineEdit()->text();
    // Text that is no number reads as 0 in plain mode; with a range of 10 to 50 the field then
    // shows 10.
    const int frames = m_frames ? text.toInt() : m_timecode.getFrameCount(text);
    setValue(frames);
    emit timeCodeEditingFinished(m_value);
}
