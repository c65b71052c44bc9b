#pragma once
// A timecode entry field: the value is a frame count within a range, shown as timecode text
// of a Timecode's format and rate (or as a plain count). Up and down step one frame; editing
// ends with Return or leaving the field, which reads the text back into frames, clamps it and
// emits timeCodeEditingFinished(frames).
//
// Thread: the user-interface thread.

#include "libcommon/timing/Timecode.h"

#include <QAbstractSpinBox>

class TimecodeDisplay : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TimecodeDisplay(QWidget* parent = nullptr);
    ~TimecodeDisplay() override;

    void setRange(int min, int max);
    void updateTimeCode(const Timecode& timecode);
    // frames true: a plain count; false: timecode text. Nothing changes when the mode is set
    // already, unless forced.
    void setTimeCodeFormat(bool frames, bool force);
    void setValue(int frames);
    int getValue() const { return m_value; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }

    void stepBy(int steps) override;

signals:
    void timeCodeEditingFinished(int frames);

protected:
    StepEnabled stepEnabled() const override;

private:
    void finishEditing();
    void show(int frames);

    Timecode m_timecode{Timecode::MM_SS_FF, 25.0};
    bool m_frames = false;
    bool m_formatSet = false;
    int m_min = 0;
    int m_max = 0;
    int m_value = 0;
};
