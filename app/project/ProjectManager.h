#pragma once
// The project manager's face for the control model: the open project's document (a JSON
// object of top-level keys such as "COMMAND") under its mutex, the project preset and whether
// the project's items are being loaded. Start-up, loading and saving of projects come with the
// application shell.
//
// One instance (Singleton). Thread: the user-interface thread; the document under its mutex.

#include "libcommon/core/Singleton.h"
#include "libcommon/presets/ProjectPreset.h"

#include <QJsonObject>
#include <QMutex>
#include <QObject>

class ProjectManager : public QObject, public Singleton<ProjectManager> {
    Q_OBJECT
public:
    ProjectManager();
    ~ProjectManager() override;

    // The open project's document.
    QJsonObject jsonObject() const;
    void setJsonObject(const QJsonObject& object);
    // Replaces the top-level entry key of the document; true.
    bool write(const QString& key, const QJsonObject& object);
    bool isLoadingItems() const { return m_loadingItems; }
    ProjectPreset* projectPreset() { return &m_preset; }

private:
    mutable QMutex m_mutex{QMutex::Recursive};
    QJsonObject m_document;
    ProjectPreset m_preset;
    bool m_loadingItems = false;
};
