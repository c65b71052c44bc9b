#pragma once
// How a source of the render engine hands decoded pictures and audio to its listeners.
// Declared here so that the effect library can derive from it without linking the engine.

class IDecodedCallback {
public:
    virtual ~IDecodedCallback() = default;
    // A decoded picture in memory. The engine's sources pass 0 as the first value, the pixels
    // as plane0, null for the other planes and the line sizes, and the picture's size.
    virtual void decodedCallback(int kind, unsigned char* plane0, unsigned char* plane1,
                                 unsigned char* plane2, int* lineSizes, int width, int height) = 0;
    // A decoded audio block of size bytes.
    virtual void decodedAudioCallback(unsigned char* data, int size) = 0;
    // Reserved for the engine; no source calls it.
    virtual void decodedReserved() {}
};
