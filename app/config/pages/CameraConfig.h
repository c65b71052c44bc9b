#pragma once
// The page of CAM slots in the input configuration dialog: the kind of input that feeds the
// slot (None, capture device, audio, screen, network stream, web page, guest call, delay
// monitor) with the page of that kind, the PTZ page and the effect list. Binding the page to a
// slot never restarts its source; choosing another input kind empties the slot and hands it to
// the page of the new kind. The tabs switch the preview between crop tracker and PTZ pad.
//
// Thread: the user-interface thread.

#include <QWidget>

class AudioCaptureConfig;
class BrowserConfig;
class ComboBox;
class EffectWidget;
class NetworkConfig;
class OutputDelayConfig;
class PreviewWidget;
class PtzConfig;
class QFrame;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class ScreenCaptureConfig;
class TabWidget;
class VideoCaptureConfig;
class WebrtcConfig;

struct Ui_CameraConfig {
    QVBoxLayout* verticalLayout = nullptr;
    TabWidget* tabWidget = nullptr;
    QWidget* inputTab = nullptr;
    QLabel* label = nullptr;
    ComboBox* inputType = nullptr;
    QFrame* line = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget* nonePage = nullptr;
    QWidget* videoCapture = nullptr;
    VideoCaptureConfig* videoCaptureConfig = nullptr;
    QWidget* audioCapture = nullptr;
    AudioCaptureConfig* audioCaptureConfig = nullptr;
    QWidget* screenCapture = nullptr;
    ScreenCaptureConfig* screenCaptureConfig = nullptr;
    QWidget* network = nullptr;
    NetworkConfig* networkConfig = nullptr;
    QWidget* webPage = nullptr;
    BrowserConfig* browserConfig = nullptr;
    QWidget* webrtc = nullptr;
    WebrtcConfig* webrtcConfig = nullptr;
    QWidget* videoDelay = nullptr;
    OutputDelayConfig* outputDelayConfig = nullptr;
    QWidget* ptzTab = nullptr;
    PtzConfig* ptzWidget = nullptr;
    QWidget* effectTab = nullptr;
    EffectWidget* effectWidget = nullptr;
    void setupUi(QWidget* page);
    void retranslateUi(QWidget* page);
};

class CameraConfig : public QWidget {
    Q_OBJECT
public:
    // The input kinds, in list order (entry index = page index).
    enum InputKind { None, VideoCapture, AudioCapture, ScreenCapture, Network, WebPage, Webrtc, DelayMonitor };

    explicit CameraConfig(QWidget* parent = nullptr);
    ~CameraConfig() override;

    void setLayoutType(int layoutType, int layoutIndex, int tab, PreviewWidget* preview);
    ComboBox* inputType() const;
    Ui_CameraConfig* form() const { return ui; }
    // The input kind of a source kind, or -1 for kinds without one.
    static int inputKindOf(int sourceKind);

private slots:
    void inputTypeChange(int idx);
    void tabChange(int idx);

private:
    Ui_CameraConfig* ui;
    PreviewWidget* m_preview = nullptr;
    int m_layoutType = 0;
    int m_layoutIndex = 0;
    bool m_loading = false;
};
