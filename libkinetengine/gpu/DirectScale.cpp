/*
 * Turns a decoded 4:2:0 picture into NV12 at the output size, converting directly when the sizes
 * match and otherwise through a held NV12 copy that libswscale resizes. The scaler and the held
 * buffer stay in the object between calls, so one instance must not be used by two threads at
 * once.
 */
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
                       PictureBytes& nv12)
{
    const size_t luma = size_t(outWidth) * size_t(outHeight);
    // Luma takes one byte per pixel and the shared chroma plane half as much: 1920 by 1080 needs
    // 2073600 + 1036800 = 3110400 bytes.
    nv12.resize(luma * 3 / 2);
    if (width == outWidth && height == outHeight) {
        CpuConvert::yuv420ToNv12(from, width, height, CpuConvert::Matrix::Bt709, nv12.data());
        return true;
    }
    // Held at its own size, as the mix holds the picture in its texture before it samples it.
    m_scaler = sws_getCachedContext(m_scaler, width, height, AV_PIX_FMT_NV12, outWidth, outHeight, AV_PIX_FMT_NV12,
                                    SWS_FAST_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!m_scaler) {
        nv12.clear();
        return false;
    }
    const size_t heldLuma = size_t(width) * size_t(height);
    m_held.resize(heldLuma * 3 / 2);
    CpuConvert::yuv420ToNv12(from, width, height, CpuConvert::Matrix::Bt709, m_held.data());
    const std::uint8_t* src[4] = {m_held.data(), m_held.data() + heldLuma, nullptr, nullptr};
    const int srcStride[4] = {width, width, 0, 0};
    std::uint8_t* dst[4] = {nv12.data(), nv12.data() + luma, nullptr, nullptr};
    const int dstStride[4] = {outWidth, outWidth, 0, 0};
    sws_scale(m_scaler, src, srcStride, 0, height, dst, dstStride);
    return true;
}
