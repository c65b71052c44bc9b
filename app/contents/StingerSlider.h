#pragma once
// The strip under the stinger preview: a three-handle slider (in, position, out; 0 to 1000,
// tenths of a per cent of the clip) between an elapsed and a remaining time label. Moving the in
// or out handle moves the position onto it; the position asks the preview for its frame. The
// labels and the hover tool tip read a value as frames at 29.97 per second.
//
// Thread: the user-interface thread.

#include "libcommon/timing/Timecode.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class RangeSlider;
class StingerItem;

class StingerSlider : public QWidget {
    Q_OBJECT
public:
    explicit StingerSlider(QWidget* parent = nullptr);
    ~StingerSlider() override;

    // Binds the slider to the preview item of a loaded clip: handles at 0, 500 and 1000.
    void initialize(StingerItem* item);

    QHBoxLayout* horizontalLayout;
    QLabel* elapsedTime;
    RangeSlider* positionSlider;
    QLabel* remainingTime;

public slots:
    void minimumValueChange(int min);
    void maximumValueChange(int max);
    void mainValueChange(int main);
    void positionChange(int value);
    void sliderMoveChange(int x, int y, int value);

private:
    Timecode m_timecode;
    StingerItem* m_item = nullptr;
};
