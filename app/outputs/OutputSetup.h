#pragma once
// The external-output setup (re-reads "PLAYOUT") dialog over the project manager's output
// interface. Until the output setups are built it is an empty dialog.
//
// Thread: the user-interface thread.

#include "app/project/OutputInterface.h"

#include <QDialog>

class OutputSetup : public QDialog {
    Q_OBJECT
public:
    OutputSetup(QWidget* parent, OutputInterface* output);
    ~OutputSetup() override;

    // Re-reads its presets from the project document.
    void reloadPresets();
    // True when the configured external outputs are valid; none are until outputs are set up.
    bool validCheck() const;

private:
    OutputInterface* m_output;
};
