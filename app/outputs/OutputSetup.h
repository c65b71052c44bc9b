#pragma once
// The external-output setup (re-reads "PLAYOUT") dialog over the project manager's output
// interface. Until the output setups are built it is an empty dialog.
//
// Thread: the user-interface thread.

#include "app/project/OutputInterface.h"
#include "libingest/output/OutputInfo.h"

#include <QDialog>
#include <QList>

class OutputSetup : public QDialog {
    Q_OBJECT
public:
    OutputSetup(QWidget* parent, OutputInterface* output);
    ~OutputSetup() override;

    // Re-reads its presets from the project document.
    void reloadPresets();
    // Rebuilds the output list from the valid rows; true when it is not empty. There are no
    // rows until outputs are set up.
    bool validCheck();
    // The list the last validCheck() built.
    QList<OutputInfo>& outputInfos() { return m_infos; }
    // Test seam: rows as if the operator had configured them (all valid).
    void setRows(const QList<OutputInfo>& rows) { m_rows = rows; }

private:
    OutputInterface* m_output;
    QList<OutputInfo> m_rows;
    QList<OutputInfo> m_infos;
};
