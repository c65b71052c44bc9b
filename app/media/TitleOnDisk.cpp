/*
 * Keeps one loaded document together with the path, time and size its file had, so that isCurrent
 * can tell whether the file has changed since.
 */
#include "app/media/TitleOnDisk.h"

#include "app/inputs/SceneFiles.h"
#include "libkinetstudio/document/SceneManager.h"

#include <QFileInfo>

TitleOnDisk::~TitleOnDisk()
{
    clear();
}

bool TitleOnDisk::isCurrent(const QString& path) const
{
    if (!m_document || QFileInfo(path) != QFileInfo(m_path))
        return false;
    const QFileInfo file(path);
    return file.exists() && file.lastModified() == m_modified && file.size() == m_size;
}

bool TitleOnDisk::read(const QString& path)
{
    // Stamped before the load, so a file rewritten while it loads no longer matches in isCurrent.
    const QFileInfo file(path);
    const QDateTime modified = file.lastModified();
    const qint64 size = file.exists() ? file.size() : -1;
    KStudio::SceneManager* document = SceneFiles::instance() ? SceneFiles::instance()->load(path) : nullptr;
    if (!document)
        return false;
    clear();
    m_document = document;
    m_life = std::make_shared<int>(0);
    m_path = path;
    m_modified = modified;
    m_size = size;
    return true;
}

void TitleOnDisk::clear()
{
    // The weak pointers handed out by life expire before the document is destroyed.
    m_life.reset();
    if (m_document)
        KStudio::SceneManager::destorySceneManager(m_document);
    m_document = nullptr;
    m_path.clear();
    m_modified = QDateTime();
    m_size = -1;
}
