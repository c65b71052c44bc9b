#pragma once
// The per-input recording setup dialog over the project manager's output
// interface. Until the output setups are built it is an empty dialog.
//
// Thread: the user-interface thread.

#include "app/project/OutputInterface.h"
#include "libcommon/presets/CodecPreset.h"

#include <QDialog>
#include <QList>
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
    // The sources offered (name to engine source, in name order) and those chosen, in offer
    // order; choosing comes with the setup, so none is chosen until a test chooses.
    void setSources(const QMap<QString, Media*>& sources);
    const QMap<QString, Media*>& offered() const { return m_offered; }
    QList<Media*> sources() const { return m_chosen; }
    // True when at least one source is chosen.
    bool validCheck() const { return !m_chosen.isEmpty(); }
    // The one codec preset every chosen source records with.
    CodecPreset codecPreset() const { return m_preset; }
    // Test seam: the choice and the preset as if the operator had made them.
    void choose(const QList<Media*>& sources, const CodecPreset& preset);

private:
    OutputInterface* m_output;
    QMap<QString, Media*> m_offered;
    QList<Media*> m_chosen;
    CodecPreset m_preset;
};
