#pragma once
// The per-input recording setup ("DOR Adadoz"): one codec setting (folder, file-name pattern,
// container, split time, video and audio codec) and the camera inputs that record their own
// source, before mixing, into a file each. The rows are set by setSources() (input name to
// source); the selected rows are the inputs that record. Accepting stores the settings and the
// selection in the project document's "ISOCORDER" object ("CODEC" with 17 keys, "SOURCES" as
// input and source names); running the dialog loads them again, cancelling puts them back.
//
// A row's source may go away after the dialog ran (its input emptied or given another source):
// sources() answers only the rows whose input still holds that source.
//
// Thread: the user-interface thread. Made once with the main window.

#include "app/outputs/PresetMode.h"
#include "app/project/OutputInterface.h"
#include "libcommon/presets/CodecPreset.h"

#include <QDialog>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>

class CheckBox;
class ComboBox;
class GroupBox;
class Media;
class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QToolButton;
class TabWidget;

class Ui_IsoCorderSetup {
public:
    TabWidget* leftTabs;
    TabWidget* rightTabs;
    QLineEdit* folder;
    QToolButton* browse;
    QLineEdit* fileTag;
    QToolButton* namingEdit;
    ComboBox* containerList;
    CheckBox* splitFile;
    ComboBox* splitTimeList;
    GroupBox* videoContainer;
    ComboBox* videoCodecList;
    QWidget* videoKeyframeContainer;
    ComboBox* keyFrameList;
    QLabel* videoBitrateLabel;
    ComboBox* videoBitrateList;
    QStackedWidget* presetStacked;
    QWidget* nvenc;
    ComboBox* nvencPreset;
    ComboBox* nvencProfile;
    ComboBox* nvencBframes;
    QWidget* amf;
    ComboBox* amfPreset;
    ComboBox* amfProfile;
    QWidget* x264;
    ComboBox* x264Preset;
    ComboBox* x264Profile;
    ComboBox* x264Tune;
    GroupBox* audioContainer;
    ComboBox* audioCodecList;
    ComboBox* channelList;
    ComboBox* sampleRateList;
    QWidget* audioBitrateContainer;
    ComboBox* audioBitrateList;
    QListWidget* presetList;
    QDialogButtonBox* buttonBox;
    QList<QLabel*> codecLabels;

    void setupUi(QDialog* dialog);
};

// One row of the source list: the input's name over the source's name.
class IsoSourceItem : public QWidget {
    Q_OBJECT
public:
    explicit IsoSourceItem(QWidget* parent = nullptr);
    ~IsoSourceItem() override;

    void setSource(const QString& name, Media* media);
    Media* media() const { return m_media; }
    QString cameraName() const { return m_cameraName->text(); }
    QString deviceName() const { return m_deviceName->text(); }

private:
    QLabel* m_cameraName;
    QLabel* m_deviceName;
    Media* m_media = nullptr;
};

class IsoCorderSetup : public QDialog {
    Q_OBJECT
public:
    // Which source an input holds now (the project manager's media(CAM, slot)); by default the
    // project manager is asked.
    using SlotLookup = std::function<Media*(int slot)>;

    IsoCorderSetup(QWidget* parent, OutputInterface* output);
    ~IsoCorderSetup() override;

    // Stored settings reach the controls only when the dialog is run.
    void reloadPresets();
    CodecPreset codecPreset() const;
    bool validCheck() const;
    // The sources of the selected rows that their inputs still hold, in selection order.
    QList<Media*> sources() const;
    void setSources(const QMap<QString, Media*>& sources);
    // The sources the rows stand for (input name to source).
    const QMap<QString, Media*>& offered() const { return m_offered; }
    // Test seam: the rows of these sources selected and the preset in the controls, as if the
    // operator had chosen them (the project is not written).
    void choose(const QList<Media*>& sources, const CodecPreset& preset);
    // The map the program hands to setSources(): one entry per camera input holding a
    // recordable source ("CAM n"), a source shown by two inputs listed once under the lower.
    static QMap<QString, Media*> cameraSources(int cameraCount, const SlotLookup& lookup);
    // The source a camera input of the open project holds (null without a project manager).
    static Media* projectSlot(int slot);

    void setSlotLookup(SlotLookup lookup) { m_slotLookup = std::move(lookup); }
    Ui_IsoCorderSetup* form() const { return m_ui; }
    static QJsonObject jsonFromCodec(const CodecPreset& preset);
    static CodecPreset codecFromJson(const QJsonObject& object);

    int exec() override;
    void accept() override;
    void reject() override;

public slots:
    void containerChange();
    void codecChange();
    void existingDirectory();
    void showNamingEdit();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void initializeUi();
    void loadSetting();
    void saveSetting();
    void presetToUi(CodecPreset* preset);
    void rebuildVideoBitrate();
    int videoCode() const;
    int audioCode() const;
    Media* currentSource(const QString& name) const;

    Ui_IsoCorderSetup* m_ui;
    OutputInterface* m_output;
    unsigned m_videoMask = 0;
    unsigned m_audioMask = 0;
    unsigned containerVideoMask = 0;
    unsigned containerAudioMask = 0;
    SlotLookup m_slotLookup;
    QMap<QString, Media*> m_offered;
};
