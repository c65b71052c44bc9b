#include "app/project/ProjectManager.h"

#include <QMutexLocker>

ProjectManager::ProjectManager() = default;
ProjectManager::~ProjectManager() = default;

QJsonObject ProjectManager::jsonObject() const
{
    QMutexLocker lock(&m_mutex);
    return m_document;
}

void ProjectManager::setJsonObject(const QJsonObject& object)
{
    QMutexLocker lock(&m_mutex);
    m_document = object;
}

bool ProjectManager::write(const QString& key, const QJsonObject& object)
{
    QMutexLocker lock(&m_mutex);
    m_document.insert(key, object);
    return true;
}
