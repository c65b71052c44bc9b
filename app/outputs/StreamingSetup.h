#pragma once
// The streaming destinations setup (re-reads "STREAMING") dialog over the project manager's output
// interface. Until the output setups are built it is an empty dialog.
//
// Thread: the user-interface thread.

#include "app/project/OutputInterface.h"

#include <QDialog>

class StreamingSetup : public QDialog {
    Q_OBJECT
public:
    StreamingSetup(QWidget* parent, OutputInterface* output);
    ~StreamingSetup() override;

    // Re-reads its presets from the project document.
    void reloadPresets();

private:
    OutputInterface* m_output;
};
