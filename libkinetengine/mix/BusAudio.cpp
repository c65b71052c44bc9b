/*
 * Forwards the mixer's requests to the bus unchanged; previewMixingAudio drops the preset that the
 * bus returns for it.
 */
#include "libkinetengine/mix/BusAudio.h"

#include "libkinetengine/mix/GfxTransition.h"

void BusAudio::previewMixingAudio(unsigned char* buffer, int size, int mode)
{
    m_bus->previewMixingAudio(buffer, size, mode);
}

MediaPreset* BusAudio::programMixingAudio(unsigned char* buffer, int size, int mode)
{
    return m_bus->programMixingAudio(buffer, size, mode);
}
