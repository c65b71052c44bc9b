#pragma once
// The snapshot setup (re-reads "GRAB") dialog over the project manager's output
// interface, and the file name a snapshot's pattern gives. Until the snapshot list is built it
// is an empty dialog.
//
// Thread: the user-interface thread.

#include "app/project/OutputInterface.h"
#include "libkinetengine/engine/Snapshot.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

class ImageSetup : public QDialog {
    Q_OBJECT
public:
    ImageSetup(QWidget* parent, OutputInterface* output);
    ~ImageSetup() override;

    // Re-reads its presets from the project document.
    void reloadPresets();
    // The snapshot presets of every entry (none until snapshots are set up).
    QList<Snapshot> presets() const { return m_presets; }
    // Test seam: entries as if the operator had configured them.
    void setPresets(const QList<Snapshot>& presets) { m_presets = presets; }
    // The file path of a snapshot request; empty until snapshots are set up.
    QString localPath(Snapshot& request) const;

    // The snapshot's pattern expanded now: %Y %M %D %h %m %s, %P its name and %S its source
    // ("PROGRAM" ... "CLEAN PREVIEW"); any other text stays as typed, "Untitled" for an empty
    // pattern. Made one plain file name; with withExtension its image format follows.
    static QString tagFromName(Snapshot& snapshot, bool withExtension);
    static QString tagFromName(const Snapshot& snapshot, const QDateTime& now, bool withExtension);

private:
    OutputInterface* m_output;
    QList<Snapshot> m_presets;
};
