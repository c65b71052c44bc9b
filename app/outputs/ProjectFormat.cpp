#include "app/outputs/ProjectFormat.h"

#include "app/project/ProjectManager.h"
#include "libkinetengine/engine/KinetEngine.h"

ProjectPreset ProjectFormat::currentProject()
{
    ProjectManager* manager = ProjectManager::instance();
    if (manager && manager->engine())
        return *manager->engine()->projectPreset();
    if (manager)
        return *manager->projectPreset();
    return ProjectPreset();
}
