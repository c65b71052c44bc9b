#pragma once
// Opens a project file while the program runs: reads it, makes it the project document and
// loads it into the running engine, with a progress bar over the main window.
//
// Thread: the user-interface thread.

#include <QDialog>
#include <QString>

class QProgressBar;

class ProjectLoadingDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProjectLoadingDialog(QWidget* parent = nullptr);
    ~ProjectLoadingDialog() override;

    // False (nothing changed) when the file is no project of this program.
    bool openProject(const QString& path);

private:
    QProgressBar* m_progress;
};
