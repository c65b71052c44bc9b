/*
 * Compares media presets through MediaRecords, so only their source settings decide equality.
 */
#include "libkinetstudio/values/PropertyEquality.h"

#include "libcommon/presets/MediaRecords.h"

namespace KStudio {

bool PropertyEquality<MediaPreset>::equal(const MediaPreset& a, const MediaPreset& b)
{
    return MediaRecords::sameSettings(a, b);
}

} // namespace KStudio
