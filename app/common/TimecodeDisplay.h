#pragma once
// A small spin box that shows and edits a time as a frame count or as a timecode, and reports
// the value whenever one is applied (typed, stepped or set by the program). In timecode mode the
// text is masked by the timecode's format; MyValidator reads a blank digit position as 0.
//
// Return or Enter finishes an edit (the value is reported once more, changed or not); Escape
// undoes the typing first, so the value shown before the edit is applied.
//
// Thread: the user-interface thread.

#include "libcommon/timing/GenTime.h"
#include "libcommon/timing/Timecode.h"

#include <QAbstractSpinBox>
#include <QValidator>

class MyValidator : public QValidator {
    Q_OBJECT
public:
    explicit MyValidator(QObject* parent = nullptr) : QValidator(parent) {}
    void fixup(QString& text) const override;
    State validate(QString& text, int& pos) const override;
};

class TimecodeDisplay : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TimecodeDisplay(QWidget* parent = nullptr);
    ~TimecodeDisplay() override;

    // frames true: a frame count; false: timecode text. Nothing changes when the mode is set
    // already, unless init.
    void setTimeCodeFormat(bool frames, bool init);
    // The timecode used for text and mask from the next value or mode change on.
    void updateTimeCode(const Timecode& timecode);
    // Bounds in frames; a maximum not above the minimum leaves the top open. The value is neither
    // clamped nor redrawn.
    void setRange(int minimum, int maximum);
    int getValue() const { return m_value; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    GenTime gentime() const { return GenTime(m_value, m_timecode.fps()); }
    Timecode timecode() const { return m_timecode; }

    void stepBy(int steps) override;

public slots:
    // Clamps, shows and reports the value; an unchanged value already shown does nothing.
    void setValue(int value);
    void setValue(const QString& value);
    void setValue(const GenTime& value);
    void slotUpdateTimeCodeFormat() {}

signals:
    void timeCodeEditingFinished(int value);

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private slots:
    void slotEditingFinished();

private:
    bool showsValue() const;
    // Reads the text back, applies it and reports the value once more.
    void finishEdit();

    Timecode m_timecode{Timecode::MM_SS_FF, 30.0};
    bool m_frameMode = false;
    int m_minimum = 0;
    int m_maximum = -1;
    int m_value = 0;
    bool m_finishedByKey = false;
};
