#pragma once
// Sample loops of the audio monitor, in a scalar form and, on x86, an SSE form. The monitor picks
// one set at construction from the processor's features.

namespace SampleRoutines {

// Multiplies every sample by gain; *peak becomes the largest of its value and every result.
using GainRoutine = void (*)(float* samples, unsigned int frames, float gain, float* peak);
// Multiplies sample k by a gain running from g0 towards g1 in frames steps; peak as above.
using RampRoutine = void (*)(float* samples, unsigned int frames, float g0, float g1, float* peak);
// Interleaved signed 16-bit stereo to two float buffers (sample / 32767) and back (times 32767,
// clamped to +-32767, truncated toward zero).
// The byte pointers need no particular alignment.
using SplitRoutine = void (*)(const unsigned char* frames, unsigned int count, float* left, float* right);
using JoinRoutine = void (*)(const float* left, const float* right, unsigned int count, unsigned char* frames);

struct Set {
    GainRoutine gain;
    RampRoutine ramp;
    SplitRoutine split;
    JoinRoutine join;
    bool vector;
};

// The portable loops.
const Set& scalar();
// The SSE loops; the scalar set where the build or the processor has no SSE.
const Set& vector();
// True when this processor runs the SSE loops.
bool processorHasSse();

} // namespace SampleRoutines
