#pragma once
// The mark-in / position / mark-out slider of the input configuration dialog for clip slots. It
// mirrors the range slider of the slot's media browser (range and position) and writes marks
// into the slot's source; values are frames at the frame rate of the source's own video output.
//
// Thread: the user-interface thread; the slot's position signal arrives queued.

#include "app/config/MarkerSliderForm.h"
#include "libcommon/timing/Timecode.h"

#include <QPointer>
#include <QWidget>

class MediaGroup;

class MarkerSlider : public QWidget, public Ui::MarkerSlider {
    Q_OBJECT
public:
    explicit MarkerSlider(QWidget* parent = nullptr);
    ~MarkerSlider() override;

    void initialize();
    // Binds to a slot: hidden without a source, otherwise range, marks and position loaded
    // from the browser slider and the source, and the slot's position followed.
    void initLayout(int layoutType, int layoutIndex);
    void initSlider();
    RangeSlider* slider() const { return positionSlider; }
    int layoutType() const { return m_layoutType; }
    int layoutIndex() const { return m_layoutIndex; }

public slots:
    void mediaChanged(int notify, MediaGroup* media);
    void minimumValueChange(int min);
    void maximumValueChange(int max);
    void mainValueChange(int main);
    void positionChange(int value);
    void sliderMoveChange(int x, int y, int value);
    void sliderPress();

private:
    MediaGroup* group() const;
    double frameRate() const;

    Timecode m_timecode{Timecode::HH_MM_SS, 29.97};
    int m_layoutType = -1;
    int m_layoutIndex = -1;
    QPointer<MediaGroup> m_connected;
};
