#pragma once
// Where a bilinear sampling's output sample falls on the source: each output sample taken at the
// centre of its pixel. Shared by the CPU scalers (the monitors' picture, the studio's copy of the
// live mix).

#include <algorithm>
#include <cmath>

namespace Bilinear {

// The output sample index's centre on the source's axis of length from, for an axis of length
// to (half a picture's side for chroma, which is not whole for an odd side), as a left (upper)
// sample first and the next one's weight of 256.
inline void place(int index, int from, double to, int& first, unsigned& weight)
{
    const double centre = (index + 0.5) * double(from) / to - 0.5;
    const double clamped = std::min(std::max(centre, 0.0), double(from - 1));
    first = int(std::floor(clamped));
    weight = unsigned(std::lround((clamped - first) * 256.0));
    if (weight == 256u) {
        ++first;
        weight = 0u;
    }
}

} // namespace Bilinear
