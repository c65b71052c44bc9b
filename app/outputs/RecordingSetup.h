#pragma once
// The recording setup (re-reads "RECORDING") dialog over the project manager's output
// interface. Until the output setups are built it is an empty dialog.
//
// Thread: the user-interface thread.

#include "app/project/OutputInterface.h"

#include <QDialog>

class RecordingSetup : public QDialog {
    Q_OBJECT
public:
    RecordingSetup(QWidget* parent, OutputInterface* output);
    ~RecordingSetup() override;

    // Re-reads its presets from the project document.
    void reloadPresets();

private:
    OutputInterface* m_output;
};
