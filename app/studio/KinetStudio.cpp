#include "app/studio/KinetStudio.h"

#include "app/studio/KinetListView.h"
#include "libkinetstudio/facade/LibKinetStudio.h"

KinetStudio::KinetStudio(QWidget* parent) : QMainWindow(parent), m_kinetList(new KinetListView(this)) {}
KinetStudio::~KinetStudio() = default;

void KinetStudio::initializeGui() {}

void KinetStudio::initializeEngine(const ProjectPreset&, DeviceManager*)
{
    if (!m_library)
        m_library = std::make_unique<LibKinetStudio>();
}

void KinetStudio::newKinet() {}

void KinetStudio::canvasChange(int, int) {}

void KinetStudio::openScene(KStudio::SceneManager* scene, QUrl)
{
    if (m_library)
        m_library->setSceneManager(scene);
}

KStudio::SceneManager* KinetStudio::sceneManager() const
{
    return m_library ? m_library->sceneManager() : nullptr;
}
