#pragma once
// A mix bus as the audio mixer sees it: its preview and program sound.

#include "libkinetengine/audio/IAudioMixBus.h"

class GfxTransition;

class BusAudio : public IAudioMixBus {
public:
    explicit BusAudio(GfxTransition* bus) : m_bus(bus) {}
    void previewMixingAudio(unsigned char* buffer, int size, int mode) override;
    MediaPreset* programMixingAudio(unsigned char* buffer, int size, int mode) override;
    GfxTransition* bus() const { return m_bus; }

private:
    GfxTransition* m_bus;
};
