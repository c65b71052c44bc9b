#pragma once
// Registers the preset records under their type names so that they travel in QVariants
// across queued connections and as item data. Safe to call more than once.

#include "libcommon/presets/CodecPreset.h"
#include "libcommon/presets/MediaPreset.h"

namespace PresetMetaTypes {
void registerAll();
}
