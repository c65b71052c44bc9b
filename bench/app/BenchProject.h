#pragma once
// A 1920x1080 project opened in the program's own way, for the benchmarks that run the whole
// program: the project manager's document, the engine started, the project file loaded.

#include "app/control/ModelData.h"
#include "app/project/ProjectManager.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetengine/engine/KinetEngine.h"

#include <QJsonObject>
#include <QString>

// The engine of the project at `file` (made there), or null when it did not start; `preset` is
// the project's preset.
inline KinetEngine* openBenchProject(ProjectManager& manager, ProjectPreset& preset, const QString& file,
                                     double rate)
{
    ModelData defaults(nullptr);
    QJsonObject document = defaults.defaultJson();
    document.insert("APPLICATION", QJsonObject{{"APPNAME", "TornquilBench"},
                                               {"RESOLUTION", "1920x1080"},
                                               {"FRAMERATE", QString::number(rate)}});
    preset.videoOutput()->width = 1920;
    preset.videoOutput()->height = 1080;
    preset.videoOutput()->frameRate = rate;
    manager.setJsonObject(document);
    if (!manager.initializeEngine(preset))
        return nullptr;
    manager.projectLoad(file, preset, true);
    return KinetEngine::instance();
}
