/*
 * Measures how loud blocks of 8-bit or 16-bit PCM are and keeps a slowly falling peak for display.
 * computeWavePeaks finds the largest deviation from silence per channel and stores it as a level
 * from 0 to 1 on a decibel scale. getVolumeMeter combines the latest levels with the held peaks,
 * using the clock to work out how far those have fallen.
 */
#include "libkinetengine/audio/VolumeMeter.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

inline int distance8(uint8_t s) { return s >= 128 ? s - 128 : 128 - s; }
// Widening to int first lets -32768 become 32768, which int16_t cannot hold.
inline int distance16(int16_t s) { return s < 0 ? -int(s) : int(s); }

} // namespace

VolumeMeter::VolumeMeter()
    : clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

void VolumeMeter::setClock(Clock c)
{
    // An empty function restores the system clock, so clock can always be called.
    clock = c ? std::move(c) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); });
}

void VolumeMeter::computeWavePeaks_8M(const void* data, unsigned frames, float& first, float& second)
{
    const auto* s = static_cast<const uint8_t*>(data);
    int peak = 0;
    for (unsigned i = 0; s && i < frames; ++i)
        peak = std::max(peak, distance8(s[i]));
    first = second = float(peak) / 128.0f;
}

void VolumeMeter::computeWavePeaks_8S(const void* data, unsigned frames, float& first, float& second)
{
    const auto* s = static_cast<const uint8_t*>(data);
    int l = 0, r = 0;
    for (unsigned i = 0; s && i < frames; ++i) {
        l = std::max(l, distance8(s[2 * i]));
        r = std::max(r, distance8(s[2 * i + 1]));
    }
    first = float(l) / 128.0f;
    second = float(r) / 128.0f;
}

void VolumeMeter::computeWavePeaks_16M(const void* data, unsigned frames, float& first, float& second)
{
    const auto* s = static_cast<const int16_t*>(data);
    int peak = 0;
    for (unsigned i = 0; s && i < frames; ++i)
        peak = std::max(peak, distance16(s[i]));
    first = second = float(peak) / 32768.0f;
}

void VolumeMeter::computeWavePeaks_16S(const void* data, unsigned frames, float& first, float& second)
{
    const auto* s = static_cast<const int16_t*>(data);
    int l = 0, r = 0;
    for (unsigned i = 0; s && i < frames; ++i) {
        l = std::max(l, distance16(s[2 * i]));
        r = std::max(r, distance16(s[2 * i + 1]));
    }
    first = float(l) / 32768.0f;
    second = float(r) / 32768.0f;
}

float VolumeMeter::levelOf(float p)
{
    // Avoids the logarithm of 0. The cut-off is -80 dBFS, well below the -40 dBFS at which the
    // level reaches 0 anyway; a p of 0.1 is -20 dBFS and gives 0.5.
    if (p < 0.0001f)
        return 0.0f;
    // 1 + dBFS / 40: ln(p) * 20 / ln(10) / 40
    const float level = 1.0f + std::log(p) * 0.21714725f;
    return level < 0.0f ? 0.0f : level;
}

void VolumeMeter::computeWavePeaks(const void* data, unsigned bitsPerSample, unsigned channels, unsigned frames)
{
    if (frames == 0 || !data) {
        leftLevel = rightLevel = 0.0f;
        return;
    }
    float l = 0.0f, r = 0.0f;
    if (bitsPerSample == 8 && channels == 1)
        computeWavePeaks_8M(data, frames, l, r);
    else if (bitsPerSample == 8 && channels == 2)
        computeWavePeaks_8S(data, frames, l, r);
    else if (bitsPerSample == 16 && channels == 1)
        computeWavePeaks_16M(data, frames, l, r);
    else if (bitsPerSample == 16 && channels == 2)
        computeWavePeaks_16S(data, frames, l, r);
    else {
        // Unsupported layouts read as silence, so no level from an earlier block lingers.
        leftLevel = rightLevel = 0.0f;
        return;
    }
    leftLevel = levelOf(l);
    rightLevel = levelOf(r);
}

void VolumeMeter::getVolumeMeter(float& left, float& right, float& leftPeakOut, float& rightPeakOut)
{
    const qint64 now = clock();
    // A time of 0 means not started; the fall then counts from now instead of from the epoch.
    if (leftPeakTime == 0)
        leftPeakTime = now;
    if (rightPeakTime == 0)
        rightPeakTime = now;

    // The peak falls by 0.0001 per millisecond: 0.8 set two seconds ago shows as 0.6. The stored
    // peak and time stay unchanged meanwhile, so the speed does not depend on how often this is
    // called.
    float shownLeft = float(double(leftPeak) - 0.0001 * double(now - leftPeakTime));
    float shownRight = float(double(rightPeak) - 0.0001 * double(now - rightPeakTime));
    // A louder level replaces the peak and restarts its fall, so the shown peak is never below the
    // current level.
    if (leftLevel > shownLeft) {
        leftPeak = shownLeft = leftLevel;
        leftPeakTime = now;
    }
    if (rightLevel > shownRight) {
        rightPeak = shownRight = rightLevel;
        rightPeakTime = now;
    }
    left = leftLevel;
    right = rightLevel;
    leftPeakOut = shownLeft;
    rightPeakOut = shownRight;
}

int VolumeMeter::roundToIntFast(float x)
{
    // Adding 1.5 * 2^23 pushes the fraction out of the mantissa, rounding to nearest even;
    // the integer then sits in the low mantissa bits.
    const float magic = 12582912.0f;
    volatile float sum = x + magic; // keep the single-precision rounding step
    const float m = magic;
    const float s = sum;
    int32_t a, b;
    std::memcpy(&a, &s, sizeof a);
    std::memcpy(&b, &m, sizeof b);
    // Between 2^23 and 2^24 neighbouring floats are 1 apart and their bit patterns differ by 1, so
    // the difference is the rounded value: 2.5 gives 2 and 3.5 gives 4. This holds for x within
    // about 2^22 either side of 0.
    return a - b;
}
