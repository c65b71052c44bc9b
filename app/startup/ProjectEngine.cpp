// Engine start: the processing settings and their defaults, the engine with its shared GL
// format, the device list, the embedded studio, the managers in their order, the main window's
// binding and the program view as the engine's first video render.
#include "libcamctl/registry/PtzManager.h"
#include "app/inputs/NotifycationManager.h"
#include "app/control/CommandManager.h"
#include "app/control/ModelManager.h"
#include "app/control/NetworkManager.h"
#include "libingest/devices/DeviceManager.h"
#include "app/hotkeys/HotkeyManager.h"
#include "app/inputs/MediaManager.h"
#include "app/macro/MacroManager.h"
#include "app/midi/MidiManager.h"
#include "app/outputs/CodecManager.h"
#include "app/outputs/StreamingManager.h"
#include "app/project/ProcessingSettings.h"
#include "app/project/ProjectManager.h"
#include "app/render/RenderViewGL.h"
#include "app/studio/KinetStudio.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "app/window/WindowManager.h"
#include "libkinetengine/engine/KinetEngine.h"

#include <QSettings>
#include <QStackedWidget>

void ProjectManager::readProcessingSettings()
{
    QSettings settings;
    ProcessingSettings::read(settings, *m_projectPreset.processing());
}

bool ProjectManager::initializeEngine(const ProjectPreset& preset)
{
    m_projectPreset = preset;
    {
        QSettings settings;
        if (ProcessingSettings::needsDefaults(settings))
            ProcessingSettings::writeDefaults(settings);
        ProcessingSettings::read(settings, *m_projectPreset.processing());
        backgroundColor = settings.value(QStringLiteral("backgroundColor"), 0).toInt();
    }

    m_glFormat = QGLFormat::defaultFormat();
    m_glFormat.setSampleBuffers(false);
    m_glFormat.setSamples(0);
    m_glFormat.setSwapInterval(m_projectPreset.processing()->enableVsync);

    m_shareWidget.resize(0, 0);
    m_shareWidget.setAttribute(Qt::WA_DontShowOnScreen);
    m_shareWidget.winId(); // the share context needs the widget's native window; never shown

    m_engine = new KinetEngine(nullptr);
    if (!m_engine->initialize(m_projectPreset, m_glFormat, m_shareWidget))
        return false;

    m_deviceManager = new DeviceManager;
    m_deviceManager->initialize(m_projectPreset, true, false);
    connect(m_deviceManager, &DeviceManager::deckLinkDeviceRemoved, this, &ProjectManager::deckLinkDeviceRemove);

    WindowManager* window = WindowManager::instance();
    auto* container = new QWidget(window);
    // The container only carries the embedded studio and has no place in the window's layout:
    // shown, it would sit at the window's top-left corner over the menu bar and take its clicks.
    container->hide();
    m_studio = new KinetStudio(container);
    m_studio->setFont(window->font());
    m_studio->initializeGui();
    m_studio->initializeEngine(m_projectPreset, m_deviceManager);
    m_studio->newKinet();

    m_engine->studioMode = false;
    window->renderMode()->setCurrentIndex(0);

    new CommandManager(nullptr);
    new ModelManager(nullptr);
    new HotkeyManager;
    new MidiManager;
    new MacroManager(nullptr);
    new CodecManager(m_contentsSettings);
    new StreamingManager(m_contentsSettings);
    new MediaManager;
    new NotifycationManager(nullptr);
    new NetworkManager(nullptr);
    new PtzManager(nullptr);

    // Scenes played here show the program's slots and buses in their shapes.
    if (LibKinetStudio* library = LibKinetStudio::instance()) {
        library->setTornquil(this);
        library->setInternalMode(true);
    }

    window->initModelBinding();

    m_renderer = window->renderer();
    if (!m_renderer || !m_renderer->initialize(m_projectPreset, m_glFormat)) {
        qWarning() << "Renderer initialize failed.";
        return false;
    }
    m_engine->addVideoRender(m_renderer);
    m_engine->startRender();
    m_engine->startAudio();
    m_renderer->startRender();
    m_engine->setInitialize(0);
    return true;
}
