#pragma once
// The item pages of screen-capture and audio-capture objects. The screen page picks the display,
// the cursor, an audio input and its delay; the audio page the input and its delay. Each change
// is one whole preset in one undo step. A display that is not connected now stays as stored:
// a change on the page keeps the stored display id, rectangle and name while no display of the
// list is current.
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
class PropertyView;
class QGridLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class Slider;
class SpinBox;

struct Ui_ScreenCaptureProperty {
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* screenCaptureGroup = nullptr;
    QGridLayout* gridLayout_4 = nullptr;
    KeyframeButton* screenCaptureKey = nullptr;
    QLabel* videoListLabel_2 = nullptr;
    ComboBox* screenCaptureVideoList = nullptr;
    CheckBox* showCursor = nullptr;
    CheckBox* lowLatency = nullptr;
    QLabel* audioListLabel_2 = nullptr;
    ComboBox* screenCaptureAudioList = nullptr;
    QLabel* label_42 = nullptr;
    Slider* screenCaptureDelaySlider = nullptr;
    SpinBox* screenCaptureDelaySpin = nullptr;
    QLabel* label_41 = nullptr;
    QToolButton* screenCaptureDelayReset = nullptr;

    void setupUi(QWidget* page);
};

struct Ui_AudioCaptureProperty {
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* audioCaptureGroup = nullptr;
    QGridLayout* gridLayout_16 = nullptr;
    KeyframeButton* audioCaptureKey = nullptr;
    QLabel* audioListLabel_4 = nullptr;
    ComboBox* audioCaptureList = nullptr;
    Frame* frame_4 = nullptr;
    QLabel* label_39 = nullptr;
    Slider* audioCaptureDelaySlider = nullptr;
    SpinBox* audioCaptureDelaySpin = nullptr;
    QLabel* label_40 = nullptr;
    QToolButton* audioCaptureDelayReset = nullptr;

    void setupUi(QWidget* page);
};

namespace Ui {
class ScreenCaptureProperty : public Ui_ScreenCaptureProperty {};
class AudioCaptureProperty : public Ui_AudioCaptureProperty {};
} // namespace Ui

class ScreenCaptureProperty : public QWidget, public Ui::ScreenCaptureProperty {
    Q_OBJECT
public:
    explicit ScreenCaptureProperty(QWidget* parent = nullptr);
    void initialize(PropertyView* view);
    void blockSignal(bool block);

public slots:
    void updateObject(KStudio::BaseEditor* editor);

private slots:
    void valueChange();

private:
    PropertyView* m_view = nullptr;
};

class AudioCaptureProperty : public QWidget, public Ui::AudioCaptureProperty {
    Q_OBJECT
public:
    explicit AudioCaptureProperty(QWidget* parent = nullptr);
    void initialize(PropertyView* view);
    void blockSignal(bool block);

public slots:
    void updateObject(KStudio::BaseEditor* editor);

private slots:
    void valueChange();

private:
    PropertyView* m_view = nullptr;
};
