#include "libkinetengine/gpu/DirectScale.h"

#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

DirectScale::~DirectScale()
{
    sws_freeContext(m_scaler);
}

bool DirectScale::take(const CpuConvert::Yuv420& from, int width, int height, int outWidth, int outHeight,
                       std::vector<unsigned char>& nv12)
{
    const size_t luma = size_t(outWidth) * size_t(outHeight);
    nv12.resize(luma * 3 / 2);
    if (width == outWidth && height == outHeight) {
        CpuConvert::yuv420ToNv12(from, width, height, CpuConvert::Matrix::Bt709, nv12.data());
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
    m_scaled.resize(luma * 3 / 2);
    const std::uint8_t* src[4] = {from.y, from.u, sourceNv12 ? nullptr : from.v, nullptr};
    const int srcStride[4] = {from.yStride, from.chromaStride, sourceNv12 ? 0 : from.chromaStride, 0};
    std::uint8_t* dst[4] = {m_scaled.data(), m_scaled.data() + luma, nullptr, nullptr};
    const int dstStride[4] = {outWidth, outWidth, 0, 0};
    sws_scale(m_scaler, src, srcStride, 0, height, dst, dstStride);
    const CpuConvert::Yuv420 scaled{m_scaled.data(), outWidth, m_scaled.data() + luma, m_scaled.data() + luma + 1,
                                    outWidth, 2};
    CpuConvert::yuv420ToNv12(scaled, outWidth, outHeight, CpuConvert::Matrix::Bt709, nv12.data());
    return true;
}
