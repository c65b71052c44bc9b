#pragma once
// The audio input page of a CAM slot in the input configuration dialog: the system's audio
// input devices ("None" first) and, for multichannel devices, their channel entries. Picking a
// device opens an audio source in the empty slot, or tells the running source to switch its
// input in place; "None" empties the slot. Every choice rewrites the slot's "CAMERA" entry.
//
// Thread: the user-interface thread; lives in the dialog's form.

#include "libcommon/presets/MediaPreset.h"

#include <QWidget>

class ComboBox;
class MediaGroup;
class QGridLayout;
class QLabel;

struct Ui_AudioCaptureConfig {
    QGridLayout* gridLayout = nullptr;
    QLabel* audioListLabel = nullptr;
    ComboBox* audioList = nullptr;
    QLabel* channelsLabel = nullptr;
    ComboBox* channels = nullptr;
    void setupUi(QWidget* page);
    void retranslateUi(QWidget* page);
};

class AudioCaptureConfig : public QWidget {
    Q_OBJECT
public:
    // The audio interface whose devices carry channel entries.
    static constexpr int kMultichannelApi = 2;

    explicit AudioCaptureConfig(QWidget* parent = nullptr);
    ~AudioCaptureConfig() override;

    void setLayoutType(int layoutType, int layoutIndex);
    int layoutType() const { return m_layoutType; }
    int layoutIndex() const { return m_layoutIndex; }
    Ui_AudioCaptureConfig* form() const { return ui; }

public slots:
    void audioDeviceChange(int idx);
    void channelsChange(int idx);

private:
    void initializeDevice();
    MediaGroup* group() const;
    void showChannels(const MediaModel::AudioDevice& device);
    // Opens a new audio source for the device, or switches the running one; saves the entry.
    void apply(const MediaModel::AudioDevice& device);

    Ui_AudioCaptureConfig* ui;
    int m_layoutType = 0;
    int m_layoutIndex = 0;
};
