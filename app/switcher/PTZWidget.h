#pragma once
// The PTZ panel: the camera slots on the left, the 16 presets of the selected camera on the
// right (pictures and names from the slot's PTZ settings). A double click on a preset recalls
// it through the camera's link, or through an NDI source that steers its own camera.
//
// Thread: the user-interface thread.

#include <QCoreApplication>
#include <QPixmap>
#include <QSize>
#include <QTimer>
#include <QWidget>

class Frame;
class ListWidget;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class SearchLineEdit;
class Splitter;

class Ui_PTZWidget {
    Q_DECLARE_TR_FUNCTIONS(PTZWidget)
public:
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;
    SearchLineEdit* lineEdit = nullptr;
    Frame* frame = nullptr;
    Splitter* splitter = nullptr;
    ListWidget* cameraList = nullptr;
    ListWidget* presetList = nullptr;

    void setupUi(QWidget* panel);
};

class PTZWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int PresetCount = 16;

    explicit PTZWidget(QWidget* parent = nullptr);
    ~PTZWidget() override;

    // After the camera slots' PTZ settings were loaded: camera 1, and a second later the first
    // recall (cameraInit). Another load within that second puts the recall a second after it.
    void initialize();
    int initializations() const { return m_initializations; }
    // The first recall after a load is still to come.
    bool firstRecallDue() const;
    // The camera slot shown.
    int camera() const;

    ListWidget* cameraList() const { return ui->cameraList; }
    ListWidget* presetList() const { return ui->presetList; }
    void setIcon(int preset, const QString& text, const QPixmap& picture);
    void defaultPreset();
    QPixmap createIcon(int preset) const;

public slots:
    void cameraChange(int slot);
    // -1: the current row of the preset list or of the camera list.
    void presetGo(int preset = -1, int slot = -1);
    void cameraInit();
    void textFilterChanged(QString text);
    void showContextMenu(const QPoint& position);

private:
    Ui_PTZWidget* ui;
    QSize m_pictureSize{140, 78};
    int m_initializations = 0;
    QTimer m_firstRecall;
};
