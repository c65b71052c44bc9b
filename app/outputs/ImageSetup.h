#pragma once
// The snapshot setup (re-reads "GRAB") dialog over the project manager's output
// interface. Until the output setups are built it is an empty dialog.
//
// Thread: the user-interface thread.

#include "app/project/OutputInterface.h"
#include "libkinetengine/engine/Snapshot.h"

#include <QDialog>
#include <QString>

class ImageSetup : public QDialog {
    Q_OBJECT
public:
    ImageSetup(QWidget* parent, OutputInterface* output);
    ~ImageSetup() override;

    // Re-reads its presets from the project document.
    void reloadPresets();
    // The file path of a snapshot request; empty until snapshots are set up.
    QString localPath(Snapshot& request) const;

private:
    OutputInterface* m_output;
};
