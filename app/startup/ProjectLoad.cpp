// Making a project current: outputs stopped, engine paused, canvas changed when the engine
// already ran, slots and panels emptied and reloaded in their order, window shown, engine run.
#include "libcamctl/registry/PtzManager.h"
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/hotkeys/HotkeyManager.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SceneLoadFailures.h"
#include "app/macro/MacroManager.h"
#include "app/midi/MidiManager.h"
#include "app/outputs/OutputSetup.h"
#include "app/project/ProjectManager.h"
#include "app/render/RenderViewGL.h"
#include "app/common/Identity.h"
#include "app/studio/KinetStudio.h"
#include "app/window/WindowManager.h"
#include "libkinetengine/engine/KinetEngine.h"

#include <QFileInfo>
#include <QSettings>

void ProjectManager::projectLoad(const QString& path, const ProjectPreset& preset, bool engineFresh)
{
    // Scenes that cannot be opened are told together once the project has loaded.
    SceneLoadFailures::Batch sceneFailures;
    m_projectFile = path;
    m_projectPreset = preset;
    readProcessingSettings();
    m_loadingItems = true;

    ModelManager* model = ModelManager::instance();
    if (model)
        for (int command : {CommandType::Streaming, CommandType::Recording, CommandType::IsoCorder, CommandType::Playout})
            model->commandChange(Model(command, LayoutType::System, 0, ValueType::Boolean, QStringLiteral("0")), false);

    if (m_engine) {
        m_engine->setInitialize(0);
        m_engine->clearTransition();
    }
    MediaManager* media = MediaManager::instance();
    WindowManager* window = WindowManager::instance();
    if (!engineFresh) {
        if (media)
            media->stopItems();
        if (m_engine)
            m_engine->canvasChange(m_projectPreset, true);
        if (m_renderer)
            m_renderer->canvasChange(m_projectPreset);
        if (m_studio)
            m_studio->canvasChange(m_projectPreset.videoOutput()->width, m_projectPreset.videoOutput()->height);
    }

    if (PtzManager* ptz = PtzManager::m_instance)
        ptz->clearItems();
    if (media)
        media->clearItems();
    window->clearItems();

    emit progressRangeChanged(0, window->itemCount() + (media ? media->itemCount() : 0) - 1);

    if (HotkeyManager* hotkeys = HotkeyManager::instance())
        hotkeys->loadValues();
    if (MidiManager* midi = MidiManager::instance())
        midi->loadValues();
    if (MacroManager* macros = MacroManager::instance())
        macros->loadItems();
    window->loadItems();
    if (media)
        media->loadItems();
    if (model)
        model->loadValues();

    window->show();
    window->updateProjectInfo();

    m_loadingItems = false;
    if (m_engine)
        m_engine->setInitialize(1);

    // Only the sample project we ship may start its macros on load; a "DEMO" flag in any other
    // file (a macro can start streaming or recording) does not.
    if (isDemoProject() && isBundledSample(path))
        if (MacroManager* macros = MacroManager::instance())
            macros->playMacro();

    QSettings settings;
    settings.setValue(QStringLiteral("lastProject"), path);
    settings.sync();

    window->setWindowTitle(tr("%1 - %2").arg(Identity::product(), QFileInfo(path).baseName()));
    window->setCurrentProjectFile(path);

    const bool playoutAtStartup = settings.value(QStringLiteral("playoutAtStartup"), false).toBool();
    const bool fullscreen = settings.value(QStringLiteral("fullscreen"), false).toBool();
    if (playoutAtStartup && model && window->outputSetup() && window->outputSetup()->validCheck())
        model->commandChange(Model(CommandType::Playout, LayoutType::System, 0, ValueType::Boolean, QStringLiteral("1")), false);
    if (fullscreen)
        window->fullScreen(true);
}
