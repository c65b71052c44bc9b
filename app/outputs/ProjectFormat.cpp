/*
 * Hands out the current project preset by value and derives the picture rate from such a copy.
 */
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
    if (KinetEngine* engine = KinetEngine::instance())
        return *engine->projectPreset();
    return ProjectPreset();
}

double ProjectFormat::pictureRate()
{
    const ProjectPreset project = currentProject();
    const double rate = project.videoOutput()->frameRate;
    // An interlaced rate of 50 gives 25 pictures a second; a progressive 50 stays 50.
    return project.videoOutput()->interlaced ? rate / 2.0 : rate;
}
