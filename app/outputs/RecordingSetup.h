#pragma once
// The recording setup ("Recording"): the list of recordings that run together whenever
// recording starts. Each entry is a codec preset chosen in the picker plus the recorded bus,
// the container, the folder, the file-name pattern and the split time. The list is kept in the
// project document's "RECORDING" array (24 keys an entry) and rewritten whole on every addition
// and removal; with a null interface it lives only as long as the dialog.
//
// Folders are always absolute: a relative folder typed or read from a project file becomes
// the default folder (the movies folder and the application's name).
//
// Thread: the user-interface thread. Made once with the main window.

#include "app/outputs/RecordingForm.h"
#include "app/project/OutputInterface.h"
#include "libcommon/presets/CodecPreset.h"

#include <QDialog>
#include <QJsonObject>
#include <QList>

class RecordingSetup : public QDialog {
    Q_OBJECT
public:
    // The containers offered, by their bit in the encoder's container table.
    enum ContainerBit { Mp4 = 1, Mov = 2, Mkv = 64, Avi = 128 };

    RecordingSetup(QWidget* parent, OutputInterface* output);
    ~RecordingSetup() override;

    // Clears the name field and reads the list from the project document.
    void reloadPresets();
    // Every entry, in list order.
    QList<CodecPreset> codecPresets() const;
    // Test seam: the entries as if the operator had added them (the project is not written).
    void setCodecPresets(const QList<CodecPreset>& presets);

    // The picker's masks for a container bit; false for a container not offered.
    static bool containerMasks(int bit, unsigned& videoMask, unsigned& audioMask);
    static QJsonObject jsonFromEntry(const CodecPreset& entry);
    // Missing keys or keys of another type read as empty texts, 0 and audio on.
    static CodecPreset entryFromJson(const QJsonObject& object);

    Ui_RecordingForm* form() const { return m_ui; }

public slots:
    void updatePreset();
    void existingDirectory();
    void showNamingEdit();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void initializeUi();
    void buildCodecs();
    void loadSetting();
    void saveSetting();
    void addEntry();
    void removeEntry();
    void applyEntry(const CodecPreset& entry, bool whole);
    CodecPreset entryFromForm(const QString& name) const;

    Ui_RecordingForm* m_ui;
    OutputInterface* m_output;
};
