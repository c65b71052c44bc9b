#include "app/studio/KinetStudio.h"

#include "app/studio/KinetListView.h"
#include "app/studio/StudioChatHub.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/facade/LibKinetStudio.h"

KinetStudio::KinetStudio(QWidget* parent) : QMainWindow(parent), m_kinetList(new KinetListView(this)) {}
KinetStudio::~KinetStudio() = default;

void KinetStudio::initializeGui() {}

void KinetStudio::initializeEngine(const ProjectPreset& preset, DeviceManager*)
{
    if (!m_library) {
        m_library = std::make_unique<LibKinetStudio>();
        m_chatHub = std::make_unique<StudioChatHub>();
        m_library->setChatHub(m_chatHub.get());
    }
    canvasChange(preset.videoOutput()->width, preset.videoOutput()->height);
}

void KinetStudio::newKinet() {}

void KinetStudio::canvasChange(int width, int height)
{
    // Scenes are laid out on the program's picture.
    if (width > 0 && height > 0)
        KStudio::GraphicsScene::setCanvasSize(QSize(width, height));
}

void KinetStudio::openScene(KStudio::SceneManager* scene, QUrl)
{
    if (m_library)
        m_library->setSceneManager(scene);
}

KStudio::SceneManager* KinetStudio::sceneManager() const
{
    return m_library ? m_library->sceneManager() : nullptr;
}
