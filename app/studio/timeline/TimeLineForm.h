#pragma once
// The timeline panel's form: the layer list with the layer property group under it, and the
// track area with the zoom scroll bar and the duration, current-frame and display fields under
// it, in a splitter beside the vertical scroll bar.

class ComboBox;
class Frame;
class QHBoxLayout;
class QScrollBar;
class QToolButton;
class QVBoxLayout;
class QWidget;
class ResizeScrollBar;
class Slider;
class Splitter;
class TimeLineLayer;
class TimeLineTrack;
class TimecodeDisplay;

namespace Ui {

class TimeLine {
public:
    QHBoxLayout* horizontalLayout_3 = nullptr;
    Splitter* splitter = nullptr;
    Frame* frame_3 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    TimeLineLayer* m_layerList = nullptr;
    Frame* layerPropertyGroup = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    Slider* layerScale = nullptr;
    QToolButton* showProperty = nullptr;
    Frame* frame_4 = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    TimeLineTrack* m_trackList = nullptr;
    Frame* frame_2 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    ResizeScrollBar* hScrollBar = nullptr;
    TimecodeDisplay* durationSpin = nullptr;
    TimecodeDisplay* currentFrameSpin = nullptr;
    ComboBox* timecodeSelection = nullptr;
    QScrollBar* vScrollBar = nullptr;

    void setupUi(QWidget* panel);
    void retranslateUi(QWidget* panel);
};

} // namespace Ui
