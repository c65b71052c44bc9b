#include "libcommon/audio/SampleRoutines.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define TQ_HAVE_SSE_ROUTINES 1
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace SampleRoutines {

namespace {

// Clamp in the same operand order as the SSE max/min instructions, so both paths agree even
// for a value that is not a number (it becomes the lower bound).
inline float clampSample(float v)
{
    v = v > -32767.0f ? v : -32767.0f;
    return v < 32767.0f ? v : 32767.0f;
}

void gainScalar(float* s, unsigned int frames, float gain, float* peak)
{
    float pk = *peak;
    for (unsigned int i = 0; i < frames; ++i) {
        const float v = s[i] * gain;
        s[i] = v;
        if (v > pk)
            pk = v;
    }
    *peak = pk;
}

void rampScalar(float* s, unsigned int frames, float g0, float g1, float* peak)
{
    if (frames == 0)
        return;
    const float step = (g1 - g0) / static_cast<float>(frames);
    float g = g0;
    float pk = *peak;
    for (unsigned int i = 0; i < frames; ++i) {
        const float v = s[i] * g;
        s[i] = v;
        if (v > pk)
            pk = v;
        g += step;
    }
    *peak = pk;
}

void splitScalar(const unsigned char* in, unsigned int count, float* left, float* right)
{
    for (unsigned int i = 0; i < count; ++i) {
        short frame[2];
        std::memcpy(frame, in + 4 * i, sizeof frame);
        left[i] = static_cast<float>(frame[0] / 32767.0);
        right[i] = static_cast<float>(frame[1] / 32767.0);
    }
}

// The product is formed in single precision: together with the single-precision quotient of
// the way in, every 16-bit value comes back exactly at unity gain.
inline short toSample(float v)
{
    return static_cast<short>(static_cast<int>(clampSample(v * 32767.0f)));
}

void joinScalar(const float* left, const float* right, unsigned int count, unsigned char* out)
{
    for (unsigned int i = 0; i < count; ++i) {
        const short frame[2] = {toSample(left[i]), toSample(right[i])};
        std::memcpy(out + 4 * i, frame, sizeof frame);
    }
}

const Set kScalar = {gainScalar, rampScalar, splitScalar, joinScalar, false};

#ifdef TQ_HAVE_SSE_ROUTINES

inline bool aligned16(const float* p)
{
    return (reinterpret_cast<std::uintptr_t>(p) & 15u) == 0;
}

__attribute__((target("sse"))) inline float horizontalMax(__m128 v, float pk)
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    for (float x : lanes)
        if (x > pk)
            pk = x;
    return pk;
}

__attribute__((target("sse"))) void gainSse(float* s, unsigned int frames, float gain, float* peak)
{
    float pk = *peak;
    unsigned int i = 0;
    for (; i < frames && !aligned16(s + i); ++i) {
        const float v = s[i] * gain;
        s[i] = v;
        if (v > pk)
            pk = v;
    }
    const __m128 vg = _mm_set1_ps(gain);
    __m128 vp = _mm_set1_ps(pk);
    for (; i + 4 <= frames; i += 4) {
        const __m128 v = _mm_mul_ps(_mm_load_ps(s + i), vg);
        _mm_store_ps(s + i, v);
        vp = _mm_max_ps(v, vp);
    }
    pk = horizontalMax(vp, pk);
    for (; i < frames; ++i) {
        const float v = s[i] * gain;
        s[i] = v;
        if (v > pk)
            pk = v;
    }
    *peak = pk;
}

// The gain is held over each group of four aligned samples and advanced by four steps per group;
// the unaligned start and the remainder advance sample by sample.
__attribute__((target("sse"))) void rampSse(float* s, unsigned int frames, float g0, float g1, float* peak)
{
    if (frames == 0)
        return;
    const float step = (g1 - g0) / static_cast<float>(frames);
    const float step4 = (g1 - g0) * 4.0f / static_cast<float>(frames);
    float g = g0;
    float pk = *peak;
    unsigned int i = 0;
    for (; i < frames && !aligned16(s + i); ++i) {
        const float v = s[i] * g;
        s[i] = v;
        if (v > pk)
            pk = v;
        g += step;
    }
    __m128 vp = _mm_set1_ps(pk);
    for (; i + 4 <= frames; i += 4) {
        const __m128 v = _mm_mul_ps(_mm_load_ps(s + i), _mm_set1_ps(g));
        _mm_store_ps(s + i, v);
        vp = _mm_max_ps(v, vp);
        g += step4;
    }
    pk = horizontalMax(vp, pk);
    for (; i < frames; ++i) {
        const float v = s[i] * g;
        s[i] = v;
        if (v > pk)
            pk = v;
        g += step;
    }
    *peak = pk;
}

// Four frames at a time. The division is done in single precision, which gives the same float as
// the scalar path's double division followed by rounding (the quotient of a 16-bit integer by
// 32767 never lies close enough to a float rounding boundary for the two to differ).
__attribute__((target("sse2"))) void splitSse2(const unsigned char* in, unsigned int count, float* left, float* right)
{
    const __m128 scale = _mm_set1_ps(32767.0f);
    unsigned int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * i));
        const __m128i l = _mm_srai_epi32(_mm_slli_epi32(x, 16), 16);
        const __m128i r = _mm_srai_epi32(x, 16);
        _mm_storeu_ps(left + i, _mm_div_ps(_mm_cvtepi32_ps(l), scale));
        _mm_storeu_ps(right + i, _mm_div_ps(_mm_cvtepi32_ps(r), scale));
    }
    splitScalar(in + 4 * i, count - i, left + i, right + i);
}

__attribute__((target("sse2"))) inline __m128i toSamples(__m128 v)
{
    const __m128 p = _mm_mul_ps(v, _mm_set1_ps(32767.0f));
    return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(p, _mm_set1_ps(-32767.0f)), _mm_set1_ps(32767.0f)));
}

__attribute__((target("sse2"))) void joinSse2(const float* left, const float* right, unsigned int count, unsigned char* out)
{
    unsigned int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i l = toSamples(_mm_loadu_ps(left + i));
        const __m128i r = toSamples(_mm_loadu_ps(right + i));
        const __m128i packed = _mm_packs_epi32(_mm_unpacklo_epi32(l, r), _mm_unpackhi_epi32(l, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), packed);
    }
    joinScalar(left + i, right + i, count - i, out + 4 * i);
}

bool cpuHasSse2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
}

Set makeVectorSet()
{
    if (!processorHasSse())
        return kScalar;
    if (cpuHasSse2())
        return {gainSse, rampSse, splitSse2, joinSse2, true};
    return {gainSse, rampSse, splitScalar, joinScalar, true};
}

#endif

} // namespace

const Set& scalar()
{
    return kScalar;
}

bool processorHasSse()
{
#ifdef TQ_HAVE_SSE_ROUTINES
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse");
#else
    return false;
#endif
}

const Set& vector()
{
#ifdef TQ_HAVE_SSE_ROUTINES
    static const Set set = makeVectorSet();
    return set;
#else
    return kScalar;
#endif
}

} // namespace SampleRoutines
