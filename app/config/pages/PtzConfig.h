#pragma once
// The PTZ tab of a CAM slot in the input configuration dialog: the slot's camera link (none,
// the NDI source's own PTZ channel, or a registered serial or network link), the protocol and
// camera address it speaks, and the camera's 16 presets with a name and a snapshot of the live
// picture each. Set stores the preset in the camera, Home sends it home, picking a preset
// recalls it, and Clear (context menu) forgets its name and picture. Every change is kept in
// the slot's PTZ settings and written to the project at once. The gear opens the port manager.
//
// Thread: the user-interface thread; lives in the dialog's form.

#include <QPixmap>
#include <QSize>
#include <QWidget>

class ComboBox;
class ListWidget;
class MediaGroup;
class PtzControl;
class QLineEdit;
class QPushButton;
class QToolButton;
struct PtzCommand;

struct Ui_PtzConfig {
    QToolButton* portConfig = nullptr;
    ComboBox* portList = nullptr;
    ComboBox* protocolList = nullptr;
    ComboBox* addressList = nullptr;
    ListWidget* presetList = nullptr;
    QLineEdit* presetName = nullptr;
    QPushButton* presetSet = nullptr;
    QPushButton* presetHome = nullptr;
    void setupUi(QWidget* page);
};

class PtzConfig : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPresets = 16;
    static constexpr int kAddresses = 8;

    explicit PtzConfig(QWidget* parent = nullptr);
    ~PtzConfig() override;

    void setLayoutType(int layoutType, int layoutIndex);
    int layoutType() const { return m_layoutType; }
    int layoutIndex() const { return m_layoutIndex; }
    Ui_PtzConfig* form() const { return ui; }
    void defaultPreset();
    QPixmap createIcon(int row) const;

public slots:
    void showContextMenu(const QPoint& point);
    void portConfig();
    void serialChanged(int);
    void presetSet();
    void presetHome();
    void presetGo();

private:
    void initializePtz();
    MediaGroup* group() const;
    void fillPorts(MediaGroup* slot);
    void enableChoices(MediaGroup* slot);
    // Sends the command through the slot's link, or through the NDI source when that is the
    // slot's link; false when the slot has neither.
    bool send(MediaGroup* slot, PtzCommand command);

    Ui_PtzConfig* ui;
    int m_layoutType = -1;
    int m_layoutIndex = -1;
    QSize m_iconSize{-1, -1};
};
