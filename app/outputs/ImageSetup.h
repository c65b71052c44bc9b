#pragma once
// The grab setup ("Grab"): the list of still images taken together whenever the operator grabs.
// Each entry is a snapshot request (bus, image format, folder, file-name pattern, name), kept in
// the project document's "GRAB" array (five keys an entry) and rewritten whole on every addition
// and removal. localPath() gives the file of the next image of an entry, numbered " 2" to
// " 998" when the name is taken.
//
// Folders are always absolute: a relative folder typed or read from a project file becomes
// the default folder (the pictures folder and the application's name).
//
// Thread: the user-interface thread. Made once with the main window.

#include "app/outputs/RecordingForm.h"
#include "app/project/OutputInterface.h"
#include "libkinetengine/engine/Snapshot.h"

#include <QDateTime>
#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QString>

class ImageSetup : public QDialog {
    Q_OBJECT
public:
    ImageSetup(QWidget* parent, OutputInterface* output);
    ~ImageSetup() override;

    // Clears the name field and reads the list from the project document (no entry selected).
    void reloadPresets();
    // Every entry, in list order.
    QList<Snapshot> presets() const;
    // Test seam: the entries as if the operator had added them (the project is not written).
    void setPresets(const QList<Snapshot>& presets);

    // The path of the next image of the request: its folder, its expanded name and its format,
    // numbered " 2" ... " 998" while taken. Creates the folder when only its last level is
    // missing. Empty (and logged) when the folder is not absolute or every name is taken.
    static QString localPath(Snapshot& request);

    // The snapshot's pattern expanded now: %Y %M %D %h %m %s, %P its name and %S its source
    // ("PROGRAM" ... "CLEAN PREVIEW"); any other text stays as typed, "Untitled" for an empty
    // pattern. Made one plain file name; with withExtension its image format follows.
    static QString tagFromName(Snapshot& snapshot, bool withExtension);
    static QString tagFromName(const Snapshot& snapshot, const QDateTime& now, bool withExtension);

    static QJsonObject jsonFromEntry(const Snapshot& entry);
    static Snapshot entryFromJson(const QJsonObject& object);

    Ui_RecordingForm* form() const { return m_ui; }

public slots:
    void updatePreset();
    void existingDirectory();
    void showNamingEdit();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void initializeUi();
    void loadSetting();
    void saveSetting();
    void addEntry();
    void removeEntry();
    // The entry into the controls; whole also empties the folder and name an entry leaves empty.
    void applyEntry(const Snapshot& entry, bool whole);
    Snapshot entryFromForm(const QString& name) const;

    Ui_RecordingForm* m_ui;
    OutputInterface* m_output;
};
