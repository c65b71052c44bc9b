#pragma once
// The streaming destinations setup (re-reads "STREAMING") dialog over the project manager's output
// interface. Until the output setups are built it is an empty dialog.
//
// Thread: the user-interface thread.

#include "app/project/OutputInterface.h"
#include "libcommon/presets/CodecPreset.h"

#include <QDialog>
#include <QList>

class StreamingSetup : public QDialog {
    Q_OBJECT
public:
    StreamingSetup(QWidget* parent, OutputInterface* output);
    ~StreamingSetup() override;

    // Re-reads its presets from the project document.
    void reloadPresets();
    // The codec presets of every streaming destination (none until destinations are set up).
    QList<CodecPreset> codecPresets() const { return m_presets; }
    // Test seam: the destinations as if the operator had configured them.
    void setCodecPresets(const QList<CodecPreset>& presets) { m_presets = presets; }

private:
    OutputInterface* m_output;
    QList<CodecPreset> m_presets;
};
