#pragma once
// What the audio mixer asks of a mix bus: its preview and program sound for one block.

class MediaPreset;

class IAudioMixBus {
public:
    virtual ~IAudioMixBus() = default;
    // Mixes the bus's preview sound into buffer (size bytes). mode 0: every source, mode 1: the
    // headphone-enabled sources only.
    virtual void previewMixingAudio(unsigned char* buffer, int size, int mode) = 0;
    // Mixes the bus's program sound into buffer; returns the preset of the one source it mixed
    // whole (so the mixer does not add a forced source twice), null when none (e.g. mid
    // transition or nothing on program).
    virtual MediaPreset* programMixingAudio(unsigned char* buffer, int size, int mode) = 0;
};
