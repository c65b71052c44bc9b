#pragma once
// The start dialog: a recent project, the "Blank" template or an imported file, with its canvas
// size and frame rate. Accepting it starts the engine (once per run) and loads the project
// while the dialog shows the loading stage and progress. A file named at start (or "last") is
// opened by itself 300 ms after it was read. One second after construction the dialog checks
// that the display offers OpenGL 2.1.
//
// Made once by the project manager, kept until shutdown. Thread: the user-interface thread;
// acceptance runs the engine start and the project load synchronously (the progress slots
// process pending events so the dialog repaints).

#include "app/project/SizeDefinition.h"
#include "app/shell/Ui_ProjectDialog.h"
#include "libcommon/presets/ProjectPreset.h"

#include <QDialog>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QSize>
#include <QString>

class QListWidget;
class QListWidgetItem;

class ProjectDialog : public QDialog {
    Q_OBJECT
public:
    // Data of the list items.
    enum Role { DocumentRole = 257, WorkingDocumentRole = 258, PathRole = 259 };
    enum { SizeRole = 256, RateRole = 257, InterlacedRole = 258 };

    ProjectDialog(QWidget* parent, const QString& path);
    ~ProjectDialog() override;

    const ProjectPreset& projectPreset() const { return m_preset; }
    Ui_ProjectDialog& form() { return m_ui; }
    // The file the dialog opens by itself when shown (empty when none).
    QString pendingProjectFile() const { return m_projectFile; }
    bool isNtscRegion() const { return m_ntscRegion; }
    // True while acceptance starts the engine and loads the project.
    bool isAccepting() const { return m_accepting; }

    // Selects the canvas entry for a format name and size; rebuilds the rate list and selects a rate.
    void reloadSize(const QString& name, const QSize& size);
    void reloadFps(const SizeDefinition& definition, double rate, bool interlaced);
    SizeDefinition currentSize() const;
    // The item made from a project file, or null (with the reason) when the file cannot be read
    // or is no project of this program.
    QListWidgetItem* loadProject(const QString& path, bool atTop, QString* reason = nullptr);
    // Tells the operator that a project cannot be opened (a window-modal message over the dialog).
    void showOpenFailure(const QString& path, const QString& reason);
    // The message of the last project that could not be opened while it shows (null otherwise).
    QMessageBox* openFailureMessage() const { return m_openFailureBox; }

    void accept() override;
    void reject() override;

public slots:
    void tabChange(int index);
    void importProject();
    void openProject();
    void openProject(QListWidgetItem* item);
    void projectSelecton(int row);
    void canvasChange(QString text);
    void customChange();
    void frameRateChange(QString text);
    void openGLVersionCheck();
    void progressRange(int minimum, int maximum);
    void progressStep(int type, int step);
    void manual();
    void showContextMenu(const QPoint& pos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void initialize();
    void initTemplate();
    // Reads the start file; false (with the reason) when it cannot be opened.
    bool loadProject(QString* reason);
    QPixmap fallbackThumbnail() const;
    void setControlsEnabled(bool enabled);
    void startAcceptance();

    Ui_ProjectDialog m_ui;
    ProjectPreset m_preset;
    QString m_projectFile;
    QSize m_iconSize{140, 78};
    int m_progressValue = 0;
    bool m_acceptPending = false;
    bool m_ntscRegion = false;
    bool m_accepting = false;
    QListWidget* m_currentList = nullptr;
    // A start file that could not be opened, told once the dialog shows.
    QString m_startFailurePath;
    QString m_startFailure;
    QPointer<QMessageBox> m_openFailureBox;
};
