// The project document under its mutex, the sample-project flag and the effect switch.
#include "app/project/ProjectManager.h"

#include <QMutexLocker>

QJsonObject ProjectManager::jsonObject()
{
    // The caller gets a copy taken under the lock; changes to it reach the project only through
    // setJsonObject() or write().
    QMutexLocker lock(&m_documentMutex);
    return m_projectDocument;
}

QJsonObject ProjectManager::jsonObject() const
{
    QMutexLocker lock(&m_documentMutex);
    return m_projectDocument;
}

void ProjectManager::setJsonObject(const QJsonObject& document)
{
    QMutexLocker lock(&m_documentMutex);
    m_projectDocument = document;
    const QJsonValue demo = document.value(QStringLiteral("APPLICATION")).toObject().value(QStringLiteral("DEMO"));
    // Only a boolean DEMO changes the flag; a document without one leaves the flag as the previous
    // document set it.
    if (demo.isBool())
        m_demoProject = demo.toBool();
}

bool ProjectManager::write(const QString& key, const QJsonObject& value)
{
    // The flag test and the insert share one lock, so no other document can slip in between. The
    // mutex is not recursive: calling isDemoProject() here would deadlock.
    QMutexLocker lock(&m_documentMutex);
    if (m_demoProject && key != QLatin1String("MEDIA_EFFECT"))
        return false; // a sample project keeps its sections; the caller learns the write was dropped
    m_projectDocument.insert(key, value);
    return true;
}

bool ProjectManager::write(const QString& key, const QJsonArray& value)
{
    QMutexLocker lock(&m_documentMutex);
    m_projectDocument.insert(key, value);
    return true;
}

bool ProjectManager::isDemoProject() const
{
    QMutexLocker lock(&m_documentMutex);
    return m_demoProject;
}

bool ProjectManager::enableEffect()
{
    // Any value but 0 counts as on; the answer comes from the preset, not the document.
    return m_projectPreset.processing()->enableEffect != 0;
}

void ProjectManager::progressStep(int type, int step)
{
    emit progressStepChanged(type, step);
}
