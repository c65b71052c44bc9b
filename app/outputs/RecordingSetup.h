#pragma once
// The recording setup (re-reads "RECORDING") dialog over the project manager's output
// interface. Until the output setups are built it is an empty dialog.
//
// Thread: the user-interface thread.

#include "app/project/OutputInterface.h"
#include "libcommon/presets/CodecPreset.h"

#include <QDialog>
#include <QList>

class RecordingSetup : public QDialog {
    Q_OBJECT
public:
    RecordingSetup(QWidget* parent, OutputInterface* output);
    ~RecordingSetup() override;

    // Re-reads its presets from the project document.
    void reloadPresets();
    // The codec presets of every recording entry (none until recordings are set up).
    QList<CodecPreset> codecPresets() const { return m_presets; }
    // Test seam: the entries as if the operator had configured them.
    void setCodecPresets(const QList<CodecPreset>& presets) { m_presets = presets; }

private:
    OutputInterface* m_output;
    QList<CodecPreset> m_presets;
};
