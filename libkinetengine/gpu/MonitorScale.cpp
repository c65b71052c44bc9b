#include "libkinetengine/gpu/MonitorScale.h"

#include <algorithm>
#include <cmath>

namespace {
// The output sample's centre on the source's axis of length from, for an axis of length to,
// as a left (upper) sample and the next one's weight of 256.
void place(int index, int from, int to, int& first, unsigned& weight)
{
    const double centre = (index + 0.5) * double(from) / double(to) - 0.5;
    const double clamped = std::min(std::max(centre, 0.0), double(from - 1));
    first = int(std::floor(clamped));
    weight = unsigned(std::lround((clamped - first) * 256.0));
    if (weight == 256u) {
        ++first;
        weight = 0u;
    }
}
} // namespace

QSize MonitorScale::sizeFor(const QSize& full, const QSize& bound)
{
    if (full.isEmpty() || bound.isEmpty())
        return QSize();
    const double scale = std::max(double(bound.width()) / full.width(), double(bound.height()) / full.height());
    const int width = (int(std::ceil(full.width() * scale)) + 1) & ~1;
    const int height = (int(std::ceil(full.height() * scale)) + 1) & ~1;
    // Below three quarters of the picture's sides the saving outweighs a conversion of its own.
    if (width * 4 > full.width() * 3 || height * 4 > full.height() * 3 || width < 2 || height < 2)
        return QSize();
    return QSize(width, height);
}

void MonitorScale::take(const CpuConvert::Yuv420& from, int width, int height, int outWidth, int outHeight,
                        CpuConvert::Matrix matrix, std::uint8_t* rgba)
{
    const int chromaWidth = outWidth / 2, chromaHeight = outHeight / 2;
    const size_t lumaBytes = size_t(outWidth) * size_t(outHeight);
    const size_t chromaBytes = size_t(chromaWidth) * size_t(chromaHeight);
    m_planes.resize(lumaBytes + 2 * chromaBytes);
    std::uint8_t* y = m_planes.data();
    std::uint8_t* u = y + lumaBytes;
    std::uint8_t* v = u + chromaBytes;

    auto plane = [this](const std::uint8_t* source, int stride, int step, int sourceWidth, int sourceHeight,
                        std::uint8_t* out, int w, int h) {
        m_columns.resize(size_t(w));
        m_weights.resize(size_t(w));
        for (int x = 0; x < w; ++x) {
            unsigned weight = 0;
            place(x, sourceWidth, w, m_columns[size_t(x)], weight);
            m_weights[size_t(x)] = std::uint16_t(weight);
        }
        for (int row = 0; row < h; ++row) {
            int top = 0;
            unsigned down = 0;
            place(row, sourceHeight, h, top, down);
            const int bottom = std::min(top + 1, sourceHeight - 1);
            const std::uint8_t* upper = source + size_t(top) * size_t(stride);
            const std::uint8_t* lower = source + size_t(bottom) * size_t(stride);
            std::uint8_t* line = out + size_t(row) * size_t(w);
            for (int x = 0; x < w; ++x) {
                const int left = m_columns[size_t(x)];
                const int right = std::min(left + 1, sourceWidth - 1);
                const unsigned across = m_weights[size_t(x)];
                const unsigned a = upper[left * step], b = upper[right * step];
                const unsigned c = lower[left * step], d = lower[right * step];
                const unsigned high = a * (256u - across) + b * across;
                const unsigned low = c * (256u - across) + d * across;
                line[x] = std::uint8_t((high * (256u - down) + low * down + 32768u) >> 16);
            }
        }
    };
    plane(from.y, from.yStride, 1, width, height, y, outWidth, outHeight);
    plane(from.u, from.chromaStride, from.chromaStep, width / 2, height / 2, u, chromaWidth, chromaHeight);
    plane(from.v, from.chromaStride, from.chromaStep, width / 2, height / 2, v, chromaWidth, chromaHeight);

    const CpuConvert::Yuv420 sampled{y, outWidth, u, v, chromaWidth, 1};
    CpuConvert::yuv420ToRgba(sampled, outWidth, outHeight, matrix, rgba, outWidth * 4);
}
