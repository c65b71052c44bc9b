/*
 * Constructs source settings and restores their per-frame fields to the defaults declared in
 * MediaModel.
 */
#include "libcommon/presets/MediaPreset.h"

MediaPreset::MediaPreset(const ProjectPreset& project) : ProjectPreset(project) {}

MediaPreset::~MediaPreset() = default;

void MediaPreset::reset()
{
    // Supplies the declared defaults; a MediaModel field without an assignment below keeps its
    // value through a reset.
    const MediaModel fresh;
    mediaModel.colorSpace[0] = fresh.colorSpace[0];
    mediaModel.colorSpace[1] = fresh.colorSpace[1];
    mediaModel.positionMark[0] = fresh.positionMark[0];
    mediaModel.positionMark[1] = fresh.positionMark[1];
    mediaModel.updateRequest[0] = fresh.updateRequest[0];
    mediaModel.updateRequest[1] = fresh.updateRequest[1];
    mediaModel.faceTracking = fresh.faceTracking;
    mediaModel.faceDetector = fresh.faceDetector;
}
