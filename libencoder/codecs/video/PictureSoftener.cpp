#include "libencoder/codecs/video/PictureSoftener.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// One 3x3 box pass over a plane, in place, edges repeated.
void boxPass(unsigned char* plane, int width, int height)
{
    if (width < 3 || height < 3)
        return;
    // horizontal sums of three for three rows at a time, then the vertical sum of those; a row
    // is read (for the row above it) before it is written
    std::vector<unsigned short> sums(size_t(width) * 3);
    auto rowSums = [&](int y, unsigned short* out) {
        const unsigned char* r = plane + size_t(y) * width;
        out[0] = (unsigned short)(r[0] * 2 + r[1]);
        for (int x = 1; x < width - 1; ++x)
            out[x] = (unsigned short)(r[x - 1] + r[x] + r[x + 1]);
        out[width - 1] = (unsigned short)(r[width - 2] + r[width - 1] * 2);
    };
    unsigned short* above = sums.data();
    unsigned short* here = sums.data() + width;
    unsigned short* below = sums.data() + 2 * size_t(width);
    rowSums(0, here);
    std::memcpy(above, here, sizeof(unsigned short) * size_t(width));
    for (int y = 0; y < height; ++y) {
        if (y + 1 < height)
            rowSums(y + 1, below);
        else
            std::memcpy(below, here, sizeof(unsigned short) * size_t(width));
        unsigned char* out = plane + size_t(y) * width;
        for (int x = 0; x < width; ++x)
            out[x] = (unsigned char)((above[x] + here[x] + below[x] + 4) / 9);
        std::swap(above, here);
        std::swap(here, below);
    }
}

} // namespace

void PictureSoftener::configure(double bitsPerSecond, double framesPerSecond, int coarsestQuantiser)
{
    m_budget = framesPerSecond > 0 ? bitsPerSecond / framesPerSecond : 0;
    m_window = std::max(5, int(std::lround(framesPerSecond > 0 ? framesPerSecond : 25)));
    m_coarsest = coarsestQuantiser;
    m_level = 0;
    m_sinceChange = 0;
    m_bits.assign(size_t(m_window), 0);
    m_next = 0;
    m_windowBits = 0;
    m_interAverage = 0;
    m_roomyRun = 0;
}

const unsigned char* PictureSoftener::apply(const unsigned char* yuv420p, int width, int height)
{
    if (m_level == 0)
        return yuv420p;
    const size_t luma = size_t(width) * size_t(height);
    m_picture.assign(yuv420p, yuv420p + luma + 2 * (size_t((width + 1) / 2) * size_t((height + 1) / 2)));
    for (int pass = 0; pass < m_level; ++pass)
        boxPass(m_picture.data(), width, height);
    return m_picture.data();
}

void PictureSoftener::change(int step)
{
    const int level = std::clamp(m_level + step, 0, kMaxLevel);
    if (level == m_level)
        return;
    m_level = level;
    m_sinceChange = 0;
    m_roomyRun = 0;
}

void PictureSoftener::sent(unsigned bytes, bool key, int quantiser)
{
    if (m_budget <= 0)
        return;
    const double bits = double(bytes) * 8.0;
    m_windowBits += bits - m_bits[m_next];
    m_bits[m_next] = bits;
    m_next = (m_next + 1) % m_bits.size();
    if (!key)
        m_interAverage = m_interAverage <= 0 ? bits : m_interAverage * 0.7 + bits * 0.3;
    ++m_sinceChange;

    const bool known = quantiser >= 0 && m_coarsest >= 0;
    const bool coarsest = known && quantiser >= m_coarsest - 2;
    const double windowRate = m_windowBits / (m_budget * double(m_bits.size()));
    const bool windowFull = m_sinceChange >= int(m_bits.size());
    // Up: within a few frames when the quantiser is at its coarsest and the inter frames alone
    // run well above their share; else after a whole window above the rate (with the
    // quantiser at its coarsest, or where the library does not say).
    if (m_level < kMaxLevel) {
        if ((coarsest && m_sinceChange >= 4 && m_interAverage > 1.25 * m_budget)
            || (windowFull && windowRate > 1.1 && (!known || coarsest))) {
            change(+1);
            return;
        }
    }
    // Down: room again for a whole window, two seconds after the last step. Where the library
    // says its quantiser, room is a quantiser well off its coarsest (the rate is its business
    // then); else a stream well below the rate.
    m_roomyRun = (known ? quantiser < m_coarsest - 8 : windowRate < 0.6) ? m_roomyRun + 1 : 0;
    if (m_level > 0 && m_sinceChange >= 2 * int(m_bits.size()) && m_roomyRun >= int(m_bits.size()))
        change(-1);
}
