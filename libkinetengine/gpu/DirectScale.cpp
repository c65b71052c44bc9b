#include "libkinetengine/gpu/DirectScale.h"

#include <algorithm>
#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {
// Samples into the video range, 16 to top (luma 235, chroma 240): a loop the compiler makes
// vector minimum and maximum instructions of.
void holdRange(std::uint8_t* p, size_t count, std::uint8_t top)
{
    for (size_t i = 0; i < count; ++i) {
        const std::uint8_t v = p[i] < 16 ? std::uint8_t(16) : p[i];
        p[i] = v > top ? top : v;
    }
}
} // namespace

DirectScale::~DirectScale()
{
    sws_freeContext(m_scaler);
}

bool DirectScale::take(const CpuConvert::Yuv420& from, int width, int height, int outWidth, int outHeight,
                       std::vector<unsigned char>& nv12)
{
    const size_t luma = size_t(outWidth) * size_t(outHeight);
    if (width == outWidth && height == outHeight) {
        nv12.resize(luma * 3 / 2);
        CpuConvert::yuv420ToNv12(from, width, height, nv12.data());
        return true;
    }
    // Interleaved chroma (NV12) or two planes; a planar picture with its planes swapped (YV12)
    // arrives with u and v already in their places.
    const bool sourceNv12 = from.chromaStep == 2;
    const AVPixelFormat in = sourceNv12 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P;
    m_scaler = sws_getCachedContext(m_scaler, width, height, in, outWidth, outHeight, AV_PIX_FMT_NV12, SWS_FAST_BILINEAR | SWS_ACCURATE_RND,
                                    nullptr, nullptr, nullptr);
    if (!m_scaler) {
        nv12.clear();
        return false;
    }
    nv12.resize(luma * 3 / 2);
    const std::uint8_t* src[4] = {from.y, from.u, sourceNv12 ? nullptr : from.v, nullptr};
    const int srcStride[4] = {from.yStride, from.chromaStride, sourceNv12 ? 0 : from.chromaStride, 0};
    std::uint8_t* dst[4] = {nv12.data(), nv12.data() + luma, nullptr, nullptr};
    const int dstStride[4] = {outWidth, outWidth, 0, 0};
    sws_scale(m_scaler, src, srcStride, 0, height, dst, dstStride);
    holdRange(nv12.data(), luma, 235);
    holdRange(nv12.data() + luma, luma / 2, 240);
    return true;
}
