#include "app/studio/KinetStudio.h"

#include "libkinetstudio/facade/LibKinetStudio.h"

KinetStudio::KinetStudio(QWidget* parent) : QMainWindow(parent) {}
KinetStudio::~KinetStudio() = default;

void KinetStudio::initializeGui() {}

void KinetStudio::initializeEngine(const ProjectPreset&, DeviceManager*)
{
    if (!m_library)
        m_library = std::make_unique<LibKinetStudio>();
}

void KinetStudio::newKinet() {}

void KinetStudio::canvasChange(int, int) {}

void KinetStudio::openScene(KStudio::SceneManager*, QUrl) {}
