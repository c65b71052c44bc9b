/*
 * Maps decibels to a bar fraction and back through straight segments that meet at their ends. Both
 * directions repeat the same breakpoints, so they must be changed together.
 */
#include "libcommon/audio/MeterScale.h"

#include <cmath>

namespace MeterScale {

float fractionFromDb(float dB)
{
    if (dB < -70.0f)
        return 0.0f;
    if (dB < -60.0f)
        return (dB + 70.0f) * 0.0025f;
    if (dB < -50.0f)
        return (dB + 60.0f) * 0.005f + 0.025f;
    if (dB < -40.0f)
        return (dB + 50.0f) * 0.0075f + 0.075f;
    if (dB < -30.0f)
        return (dB + 40.0f) * 0.015f + 0.15f;
    if (dB < -20.0f)
        return (dB + 30.0f) * 0.02f + 0.3f;
    // Pins full scale to exactly 1 despite rounding. Above it the last segment continues, so 6 dB
    // gives 1.15.
    if (dB >= -0.001f && dB <= 0.001f)
        return 1.0f;
    return (dB + 20.0f) * 0.025f + 0.5f;
}

float dbFromFraction(float s)
{
    if (s < 0.025f)
        return s / 0.0025f - 70.0f;
    if (s < 0.075f)
        return (s - 0.025f) / 0.005f - 60.0f;
    if (s < 0.15f)
        return (s - 0.075f) / 0.0075f - 50.0f;
    if (s < 0.3f)
        return (s - 0.15f) / 0.015f - 40.0f;
    if (s < 0.5f)
        return (s - 0.3f) / 0.02f - 30.0f;
    return (s - 0.5f) / 0.025f - 20.0f;
}

float dbFromValue(float value)
{
    // Zero and negative values have no logarithm and get a fixed floor.
    return value > 0.0f ? 20.0f * std::log10(value) : -60.0f;
}

} // namespace MeterScale
