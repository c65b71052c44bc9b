#include "app/inputs/SceneFiles.h"

namespace {

class NoSceneFiles : public SceneFiles {
public:
    KStudio::SceneManager* load(const QString&) override { return nullptr; }
    bool save(KStudio::SceneManager*, const QString&) override { return false; }
    QVariant extractParam(const QString&, const QString&, const QString&) override { return QVariant(); }
};

std::unique_ptr<SceneFiles>& installed()
{
    static std::unique_ptr<SceneFiles> files = std::make_unique<NoSceneFiles>();
    return files;
}

} // namespace

SceneFiles* SceneFiles::instance()
{
    return installed().get();
}

void SceneFiles::setInstance(std::unique_ptr<SceneFiles> files)
{
    installed() = files ? std::move(files) : std::make_unique<NoSceneFiles>();
}
