#pragma once
// The program's core object. The constructor lays out the user folders, starts the file
// logger, unpacks the first-run contents and builds the hidden main window; initialize() runs
// the project dialog, whose acceptance starts the engine and every manager once
// (initializeEngine) and loads the chosen project (projectLoad). It holds the open project as
// one JSON document under a non-recursive mutex, serves the studio library (ITornquil) and the
// output setups (OutputInterface), and its destructor stops the outputs and deletes everything
// in a fixed order. Its making and ending, its engine start and its project loading reach
// every layer of the program and are written above them all, in startup/ (ProjectParts.cpp,
// ProjectEngine.cpp, ProjectLoad.cpp).
//
// One instance (Singleton), made and deleted by main. Thread: the user-interface thread; the
// document and the sample-project flag under documentMutex.

#include "app/project/ContentsSettings.h"
#include "libkinetstudio/facade/ITornquil.h"
#include "app/project/OutputInterface.h"
#include "libcommon/core/Singleton.h"
#include "libcommon/presets/ProjectPreset.h"

#include <QGLFormat>
#include <QGLWidget>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>

class DeviceManager;
class FileLogger;
class KinetEngine;
class KinetStudio;
class ProjectDialog;
class RenderViewGL;

class ProjectManager : public QObject, public ITornquil, public OutputInterface, public Singleton<ProjectManager> {
    Q_OBJECT
public:
    ProjectManager();
    ~ProjectManager() override;

    // Runs the project dialog modally; true when it was accepted (engine started, project loaded).
    bool initialize(const QString& projectPath);
    // Starts the engine, the device list, the studio and the managers once; false when the
    // engine or the program view failed.
    bool initializeEngine(const ProjectPreset& preset);
    // Makes the document (already set) the current project: stops the outputs, pauses the
    // engine, changes the canvas when engineFresh is false, reloads every manager and panel.
    void projectLoad(const QString& path, const ProjectPreset& preset, bool engineFresh);

    ContentsSettings* contentsSettings() { return &m_contentsSettings; }
    ProjectPreset* projectPreset() { return &m_projectPreset; }
    DeviceManager* deviceManager() const { return m_deviceManager; }
    KinetEngine* engine() const { return m_engine; }
    KinetStudio* studio() const { return m_studio; }
    RenderViewGL* renderer() const { return m_renderer; }
    ProjectDialog* projectDialog() const { return m_projectDialog; }
    FileLogger* fileLogger() const { return m_fileLogger; }
    bool isLoadingItems() const { return m_loadingItems; }
    bool isDemoProject() const;
    // The bundled sample project (inside the user's Templates folder), whose macros may play.
    bool isBundledSample(const QString& path) const;
    QString projectFile() const { return m_projectFile; }
    void setProjectFile(const QString& path) { m_projectFile = path; }
    // The program's resources folder: a build setting, else "<program>/../share/tornquil/".
    static QString getResourcesPath();
    // Whether the first-run unpacking of this start succeeded (false when an archive failed).
    bool firstRunComplete() const { return m_firstRunComplete; }

    // ITornquil
    Media* media(int layout, int index) override;
    bool enableEffect() override;

    // OutputInterface. In a sample project only "MEDIA_EFFECT" objects are stored; every other
    // object write is dropped and reports false.
    QJsonObject jsonObject() override;
    QJsonObject jsonObject() const;
    void setJsonObject(const QJsonObject& document) override;
    bool write(const QString& key, const QJsonObject& value) override;
    bool write(const QString& key, const QJsonArray& value) override;

signals:
    void progressRangeChanged(int minimum, int maximum);
    void progressStepChanged(int type, int step);

public slots:
    void progressStep(int type, int step);

private slots:
    void deckLinkDeviceRemove(QString name);

private:
    bool unpack(const QString& archive, const QString& destination);
    void readProcessingSettings();

    RenderViewGL* m_renderer = nullptr;
    ProjectDialog* m_projectDialog = nullptr;
    KinetEngine* m_engine = nullptr;
    DeviceManager* m_deviceManager = nullptr;
    QGLFormat m_glFormat;
    QGLWidget m_shareWidget;
    ProjectPreset m_projectPreset;
    ContentsSettings m_contentsSettings;
    bool m_loadingItems = false;
    QJsonObject m_projectDocument;
    FileLogger* m_fileLogger = nullptr;
    bool m_demoProject = false;
    QString m_projectFile;
    mutable QMutex m_documentMutex;
    KinetStudio* m_studio = nullptr;
    bool m_firstRunComplete = true;
};
