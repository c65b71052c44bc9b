#pragma once
// The input configuration dialog of one slot at a time: which source feeds it (the CAM page's
// input kinds, or the effect list of a CLIP or STILL slot), its rotation and flip,
// deinterlacing, video and audio delays, its title, its effects and, for clips, transport and
// marks, beside a live preview with crop tracker and PTZ pad. Every change is applied to the
// slot's source at once and its effect settings are rewritten in the project; there is no
// cancel. One dialog for the program's life, run modally on a slot by the window manager.
//
// Thread: the user-interface thread; the slot-change broadcast arrives queued.

#include <QDialog>

class CameraConfig;
class CheckBox;
class ComboBox;
class Frame;
class MarkerSlider;
class MediaConfig;
class MediaGroup;
class MediaInfoWidget;
class OutputDelaySlider;
class PreviewWidget;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class Slider;
class SpinBox;
class TabWidget;

struct Ui_ConfigDialog {
    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* config = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    CameraConfig* cameraConfig = nullptr;
    MediaConfig* mediaConfig = nullptr;
    QComboBox* rotate = nullptr;
    CheckBox* flip = nullptr;
    ComboBox* deinterlace = nullptr;
    QWidget* videoDelayContainer = nullptr;
    Slider* videoDelaySlider = nullptr;
    SpinBox* videoDelaySpin = nullptr;
    QToolButton* videoDelayReset = nullptr;
    QToolButton* delayLink = nullptr;
    QWidget* audioDelayContainer = nullptr;
    Slider* audioDelaySlider = nullptr;
    SpinBox* audioDelaySpin = nullptr;
    QToolButton* audioDelayReset = nullptr;
    MediaInfoWidget* mediaInfo = nullptr;
    TabWidget* tabWidget = nullptr;
    QLineEdit* aliasName = nullptr;
    PreviewWidget* graphicsView = nullptr;
    OutputDelaySlider* delaySlider = nullptr;
    MarkerSlider* markerSlider = nullptr;
    ComboBox* layoutList = nullptr;
    QWidget* playContainer = nullptr;
    QToolButton* markIn = nullptr;
    QToolButton* startFrame = nullptr;
    QToolButton* previousFrame = nullptr;
    QToolButton* play = nullptr;
    QToolButton* nextFrame = nullptr;
    QToolButton* endFrame = nullptr;
    QToolButton* markOut = nullptr;
    QPushButton* pushButton = nullptr;
    QList<QLabel*> labels;
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class ConfigDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConfigDialog(QWidget* parent = nullptr);
    ~ConfigDialog() override;

    // Shows a slot; tab selects the CAM page's tab (0 Input, 1 PTZ, 2 Effect, negative keeps it).
    void setLayoutType(int layoutType, int layoutIndex, int tab);
    int layoutType() const { return m_layoutType; }
    int layoutIndex() const { return m_layoutIndex; }
    // Sets the play button without its signals (the slot's play control calls it).
    void setPlayStatus(bool playing);
    Ui_ConfigDialog* form() const { return ui; }
    // The deinterlace entries (modes 0, 1, 2) for a project output rate.
    static QStringList deinterlaceChoices(double frameRate);

public slots:
    void setLayoutType(int listIndex);
    void playChange();
    void deinterlaceChange();
    void videoDelayChange();
    void audioDelayChange();
    void mediaChanged(int notify, MediaGroup* media);
    void transformChange();
    void inputTypeChange(int idx);
    void aliasNameChange(QString name);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    MediaGroup* group() const;
    void fillDeinterlace();
    void fillLayoutList();
    void rewriteEffects();
    void loadDelays(MediaGroup* group);
    void jumpFrame(int frame);
    void delayChange(bool video);

    Ui_ConfigDialog* ui;
    int m_layoutType = -1;
    int m_layoutIndex = -1;
};
