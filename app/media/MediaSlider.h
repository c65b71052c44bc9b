#pragma once
// The play-position bar under a media browser: the widget set's range slider (mark-in, mark-out
// and play position, in frames) and the frame rate its frames count at. Until the browsers
// are built nothing else drives it.
//
// Thread: the user-interface thread.

#include <QWidget>

class RangeSlider;

class MediaSlider : public QWidget {
    Q_OBJECT
public:
    explicit MediaSlider(QWidget* parent = nullptr);
    ~MediaSlider() override;

    RangeSlider* slider() const { return m_slider; }
    double frameRate() const { return m_frameRate; }
    void setFrameRate(double frameRate) { m_frameRate = frameRate; }

private:
    RangeSlider* m_slider;
    double m_frameRate = 0.0;
};
