#pragma once
// Opens a project file while the program runs: reads it, checks that it is a project of this
// program with a video format the engine can run, makes it the project document and loads it
// into the running engine, while a small modal sheet over the main window shows the file's name,
// the kind of item being loaded and a progress bar. Made for one openProject call.
//
// Thread: the user-interface thread.

#include "app/shell/Ui_ProjectLoadingDialog.h"
#include "libcommon/presets/ProjectPreset.h"

#include <QDialog>
#include <QJsonObject>
#include <QString>

class ProjectLoadingDialog : public QDialog {
    Q_OBJECT
public:
    enum class Format {
        Valid,       // a project of this program in a format the engine runs
        NotAProject, // empty, another program's, or without resolution or frame rate
        Unsupported, // a canvas that is not even within 240..7680, or a frame rate not in (0, 120]
    };

    explicit ProjectLoadingDialog(QWidget* parent = nullptr);
    ~ProjectLoadingDialog() override;

    // Reads the video format of the document's "APPLICATION" record into video: a resolution
    // that is not "<width>x<height>" keeps 1920 x 1080; interlaced only when the flag says so.
    static Format readFormat(const QJsonObject& document, ProjectModel::VideoOutput& video);

    // Loads the project at path; a file that is no project of this program (or one whose format
    // the engine cannot run) changes nothing.
    void openProject(const QString& path);

    const Ui_ProjectLoadingDialog& form() const { return ui; }

private slots:
    void progressRange(int minimum, int maximum);
    void progressStep(int type, int step);

private:
    Ui_ProjectLoadingDialog ui;
    int total = 0;
    ProjectPreset preset;
};
