#pragma once
// The play-position bar under a media browser: the widget set's three-handle range slider
// (mark-in, mark-out and play position, in frames of the slot's source) between the elapsed
// time on the left and the remaining time, with a leading "-", on the right. The input-slot
// manager sets the frame rate and then the range whenever the slot's source or its duration
// changes; the browser feeds the play position. Hovering shows the time under the pointer.
//
// Thread: the user-interface thread.

#include "libcommon/timing/Timecode.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class RangeSlider;

class MediaSlider : public QWidget {
    Q_OBJECT
public:
    explicit MediaSlider(QWidget* parent = nullptr);
    ~MediaSlider() override;

    RangeSlider* slider() const { return positionSlider; }
    double frameRate() const { return m_frameRate; }
    // The frame rate the slider's frames count at; set before the range.
    void setFrameRate(double frameRate) { m_frameRate = frameRate; }
    // Connects the slider's range and value changes to the labels (and the hover tooltip);
    // deInitialize removes exactly those connections.
    void initialize();
    void deInitialize();

    QLabel* elapsedLabel() const { return elapsedTime; }
    QLabel* remainingLabel() const { return remainingTime; }

public slots:
    void rangeChange(int min, int max);
    void minimumValueChange(int min);
    void maximumValueChange(int max);
    // Both labels for the position value (after the first call only while visible).
    void mainValueChange(int value);
    // Moves the main handle without a signal, while visible.
    void positionChange(int value);
    void sliderMoveChange(int x, int y, int value);

private:
    QHBoxLayout* horizontalLayout;
    QLabel* elapsedTime;
    RangeSlider* positionSlider;
    QLabel* remainingTime;
    Timecode timecode{Timecode::HH_MM_SS, 29.97};
    bool firstValue = false;
    double m_frameRate = 29.97;
    QList<QMetaObject::Connection> connections;
};
