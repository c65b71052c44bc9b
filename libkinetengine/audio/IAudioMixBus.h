#pragma once
// What the audio mixer asks of a mix bus: its preview and program sound for one block.

class MediaPreset;

class IAudioMixBus {
public:
    // The mix a call builds, its `mode`; any other number mixes nothing.
    enum MixMode {
        MainMix = 0,      // every source
        HeadphoneMix = 1, // the headphone-enabled sources only
    };

    virtual ~IAudioMixBus() = default;
    // Mixes the bus's preview sound into buffer (size bytes) for the mix `mode` names.
    virtual void previewMixingAudio(unsigned char* buffer, int size, int mode) = 0;
    // Mixes the bus's program sound into buffer; returns the preset of the one source it mixed
    // whole (so the mixer does not add a forced source twice), null when none (e.g. mid
    // transition or nothing on program).
    virtual MediaPreset* programMixingAudio(unsigned char* buffer, int size, int mode) = 0;
};
