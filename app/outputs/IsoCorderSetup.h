#pragma once
// The per-input recording setup dialog over the project manager's output
// interface. Until the output setups are built it is an empty dialog.
//
// Thread: the user-interface thread.

#include "app/project/OutputInterface.h"

#include <QDialog>
#include <QMap>
#include <QString>

class Media;

class IsoCorderSetup : public QDialog {
    Q_OBJECT
public:
    IsoCorderSetup(QWidget* parent, OutputInterface* output);
    ~IsoCorderSetup() override;

    // Re-reads its presets from the project document.
    void reloadPresets();
    // The sources the dialog offers, by name (the recordable camera slots).
    void setSources(const QMap<QString, Media*>& sources) { m_sources = sources; }
    const QMap<QString, Media*>& sources() const { return m_sources; }

private:
    OutputInterface* m_output;
    QMap<QString, Media*> m_sources;
};
