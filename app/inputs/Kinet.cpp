#include "app/inputs/Kinet.h"

#include "app/inputs/SceneFiles.h"
#include "app/inputs/SourcePath.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"

void Kinet::DocumentDeleter::operator()(KStudio::SceneManager* document) const
{
    KStudio::SceneManager::destorySceneManager(document);
}

Kinet::Kinet(const MediaPreset& preset, bool editing) : m_preset(preset), m_editing(editing)
{
    m_typeName = QStringLiteral("MediaKinet");
}

Kinet::~Kinet()
{
    m_life.reset();
}

bool Kinet::loadMedia(bool load)
{
    if (!load) {
        m_life.reset();
        m_document.reset();
        return true;
    }
    if (m_document)
        return true;
    KStudio::SceneManager* document = SceneFiles::instance()->load(SourcePath::of(m_preset));
    if (!document)
        return false;
    // The scene that was current when the project was saved plays first.
    if (!document->currentScene())
        if (KStudio::SceneEditor* last = document->scene(document->rootEditor()->lastScene()))
            document->setCurrentScene(last);
    m_document.reset(document);
    m_life = std::make_shared<int>(0);
    return true;
}

KStudio::SceneEditor* Kinet::scene() const
{
    return m_document ? m_document->currentScene() : nullptr;
}

bool Kinet::setCurrentScene(const QString& name)
{
    if (!m_document)
        return false;
    KStudio::SceneEditor* found = m_document->scene(name);
    if (!found)
        return false;
    m_document->setCurrentScene(found);
    saveScene();
    m_preset.updateRequest()[0] = 1;
    return true;
}

bool Kinet::saveScene()
{
    return m_document && SceneFiles::instance()->save(m_document.get(), QString());
}
