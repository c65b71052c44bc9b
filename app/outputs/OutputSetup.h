#pragma once
// The external outputs dialog ("External Output"): a fixed column of output rows above OK and
// Cancel. OK saves every row into the project document's "PLAYOUT" object; Cancel saves
// nothing. validCheck() reloads every row from the document and collects the records of the
// valid rows (in row order), which the program hands to the engine to start the outputs.
//
// Thread: the user-interface thread. Made once with the main window.

#include "app/outputs/OutputWidget.h"
#include "app/project/OutputInterface.h"
#include "libingest/output/OutputInfo.h"

#include <QDialog>
#include <QList>

class QDialogButtonBox;

class Ui_OutputSetup {
public:
    QWidget* container;
    QDialogButtonBox* buttonBox;

    void setupUi(QDialog* dialog);
};

class OutputSetup : public QDialog {
    Q_OBJECT
public:
    // The external outputs the system offers.
    static constexpr int RowCount = 4;

    OutputSetup(QWidget* parent, OutputInterface* output);
    ~OutputSetup() override;

    // Re-reads every row from the project document.
    void reloadPresets();
    // Reloads the rows and collects the valid rows' records; true when there is one at least.
    bool validCheck();
    QList<OutputInfo>& outputInfos() { return m_outputInfos; }
    const QList<OutputWidget*>& rows() const { return m_rows; }
    Ui_OutputSetup* form() const { return m_ui; }

    int exec() override;
    void accept() override;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    Ui_OutputSetup* m_ui;
    QList<OutputInfo> m_outputInfos;
    QList<OutputWidget*> m_rows;
    OutputInterface* m_output;
};
