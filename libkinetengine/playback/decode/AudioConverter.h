#pragma once
// Converts decoded audio frames into the engine's interleaved signed 16-bit stereo (or the
// channel count asked for) at the rate asked for, into a buffer of a fixed capacity.
//
// A frame that converts to more than the room given is converted in parts: what does not fit
// stays in the converter and comes out by the next calls, so no sample is written past the
// buffer and none is lost. While resampling the converter always keeps a few input samples
// for its filter, so pending() is only an upper bound and never reaches 0: callers drain by
// what convert() actually returns (holdsOutput() says whether the last call was cut short).

#include <cstdint>

struct AVChannelLayout;
struct AVFrame;
struct SwrContext;

class AudioConverter {
public:
    AudioConverter() = default;
    ~AudioConverter();
    AudioConverter(const AudioConverter&) = delete;
    AudioConverter& operator=(const AudioConverter&) = delete;

    // Sets the converter up for frames like this one; false (with a log line) when FFmpeg's
    // resampler refuses the set-up. Called again when the input's channels, rate or format
    // change.
    bool setUp(const AVFrame* like, int outChannels, int outRate);
    // The same from the input's description (layout null or empty: stereo).
    bool setUp(const AVChannelLayout* layout, int rate, int format, int outChannels, int outRate);
    bool isReady() const { return m_context != nullptr; }
    // True when frames like this one need a new set-up.
    bool needsSetUp(const AVFrame* frame) const;

    // Converts frame (null: only what is pending) into out, writing at most capacity bytes.
    // Returns the bytes written, or -1 when the conversion failed.
    int convert(const AVFrame* frame, unsigned char* out, int capacity);
    // At most this many samples per channel are still held for the next call (an upper
    // bound: while resampling it includes the filter's look-ahead, which only more input
    // or the end of the stream brings out).
    int pending() const;
    // The last convert() filled all the room given, so more output may be waiting; false
    // once a call returned less than its room (the rest needs more input).
    bool holdsOutput() const { return m_context != nullptr && m_holdsOutput; }

    int bytesPerSample() const { return 2 * m_outChannels; }

private:
    SwrContext* m_context = nullptr;
    int m_inChannels = 0;
    int m_inRate = 0;
    int m_inFormat = -1;
    int m_outChannels = 2;
    int m_outRate = 48000;
    bool m_holdsOutput = false;
};
