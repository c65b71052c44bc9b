#pragma once
// The per-input recording setup dialog over the project manager's output
// interface. Until the output setups are built it is an empty dialog.
//
// Thread: the user-interface thread.

#include "app/project/OutputInterface.h"

#include <QDialog>

class IsoCorderSetup : public QDialog {
    Q_OBJECT
public:
    IsoCorderSetup(QWidget* parent, OutputInterface* output);
    ~IsoCorderSetup() override;

    // Re-reads its presets from the project document.
    void reloadPresets();

private:
    OutputInterface* m_output;
};
