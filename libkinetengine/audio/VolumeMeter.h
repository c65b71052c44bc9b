#pragma once
// Left and right meter levels of a block of PCM samples on a 0-to-1 scale that is linear in
// decibels (-40 dBFS reads 0, full scale reads 1), with a peak hold on each side that falls by
// 0.1 per second. Reads unsigned 8-bit and signed 16-bit samples, mono or two-channel.

#include <QtGlobal>

#include <functional>

class VolumeMeter {
public:
    // Milliseconds of wall-clock time; replaceable so that the peak fall can be tested.
    using Clock = std::function<qint64()>;

    VolumeMeter();

    // Measures one block (interleaved samples) and stores the two levels. An unsupported
    // layout or an empty block gives levels 0.
    void computeWavePeaks(const void* data, unsigned bitsPerSample, unsigned channels, unsigned frames);
    // The two levels of the last block and the two shown peak holds; a level above its
    // shown peak becomes the new peak.
    void getVolumeMeter(float& left, float& right, float& leftPeakOut, float& rightPeakOut);

    // Linear peaks (0..1) of one block for one sample layout; the members are not touched.
    static void computeWavePeaks_8M(const void* data, unsigned frames, float& first, float& second);
    static void computeWavePeaks_8S(const void* data, unsigned frames, float& first, float& second);
    static void computeWavePeaks_16M(const void* data, unsigned frames, float& first, float& second);
    static void computeWavePeaks_16S(const void* data, unsigned frames, float& first, float& second);

    // Round to nearest, ties to even, for magnitudes below 2^22.
    static int roundToIntFast(float x);

    void setClock(Clock clock);

private:
    static float levelOf(float linearPeak);

    qint64 leftPeakTime = 0;
    qint64 rightPeakTime = 0;
    float leftLevel = 0.5f;
    float rightLevel = 0.5f;
    float leftPeak = 0.0f;
    float rightPeak = 0.0f;
    Clock clock;
};
