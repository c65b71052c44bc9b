#pragma once
// A sound producer outside the sources (e.g. a preview player) that plays on the speakers: the
// audio mixer asks it for each block and mixes its buffer in at its volume.

class IAudioRender {
public:
    virtual ~IAudioRender() = default;
    // Fills audioBuffer() with size bytes for this block; stream is the speaker block so far.
    virtual void audioMixerCallback(unsigned char* stream, int size) = 0;
    virtual unsigned char* audioBuffer() = 0;
    virtual int volume() = 0;
};
