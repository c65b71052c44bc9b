#pragma once
// The "Output Delay" dialog: how many seconds the engine's output-delay source holds the
// program back, which slot "DELAY SWITCH" puts on air meanwhile, and a buffering bar while the
// ring fills. Both values are control values ("[DELAY] DURATION", "[DELAY] MEDIA"), so macros,
// hotkeys and the remote control set them too; a duration changed while the dialog is hidden
// is applied at once. A duration the delay source refuses (more than fits in memory) keeps the
// delay it had, and the dialog says why.
//
// Thread: the user-interface thread. Made once by the window manager, which owns it.

#include <QDialog>
#include <QTimer>

class ComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;

struct Ui_OutputDelaySetup {
    QGridLayout* gridLayout = nullptr;
    QLabel* label = nullptr;
    QSlider* delaySlider = nullptr;
    QSpinBox* delayTime = nullptr;
    QLabel* bufferingLabel = nullptr;
    QProgressBar* buffering = nullptr;
    QPushButton* apply = nullptr;
    QLabel* label_2 = nullptr;
    ComboBox* switchMedia = nullptr;
    QLabel* error = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class OutputDelaySetup : public QDialog {
    Q_OBJECT
public:
    explicit OutputDelaySetup(QWidget* parent = nullptr);
    ~OutputDelaySetup() override;

    void initModelBinding();
    // The chosen media, the NONE entry (0, 0) at start.
    int layoutType() const { return m_layoutType; }
    int layoutIndex() const { return m_layoutIndex; }
    // The value of the delay field in seconds.
    int duration() const;
    Ui_OutputDelaySetup* form() const { return ui; }
    // The buffering poll (100 ms once bound); tests may shorten it.
    QTimer* bufferingTimer() { return &m_timer; }

signals:
    // The untranslated name of the chosen media (for example "CAM 1").
    void currentIndexChanged(QString text);

private slots:
    void currentIndexChange(QString text);
    void setCurrentText(QString text);
    void delayChange();
    void valueChange(int value);
    void buffering();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void fillMedia();

    Ui_OutputDelaySetup* ui;
    QTimer m_timer;
    int m_layoutType = 0;
    int m_layoutIndex = 0;
};
