#pragma once
// Member-by-member equality of a source's settings records, as the studio compares presets:
// texts exactly, numbers as numbers, lists element by element.

#include "libcommon/presets/MediaPreset.h"

namespace KStudio {
namespace MediaRecords {

bool equal(const MediaModel::ScreenCaptureInfo& a, const MediaModel::ScreenCaptureInfo& b);
bool equal(const MediaModel::MediaInfo& a, const MediaModel::MediaInfo& b);
bool equal(const MediaModel::VideoDevice& a, const MediaModel::VideoDevice& b);
bool equal(const MediaModel::AudioDevice& a, const MediaModel::AudioDevice& b);

// Two presets name the same settings of a source: screen capture, media info and both device
// records equal. The project part and the per-frame fields (colour space, position mark,
// update request, face tracking) are not compared.
bool sameSettings(const MediaPreset& a, const MediaPreset& b);

} // namespace MediaRecords
} // namespace KStudio
