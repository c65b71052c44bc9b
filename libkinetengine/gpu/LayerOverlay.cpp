/*
 * Turns an RGBA layer into a list of runs and flat arrays of precomputed terms, which the later
 * calls only walk. prepare fills them in scan order, and each run's start index ties its place in
 * the picture to its terms. composeOver, saveUnder and restoreUnder visit the runs in that same
 * order, so the saved bytes carry no positions. To get the covered picture back, call saveUnder
 * before composeOver and restoreUnder after it, with no prepare or clear in between.
 */
#include "libkinetengine/gpu/LayerOverlay.h"

#include "libkinetengine/gpu/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Transparent blocks a run takes in rather than end there: a gap this short costs less than
// a run of its own.
constexpr int kGapBlocks = 8;

// The matrix's coefficients with 16 fractional bits: full-range RGB code values to the
// video-range samples' distance above 16 (luma) and from 128 (chroma), and the luma of black
// (16) per unit of alpha.
struct Coefficients {
    int yr, yg, yb, black;
    int ur, ug, ub, vr, vg, vb;
    explicit Coefficients(CpuConvert::Matrix m)
    {
        // Any matrix other than Bt709 gets the second set of weights; green takes the remainder,
        // so the three add up to 1.
        const double kr = m == CpuConvert::Matrix::Bt709 ? 0.2126 : 0.299;
        const double kb = m == CpuConvert::Matrix::Bt709 ? 0.0722 : 0.114;
        const double kg = 1.0 - kr - kb;
        const double ys = 219.0 / 255.0, cs = 224.0 / 255.0;
        const double bu = 0.5 / (1.0 - kb), rv = 0.5 / (1.0 - kr);
        auto fixed = [](double v) { return int(std::lround(v * 65536.0)); };
        yr = fixed(kr * ys);
        yg = fixed(kg * ys);
        yb = fixed(kb * ys);
        black = fixed(16.0 / 255.0);
        ur = fixed(-kr * bu * cs);
        ug = fixed(-kg * bu * cs);
        ub = fixed((1.0 - kb) * bu * cs);
        vr = fixed((1.0 - kr) * rv * cs);
        vg = fixed(-kg * rv * cs);
        vb = fixed(-kb * rv * cs);
    }
};

// The weight, 0 to 256, of what shows through `transparency` (255 - alpha, summed over `of`
// pixels).
inline std::uint16_t keepOf(int transparency, int of)
{
    // Adding half the divisor rounds to nearest. The ends are exact: transparency 0 gives 0 and
    // 255 of one pixel gives 256, while 128 gives 32895 / 255 = 129.
    return std::uint16_t((transparency * 256 + of * 255 / 2) / (of * 255));
}

TQ_VECTOR_CLONES void lumaRun(std::uint8_t* y, const std::uint16_t* own, const std::uint16_t* keep, int count)
{
    for (int i = 0; i < count; ++i) {
        // own and keep * y both carry 8 fractional bits, and 128 rounds the sum. Opaque white has
        // own 60160 and keep 0, giving 235; a pixel with own 0 and keep 256 leaves y as it was,
        // which is why gaps can sit inside a run.
        const int v = (int(own[i]) + int(keep[i]) * int(y[i]) + 128) >> 8;
        y[i] = std::uint8_t(v > 255 ? 255 : v);
    }
}

TQ_VECTOR_CLONES void chromaRun(std::uint8_t* c, const std::int16_t* cb, const std::int16_t* cr,
                                const std::uint16_t* keep, int blocks)
{
    for (int i = 0; i < blocks; ++i) {
        // The weight applies to the distance from 128, so neutral chroma under the layer adds
        // nothing. The sum may be negative, and the shift has to keep its sign.
        const int u = 128 + ((int(cb[i]) + int(keep[i]) * (int(c[2 * i]) - 128) + 128) >> 8);
        const int v = 128 + ((int(cr[i]) + int(keep[i]) * (int(c[2 * i + 1]) - 128) + 128) >> 8);
        c[2 * i] = std::uint8_t(std::min(std::max(u, 0), 255));
        c[2 * i + 1] = std::uint8_t(std::min(std::max(v, 0), 255));
    }
}

} // namespace

void LayerOverlay::clear()
{
    m_width = m_height = 0;
    m_bounds = Bounds();
    m_runs.clear();
    m_luma.clear();
    m_lumaKeep.clear();
    m_cb.clear();
    m_cr.clear();
    m_chromaKeep.clear();
}

bool LayerOverlay::prepare(const std::uint8_t* rgba, int width, int height, int stride, CpuConvert::Matrix matrix)
{
    // Clearing comes before the checks, so a refused picture also drops the one prepared earlier.
    clear();
    if (!rgba || width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0 || stride < width * 4)
        return false;
    m_width = width;
    m_height = height;
    const Coefficients k(matrix);
    const int blocks = width / 2;
    std::vector<char> covered(size_t(blocks) + 1);
    for (int pair = 0; pair < height / 2; ++pair) {
        const std::uint8_t* upper = rgba + size_t(2 * pair) * size_t(stride);
        const std::uint8_t* lower = upper + stride;
        for (int b = 0; b < blocks; ++b)
            covered[size_t(b)] = (upper[8 * b + 3] | upper[8 * b + 7] | lower[8 * b + 3] | lower[8 * b + 7]) != 0;
        covered[size_t(blocks)] = 0;
        int b = 0;
        while (b < blocks) {
            if (!covered[size_t(b)]) {
                ++b;
                continue;
            }
            // A run from b to its last covered block, taking in gaps shorter than kGapBlocks.
            int end = b + 1;
            // The gap is measured from the last covered block, and end moves only on covered ones,
            // so a run never ends in a gap. With blocks 3, 4 and 12 covered, 12 - 5 = 7 joins them
            // into one run of 10 blocks; with 13 in place of 12 the gap is 8 and a new run starts.
            for (int next = end; next < blocks && next - end < kGapBlocks; ++next)
                if (covered[size_t(next)])
                    end = next + 1;
            // The start index is taken before the run's own pixels are appended.
            m_runs.push_back({pair, 2 * b, end - b, m_luma.size()});
            for (const std::uint8_t* row : {upper, lower}) {
                for (int x = 2 * b; x < 2 * end; ++x) {
                    const std::uint8_t* p = row + 4 * x;
                    // Colour is already premultiplied, so only black's 16 is scaled by alpha here.
                    // Opaque white under Bt709 comes to 15400980, stored as 60160, which still
                    // fits 16 unsigned bits.
                    const int own = k.yr * p[0] + k.yg * p[1] + k.yb * p[2] + k.black * p[3];
                    m_luma.push_back(std::uint16_t((own + 128) >> 8));
                    m_lumaKeep.push_back(keepOf(255 - p[3], 1));
                }
            }
            for (int c = b; c < end; ++c) {
                const std::uint8_t* p[4] = {upper + 8 * c, upper + 8 * c + 4, lower + 8 * c, lower + 8 * c + 4};
                int r = 0, g = 0, bl = 0, transparency = 0;
                for (const std::uint8_t* q : p) {
                    r += q[0];
                    g += q[1];
                    bl += q[2];
                    transparency += 255 - q[3];
                }
                // The block's mean, 8 fractional bits: the sums carry 2 more, the coefficients 16.
                auto mean = [](int sum) { return std::int16_t(sum >= 0 ? (sum + 512) >> 10 : -((-sum + 512) >> 10)); };
                m_cb.push_back(mean(k.ur * r + k.ug * g + k.ub * bl));
                m_cr.push_back(mean(k.vr * r + k.vg * g + k.vb * bl));
                m_chromaKeep.push_back(keepOf(transparency, 4));
            }
            b = end;
        }
    }
    if (!m_runs.empty()) {
        int left = m_width, right = 0;
        for (const Run& run : m_runs) {
            left = std::min(left, run.x);
            right = std::max(right, run.x + 2 * run.blocks);
        }
        // Runs are appended pair by pair, so the first and last give the top and bottom, while
        // left and right need the scan above.
        const int top = 2 * m_runs.front().pair, bottom = 2 * m_runs.back().pair + 2;
        m_bounds = {left, top, right - left, bottom - top};
    }
    // A fully transparent picture also succeeds, with no runs and empty bounds.
    return true;
}

void LayerOverlay::composeOver(std::uint8_t* nv12) const
{
    // nv12 must have the prepared size with no row padding, as the chroma plane is found from
    // width * height alone.
    std::uint8_t* chroma = nv12 + size_t(m_width) * size_t(m_height);
    for (const Run& run : m_runs) {
        const int count = 2 * run.blocks;
        std::uint8_t* upper = nv12 + size_t(2 * run.pair) * size_t(m_width) + size_t(run.x);
        lumaRun(upper, m_luma.data() + run.at, m_lumaKeep.data() + run.at, count);
        lumaRun(upper + m_width, m_luma.data() + run.at + size_t(count), m_lumaKeep.data() + run.at + size_t(count),
                count);
        // Each block appended four luma terms and one chroma term, so a quarter of the pixel index
        // is the block index.
        const size_t block = run.at / 4;
        // A chroma row holds two bytes per block, so the pixel offset run.x is also the byte
        // offset: x 6 is block 3, at byte 6.
        chromaRun(chroma + size_t(run.pair) * size_t(m_width) + size_t(run.x), m_cb.data() + block, m_cr.data() + block,
                  m_chromaKeep.data() + block, run.blocks);
    }
}

void LayerOverlay::saveUnder(const std::uint8_t* nv12, std::vector<std::uint8_t>& under) const
{
    // A block takes four luma and two chroma bytes, hence 3 / 2 per covered pixel.
    under.resize(coveredPixels() * 3 / 2);
    const std::uint8_t* chroma = nv12 + size_t(m_width) * size_t(m_height);
    std::uint8_t* out = under.data();
    for (const Run& run : m_runs) {
        const size_t count = size_t(2 * run.blocks);
        const std::uint8_t* upper = nv12 + size_t(2 * run.pair) * size_t(m_width) + size_t(run.x);
        // Each run is packed as upper row, lower row, chroma, count bytes apiece; restoreUnder
        // reads the same layout.
        std::memcpy(out, upper, count);
        std::memcpy(out + count, upper + m_width, count);
        std::memcpy(out + 2 * count, chroma + size_t(run.pair) * size_t(m_width) + size_t(run.x), count);
        out += 3 * count;
    }
}

void LayerOverlay::restoreUnder(std::uint8_t* nv12, const std::vector<std::uint8_t>& under) const
{
    // Only the size is compared, so under must come from saveUnder on this same prepared picture.
    if (under.size() != coveredPixels() * 3 / 2)
        return;
    std::uint8_t* chroma = nv12 + size_t(m_width) * size_t(m_height);
    const std::uint8_t* in = under.data();
    for (const Run& run : m_runs) {
        const size_t count = size_t(2 * run.blocks);
        std::uint8_t* upper = nv12 + size_t(2 * run.pair) * size_t(m_width) + size_t(run.x);
        std::memcpy(upper, in, count);
        std::memcpy(upper + m_width, in + count, count);
        std::memcpy(chroma + size_t(run.pair) * size_t(m_width) + size_t(run.x), in + 2 * count, count);
        in += 3 * count;
    }
}
