#pragma once
// The slider under the input preview for a slot fed by the output-delay source: how far back
// within the delay ring the monitor plays, in frames at the delay source's rate.
//
// Thread: the user-interface thread; lives in the input configuration dialog's form.

#include "app/config/MarkerSliderForm.h"
#include "libcommon/timing/Timecode.h"

#include <QWidget>

class OutputDelaySlider : public QWidget, public Ui::MarkerSlider {
    Q_OBJECT
public:
    explicit OutputDelaySlider(QWidget* parent = nullptr);
    ~OutputDelaySlider() override;

    void initLayout(int layoutType, int layoutIndex);
    RangeSlider* slider() const { return positionSlider; }

public slots:
    void mainValueChange(int value);
    void positionChange(int value);

private:
    double frameRate() const;

    Timecode m_timecode{Timecode::HH_MM_SS, 29.97};
    int m_layoutType = -1;
    int m_layoutIndex = -1;
};
