/*
 * Loads and saves project packages through one replaceable object. A load creates a document, has
 * read fill it and destroys it again on failure, so the caller gets a filled document or null.
 * Failed reads and saves are logged with the document's last error. The object lives in a holder
 * that creates the built-in one on first use.
 */
#include "app/inputs/SceneFiles.h"

#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/io/SceneSerializer.h"

#include <QtDebug>

namespace {

// The studio library's project packages.
class StudioSceneFiles : public SceneFiles {
public:
    KStudio::SceneManager* load(const QString& path) override
    {
        KStudio::SceneManager* document = KStudio::SceneManager::createSceneManager(false);
        if (!read(document, path)) {
            KStudio::SceneManager::destorySceneManager(document);
            return nullptr;
        }
        return document;
    }
    bool save(KStudio::SceneManager* document, const QString& path) override
    {
        if (document->saveScene(path))
            return true;
        qWarning().noquote() << "The project cannot be saved:" << (path.isEmpty() ? document->projectPath : path)
                             << document->lastError();
        return false;
    }
    QVariant extractParam(const QString& path, const QString& typeName, const QString& propertyId) override
    {
        return KStudio::SceneSerializer::extractParam(path, typeName, propertyId);
    }
};

std::unique_ptr<SceneFiles>& installed()
{
    static std::unique_ptr<SceneFiles> files = std::make_unique<StudioSceneFiles>();
    return files;
}

} // namespace

bool SceneFiles::read(KStudio::SceneManager* document, const QString& path)
{
    // Only the result 1 counts as success; any other value, nonzero or not, is a failure.
    if (document->loadScene(path) == 1)
        return true;
    qWarning().noquote() << "The project cannot be read:" << path << document->lastError();
    return false;
}

SceneFiles* SceneFiles::instance()
{
    return installed().get();
}

void SceneFiles::setInstance(std::unique_ptr<SceneFiles> files)
{
    // The assignment destroys the object installed before, so a pointer taken earlier from
    // instance() must not be used afterwards.
    installed() = files ? std::move(files) : std::make_unique<StudioSceneFiles>();
}
