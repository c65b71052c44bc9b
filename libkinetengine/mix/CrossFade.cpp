/*
 * Works out linear fade levels from 0 to 128 and adds 16-bit samples at such a level, where 128
 * leaves a sample unchanged.
 */
#include "libkinetengine/mix/CrossFade.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

CrossFadeVolumes crossFadeVolumes(int endFrame, int current)
{
    CrossFadeVolumes v;
    if (endFrame <= 0) {
        v.incoming = 128;
        v.outgoing = 0;
        return v;
    }
    const double k = 128.0 / endFrame;
    // Both levels are truncated, so their sum can be 127: frame 10 of 25 gives 76 and 51.
    v.outgoing = int((endFrame - current) * k);
    v.incoming = int(current * k);
    v.outgoing = std::clamp(v.outgoing, 0, 128);
    v.incoming = std::clamp(v.incoming, 0, 128);
    return v;
}

void mixAudioS16(unsigned char* destination, const unsigned char* source, int size, int volume)
{
    if (!destination || !source || size <= 0 || volume <= 0)
        return;
    volume = std::min(volume, 128);
    const int samples = size / 2;
    for (int i = 0; i < samples; ++i) {
        int16_t d;
        int16_t s;
        std::memcpy(&d, destination + 2 * i, 2);
        std::memcpy(&s, source + 2 * i, 2);
        // Summed as int, then clipped: 30000 plus 10000 at volume 64 makes 35000, stored as 32767.
        const int mixed = std::clamp(int(d) + (int(s) * volume) / 128, -32768, 32767);
        const int16_t out = int16_t(mixed);
        std::memcpy(destination + 2 * i, &out, 2);
    }
}
