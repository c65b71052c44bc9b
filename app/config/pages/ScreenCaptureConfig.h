#pragma once
// The screen capture page of a CAM slot in the input configuration dialog: the display to
// capture, whether the mouse cursor is drawn, and an optional external audio input (with its
// channel entries on multichannel devices). A display choice starts a new capture in the slot
// (the same display of a running capture only takes the new settings); cursor and audio choices
// change the running capture. Every change rewrites the slot's "CAMERA" entry.
//
// Thread: the user-interface thread; lives in the dialog's form.

#include "libcommon/presets/MediaPreset.h"

#include <QWidget>

class CheckBox;
class ComboBox;
class MediaGroup;
class QGridLayout;
class QLabel;
class QStackedWidget;

struct Ui_ScreenCaptureConfig {
    QGridLayout* gridLayout = nullptr;
    QLabel* label_4 = nullptr;
    ComboBox* captureType = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget* displayPage = nullptr;
    QLabel* label_11 = nullptr;
    ComboBox* displayList = nullptr;
    CheckBox* displayShowCursor = nullptr;
    QLabel* audioListLabel = nullptr;
    ComboBox* audioList = nullptr;
    QLabel* channelsLabel = nullptr;
    ComboBox* channels = nullptr;
    void setupUi(QWidget* page);
    void retranslateUi(QWidget* page);
};

class ScreenCaptureConfig : public QWidget {
    Q_OBJECT
public:
    explicit ScreenCaptureConfig(QWidget* parent = nullptr);
    ~ScreenCaptureConfig() override;

    void setLayoutType(int layoutType, int layoutIndex);
    int layoutType() const { return m_layoutType; }
    int layoutIndex() const { return m_layoutIndex; }
    Ui_ScreenCaptureConfig* form() const { return ui; }

public slots:
    void captureTypeChange(int idx);
    void openCapture();
    void valueChange();
    void audioDeviceChange(int idx);
    void channelsChange(int idx);

private:
    void initializeDevice();
    void fillDisplays();
    // The row of the display a capture names (by its stored name), -1 when it is not listed.
    int displayIndex(const QString& name, const QString& screenId) const;
    void showChannels(const MediaModel::AudioDevice& device);
    MediaGroup* group() const;

    Ui_ScreenCaptureConfig* ui;
    int m_layoutType = 0;
    int m_layoutIndex = 0;
};
