#pragma once
// The item page of capture-device objects (cameras, DeckLink and AJA boards): the device, its
// video connection and format, the sound (an audio input, or the board's own with its
// connection), deinterlacing, audio delay and, for DeckLink boards, the alpha channel. Every
// change is written as one whole preset in one undo step. The device list keeps each device's
// name and number and looks the device up again when it is picked, so a list the device manager
// rebuilt in between picks the device it names, and a device gone changes nothing.
//
// Thread: the user-interface thread. Owned by the host (the Property group's page).

#include <QWidget>

namespace KStudio {
class BaseEditor;
}
class CheckBox;
class ComboBox;
class Frame;
class KeyframeButton;
class MediaPreset;
class PropertyView;
class QGridLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class Slider;
class SpinBox;

struct Ui_VideoCaptureProperty {
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* videoCaptureGroup = nullptr;
    QGridLayout* gridLayout_5 = nullptr;
    KeyframeButton* videoCaptureKey = nullptr;
    QLabel* videoListLabel = nullptr;
    ComboBox* videoList = nullptr;
    QLabel* videoConnectionLabel = nullptr;
    ComboBox* videoConnection = nullptr;
    QLabel* videoFormatLabel = nullptr;
    ComboBox* videoFormat = nullptr;
    QLabel* audioListLabel = nullptr;
    ComboBox* audioList = nullptr;
    QLabel* audioConnectionLabel = nullptr;
    ComboBox* audioConnection = nullptr;
    CheckBox* useAlpha = nullptr;
    Frame* frame_2 = nullptr;
    QLabel* label_18 = nullptr;
    ComboBox* deinterlace = nullptr;
    QLabel* label_29 = nullptr;
    Slider* videoCaptureDelaySlider = nullptr;
    SpinBox* videoCaptureDelaySpin = nullptr;
    QLabel* label_23 = nullptr;
    QToolButton* videoCaptureDelayReset = nullptr;

    void setupUi(QWidget* page);
};

namespace Ui {
class VideoCaptureProperty : public Ui_VideoCaptureProperty {};
} // namespace Ui

class VideoCaptureProperty : public QWidget, public Ui::VideoCaptureProperty {
    Q_OBJECT
public:
    explicit VideoCaptureProperty(QWidget* parent = nullptr);
    void initialize(PropertyView* view);
    void blockSignal(bool block);

public slots:
    void updateObject(KStudio::BaseEditor* editor);

private slots:
    void valueChange();

private:
    // The rows the source kind has.
    void showRows(int kind);
    void fillAudio(MediaPreset& shown);

    PropertyView* m_view = nullptr;
};
