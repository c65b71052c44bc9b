#pragma once
// The meter deflection curve shared by the audio monitor and the level meters: a level in
// decibels to a fraction of the full bar, piecewise linear in decibels with breakpoints at
// -70, -60, -50, -40, -30, -20 and 0 dB (0, 0.025, 0.075, 0.15, 0.3, 0.5 and 1.0).

namespace MeterScale {

// Fraction of the bar for a level in dB; 0 below -70 dB, exactly 1 within +-0.001 dB of 0 dB,
// and above 1 for levels over 0 dB (not capped).
float fractionFromDb(float dB);

// The inverse of fractionFromDb below 0 dB: a fraction of the bar to decibels.
float dbFromFraction(float fraction);

// 20 log10(v) for v > 0, -60 dB for silence and negative values.
float dbFromValue(float value);

} // namespace MeterScale
