#pragma once
// The capture device page of a CAM slot in the input configuration dialog: a camera, DeckLink
// or AJA input from the device catalogue, its video connection and format, the audio that goes
// with the picture (the board's own audio connection, or an external audio input with its
// channel entries) and, for DeckLink inputs, the alpha channel. Every choice takes effect on the
// slot at once and rewrites its "CAMERA" entry. The device records stay the catalogue's; the
// page writes the operator's choices into them and hands them to the slot.
//
// Thread: the user-interface thread; lives in the dialog's form.

#include "libcommon/presets/MediaPreset.h"

#include <QWidget>

class CheckBox;
class ComboBox;
class MediaGroup;
class QLabel;

struct Ui_VideoCaptureConfig {
    QLabel* videoListLabel = nullptr;
    ComboBox* videoList = nullptr;
    QLabel* videoConnectionLabel = nullptr;
    ComboBox* videoConnection = nullptr;
    QLabel* videoFormatLabel = nullptr;
    ComboBox* videoFormat = nullptr;
    QLabel* audioConnectionLabel = nullptr;
    ComboBox* audioConnection = nullptr;
    QLabel* audioListLabel = nullptr;
    ComboBox* audioList = nullptr;
    QLabel* channelsLabel = nullptr;
    ComboBox* channels = nullptr;
    CheckBox* useAlpha = nullptr;
    void setupUi(QWidget* page);
};

class VideoCaptureConfig : public QWidget {
    Q_OBJECT
public:
    explicit VideoCaptureConfig(QWidget* parent = nullptr);
    ~VideoCaptureConfig() override;

    void setLayoutType(int layoutType, int layoutIndex);
    int layoutType() const { return m_layoutType; }
    int layoutIndex() const { return m_layoutIndex; }
    Ui_VideoCaptureConfig* form() const { return ui; }

    // The format index a device opens with: beyond the list the last, negative the first.
    static int clampedFormat(int formatIndex, int formats);
    // The audio input whose name shares most words with the video device's name (at least
    // one; the earlier on a tie), or -1.
    static int matchingAudio(const QString& videoName, const QList<MediaModel::AudioDevice>& inputs);

public slots:
    void videoDeviceChange(int idx);
    void connectionChange(int idx);
    void videoFormatChange(int idx);
    void audioDeviceChange(int idx);
    void videoFormatChanged(int idx, int layoutType, int layoutIndex);
    void connectionChanged(int video, int audio, int layoutType, int layoutIndex);
    void useAlphaChange(bool value);
    void channelsChange(int idx);

private:
    void initializeDevice();
    void UiShowHide(MediaPreset* preset);
    void UiSetting(bool matchAudio);
    MediaGroup* group() const;
    MediaPreset* currentDevice() const;
    MediaPreset* runningPreset() const;
    MediaPreset* deviceOf(const MediaPreset* running) const;
    void showChannels(const MediaModel::AudioDevice& device);

    Ui_VideoCaptureConfig* ui;
    int m_layoutType = 0;
    int m_layoutIndex = 0;
};
