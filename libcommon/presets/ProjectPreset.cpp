/*
 * Resets a project record by building a default one, copying the kept fields into it and assigning
 * it back.
 */
#include "libcommon/presets/ProjectPreset.h"

ProjectPreset::~ProjectPreset() = default;

void ProjectPreset::reset()
{
    ProjectModel fresh;
    const ProjectModel& old = projectModel;

    fresh.projectInfo.name = old.projectInfo.name;
    fresh.deviceInfo.gpuVendor = old.deviceInfo.gpuVendor;
    fresh.deviceInfo.vendor = old.deviceInfo.vendor;
    fresh.deviceInfo.renderer = old.deviceInfo.renderer;
    // maxSamples, unlike this limit, is not carried over and returns to 0.
    fresh.deviceInfo.maxTextureSize = old.deviceInfo.maxTextureSize;
    fresh.processing.reserved1 = old.processing.reserved1;
    fresh.videoOutput.definition = old.videoOutput.definition;

    projectModel = fresh;
}
