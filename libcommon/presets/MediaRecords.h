#pragma once
// Member-by-member equality of a source's settings records, as the studio compares presets and
// the engine finds a source opened ahead: texts exactly, numbers as numbers, lists element by
// element.

#include "libcommon/presets/MediaPreset.h"

namespace MediaRecords {

bool equal(const MediaModel::ScreenCaptureInfo& a, const MediaModel::ScreenCaptureInfo& b);
bool equal(const MediaModel::MediaInfo& a, const MediaModel::MediaInfo& b);
bool equal(const MediaModel::VideoDevice& a, const MediaModel::VideoDevice& b);
bool equal(const MediaModel::AudioDevice& a, const MediaModel::AudioDevice& b);

// Two presets name the same settings of a source: screen capture, media info and both device
// records equal. The project part and the per-frame fields (colour space, position mark,
// update request, face tracking) are not compared.
bool sameSettings(const MediaPreset& a, const MediaPreset& b);

// Every record of the project part equal.
bool equal(const ProjectModel& a, const ProjectModel& b);
// Two presets make the same source: the same settings, in the same project part (the canvas, the
// processing options a source reads when it opens). The per-frame fields are not compared.
bool sameSource(const MediaPreset& a, const MediaPreset& b);

} // namespace MediaRecords
