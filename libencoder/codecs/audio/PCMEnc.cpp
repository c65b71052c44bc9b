/*
 * Turns a preset into settings for configure(), and fails on a null preset.
 */
#include "libencoder/codecs/audio/PCMEnc.h"

#include "libencoder/core/PresetValues.h"

bool PCMEnc::initialize(CodecPreset* preset)
{
    return preset && configure(settingsFromPreset(*preset));
}
