#pragma once
// The time stretch dialog: shows the length of an object's track and takes either a stretch
// factor in percent or a new length as timecode, each entry recomputing the other. It changes
// nothing itself; whoever runs it reads factor() once it was accepted.
//
// All lengths are frame counts at 30 frames a second; the object's length is its end frame + 1.
// An object without a length (end frame below 0) keeps the factor at 100 % whatever length is
// entered. Thread: the user-interface thread; the object is not owned.

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class SpinBox;
class TimecodeDisplay;

namespace KStudio {
class BaseLayer;
}

class TimeStretch : public QDialog {
    Q_OBJECT
public:
    TimeStretch(QWidget* parent, KStudio::BaseLayer* layer);

    // The stretch factor as a multiplier (100 % gives 1.0).
    double factor() const;

    QLabel* originalDuration() const { return m_originalDuration; }
    SpinBox* stretchFactor() const { return m_stretchFactor; }
    TimecodeDisplay* newDuration() const { return m_newDuration; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

public slots:
    void valueChanged(qreal value);
    void timeCodeEditingFinished(int value);

private:
    int length() const;

    KStudio::BaseLayer* m_layer = nullptr;
    QLabel* m_originalDuration = nullptr;
    SpinBox* m_stretchFactor = nullptr;
    TimecodeDisplay* m_newDuration = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};
