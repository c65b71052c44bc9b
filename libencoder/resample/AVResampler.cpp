#include "libencoder/resample/AVResampler.h"

#include <QDebug>
#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

int scalingFlags(int index)
{
    switch (index) {
    case 0: return SWS_POINT;
    case 1: return SWS_FAST_BILINEAR;
    case 2: return SWS_BILINEAR;
    case 3: return SWS_BICUBIC;
    case 4: return SWS_LANCZOS;
    default: return SWS_FAST_BILINEAR;
    }
}

} // namespace

AVResampler::AVResampler(int width, int height, int colourSpace)
    : m_width(width), m_height(height), m_colourSpace(colourSpace)
{
}

AVResampler::~AVResampler()
{
    sws_freeContext(m_scaler);
    swr_free(&m_audioConverter);
    av_free(m_videoBuffer);
    delete[] m_audioBuffer;
}

int AVResampler::formatFromColorSpace(int code)
{
    static const AVPixelFormat table[23] = {
        AV_PIX_FMT_NONE,        // 0 NONE
        AV_PIX_FMT_YUV420P,     // 1 YUV420P
        AV_PIX_FMT_YUVJ420P,    // 2 YUVJ420P
        AV_PIX_FMT_YUV422P,     // 3 YUV422P
        AV_PIX_FMT_YUV422P10LE, // 4 YUV422P10
        AV_PIX_FMT_NONE,        // 5 YUVA444P
        AV_PIX_FMT_YUV420P,     // 6 YV12
        AV_PIX_FMT_NV12,        // 7 NV12
        AV_PIX_FMT_NONE,        // 8 NV21
        AV_PIX_FMT_NONE,        // 9 NV16
        AV_PIX_FMT_NONE,        // 10 NV61
        AV_PIX_FMT_UYVY422,     // 11 UYVY
        AV_PIX_FMT_YUYV422,     // 12 YUYV
        AV_PIX_FMT_NONE,        // 13 UYVA
        AV_PIX_FMT_NONE,        // 14 V210
        AV_PIX_FMT_BGR24,       // 15 BGR24
        AV_PIX_FMT_RGBA,        // 16 BGR32
        AV_PIX_FMT_BGR24,       // 17 RGB24
        AV_PIX_FMT_BGRA,        // 18 RGB32
        AV_PIX_FMT_ARGB,        // 19 ARGB
        AV_PIX_FMT_BGRA,        // 20 BGRA
        AV_PIX_FMT_BGRA,        // 21 BGRX
        AV_PIX_FMT_RGBA,        // 22 RGBA
    };
    if (code < 0 || code > 22)
        return AV_PIX_FMT_NONE;
    return table[code];
}

int AVResampler::colorSpaceFromFormat(AVPixelFormat format)
{
    if (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P)
        return 1;
    if (format == AV_PIX_FMT_NV12)
        return 7;
    return 0;
}

double AVResampler::bytesPerPixel(int code)
{
    switch (code) {
    case 1: case 2: case 6: case 7: return 1.5;
    case 3: case 11: case 12: return 2.0;
    case 15: case 17: return 3.0;
    case 4: case 16: case 18: case 19: case 20: case 21: case 22: return 4.0;
    default: return 1.0;
    }
}

int AVResampler::dataSize(int pixels, int code)
{
    return static_cast<int>(pixels * bytesPerPixel(code));
}

QList<int> AVResampler::bytesPerLines(int width, int code)
{
    switch (code) {
    case 1: case 2: case 3: case 6: return {width, width / 2, width / 2};
    case 4: return {4 * width};
    case 7: return {width, width};
    case 11: case 12: return {2 * width};
    case 15: case 17: return {3 * width};
    case 16: case 18: case 19: case 20: case 21: case 22: return {4 * width};
    default: return {};
    }
}

bool AVResampler::ensureScaler(int width, int height, int colourSpace, int outWidth, int outHeight,
                               int outColourSpace, int scaling, bool& recreated)
{
    recreated = false;
    const bool same = m_scaler && width == m_width && height == m_height && colourSpace == m_colourSpace
                      && outWidth == m_scalerOutWidth && outHeight == m_scalerOutHeight
                      && outColourSpace == m_scalerOutCode && scaling == m_scalerMethod;
    if (same)
        return true;
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    const int inFmt = formatFromColorSpace(colourSpace);
    const int outFmt = formatFromColorSpace(outColourSpace);
    if (inFmt < 0 || outFmt < 0 || width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0)
        return false;
    m_scaler = sws_getContext(width, height, AVPixelFormat(inFmt), outWidth, outHeight, AVPixelFormat(outFmt),
                              scalingFlags(scaling), nullptr, nullptr, nullptr);
    if (!m_scaler)
        return false;
    // The scaler is also re-made when the output changes: a stale one would write a picture of
    // the old size into the caller's buffer.
    m_width = width;
    m_height = height;
    m_colourSpace = colourSpace;
    m_scalerOutWidth = outWidth;
    m_scalerOutHeight = outHeight;
    m_scalerOutCode = outColourSpace;
    m_scalerMethod = scaling;
    recreated = true;
    return true;
}

bool AVResampler::resampleVideo(unsigned char* data, int width, int height, int colourSpace, unsigned char* out,
                                int outWidth, int outHeight, int outColourSpace, int scaling, bool flip)
{
    if (!data)
        return false;
    bool recreated = false;
    if (!ensureScaler(width, height, colourSpace, outWidth, outHeight, outColourSpace, scaling, recreated))
        return false;
    if (recreated) {
        const int evenWidth = (outWidth + 1) & ~1;
        m_videoSize = static_cast<int>(evenWidth * bytesPerPixel(outColourSpace)) * outHeight;
        if (!out) {
            av_free(m_videoBuffer);
            m_videoBuffer = static_cast<unsigned char*>(av_mallocz(size_t(m_videoSize) + 64));
            if (!m_videoBuffer)
                return false;
        }
    }
    if (!out) {
        if (!m_videoBuffer) { // first call into the own buffer after converting into the caller's
            m_videoBuffer = static_cast<unsigned char*>(av_mallocz(size_t(m_videoSize) + 64));
            if (!m_videoBuffer)
                return false;
        }
        out = m_videoBuffer;
    }
    uint8_t* src[4];
    int srcPitch[4];
    uint8_t* dst[4];
    int dstPitch[4];
    if (av_image_fill_arrays(src, srcPitch, data, AVPixelFormat(formatFromColorSpace(colourSpace)), width, height, 1) < 0)
        return false;
    if (av_image_fill_arrays(dst, dstPitch, out, AVPixelFormat(formatFromColorSpace(outColourSpace)), outWidth,
                             outHeight, 1) < 0)
        return false;
    if (flip) {
        src[0] += srcPitch[0] * (height - 1);
        srcPitch[0] = -srcPitch[0];
    }
    sws_scale(m_scaler, src, srcPitch, 0, height, dst, dstPitch);
    m_finished = true;
    return true;
}

bool AVResampler::resampleVideo_old(unsigned char* data, int width, int height, int colourSpace, unsigned char* out,
                                    int outWidth, int outHeight, int outColourSpace, int scaling, bool flip)
{
    if (!data)
        return false;
    bool recreated = false;
    if (!ensureScaler(width, height, colourSpace, outWidth, outHeight, outColourSpace, scaling, recreated))
        return false;
    if (recreated) {
        m_videoSize = dataSize(outWidth * outHeight, outColourSpace);
        if (!out) {
            av_free(m_videoBuffer);
            m_videoBuffer = static_cast<unsigned char*>(av_mallocz(size_t(m_videoSize) + 64));
        }
    }
    if (!out)
        out = m_videoBuffer;
    if (!out)
        return false;

    auto layout = [](unsigned char* base, int w, int h, int code, uint8_t* planes[4], int pitches[4]) {
        for (int i = 0; i < 4; ++i) {
            planes[i] = nullptr;
            pitches[i] = 0;
        }
        planes[0] = base;
        switch (code) {
        case 1: case 2: case 6:
            planes[1] = base + w * h;
            planes[2] = planes[1] + w * h / 4;
            pitches[0] = w; pitches[1] = w / 2; pitches[2] = w / 2;
            break;
        case 3:
            planes[1] = base + w * h;
            planes[2] = planes[1] + w * h / 2;
            pitches[0] = w; pitches[1] = w / 2; pitches[2] = w / 2;
            break;
        case 4:
            planes[1] = base + 2 * w * h;
            planes[2] = base + 3 * w * h;
            pitches[0] = 2 * w; pitches[1] = w; pitches[2] = w;
            break;
        case 7:
            planes[1] = base + w * h;
            pitches[0] = w; pitches[1] = w;
            break;
        case 11: case 12: pitches[0] = 2 * w; break;
        case 15: case 17: pitches[0] = 3 * w; break;
        default: pitches[0] = 4 * w; break;
        }
    };
    uint8_t* src[4];
    int srcPitch[4];
    uint8_t* dst[4];
    int dstPitch[4];
    layout(data, width, height, colourSpace, src, srcPitch);
    layout(out, outWidth, outHeight, outColourSpace, dst, dstPitch);
    if (flip && colourSpace >= 15 && colourSpace <= 22) {
        src[0] += srcPitch[0] * (height - 1);
        srcPitch[0] = -srcPitch[0];
    }
    sws_scale(m_scaler, src, srcPitch, 0, height, dst, dstPitch);
    m_finished = true;
    return true;
}

bool AVResampler::appendAudio(const unsigned char* data, size_t size)
{
    if (!m_fifo)
        return false;
    try {
        // compact the consumed front before growing
        if (m_fifoRead > 0 && m_fifoRead >= m_fifo->size() / 2) {
            m_fifo->erase(m_fifo->begin(), m_fifo->begin() + long(m_fifoRead));
            m_fifoRead = 0;
        }
        m_fifo->insert(m_fifo->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool AVResampler::resampleAudio(unsigned char* data, unsigned size, int outChannels, int inChannels, int outRate,
                                int inRate, AVSampleFormat outFormat, AVSampleFormat inFormat)
{
    if (!m_audioBuffer || 2ull * size > m_audioCapacity) {
        const unsigned capacity = std::max(192000u, 2 * size);
        unsigned char* buffer = new (std::nothrow) unsigned char[capacity];
        if (!buffer)
            return false;
        delete[] m_audioBuffer;
        m_audioBuffer = buffer;
        m_audioCapacity = capacity;
        // Samples already stored stay queued: dropping them would cut the sound.
        if (!m_fifo) {
            m_fifo = std::make_unique<std::vector<unsigned char>>();
            m_fifo->reserve(1024);
            m_fifoRead = 0;
        }
    }
    if (!data || size == 0)
        return true;
    if (outChannels == inChannels && outRate == inRate)
        return appendAudio(data, size);
    return convertAudio(data, size, outChannels, inChannels, outRate, inRate, outFormat, inFormat);
}

bool AVResampler::convertAudio(unsigned char* data, unsigned size, int outChannels, int inChannels, int outRate,
                               int inRate, AVSampleFormat outFormat, AVSampleFormat inFormat)
{
    if (inChannels <= 0 || outChannels <= 0 || inRate <= 0 || outRate <= 0)
        return true; // nothing can be made of it; no frames
    const bool inputChanged = inRate != m_audioInRate || inChannels != m_audioInChannels || inFormat != m_audioInFormat;
    if (!m_audioConverter) {
        m_audioOutRate = outRate;
        m_audioOutChannels = outChannels;
        m_audioOutFormat = outFormat;
    }
    if (!m_audioConverter || inputChanged) {
        swr_free(&m_audioConverter);
        AVChannelLayout inLayout, outLayout;
        av_channel_layout_default(&inLayout, inChannels);
        av_channel_layout_default(&outLayout, m_audioOutChannels);
        int rc = swr_alloc_set_opts2(&m_audioConverter, &outLayout, AVSampleFormat(m_audioOutFormat), m_audioOutRate,
                                     &inLayout, inFormat, inRate, 0, nullptr);
        if (rc < 0 || swr_init(m_audioConverter) < 0) {
            qWarning() << "AudioResampler::initialize Failed to create resampler";
            swr_free(&m_audioConverter);
            m_audioInRate = 0;
            return true;
        }
        m_audioInRate = inRate;
        m_audioInChannels = inChannels;
        m_audioInFormat = inFormat;
    }
    const int inBytesPerFrame = av_get_bytes_per_sample(inFormat) * inChannels;
    const int outBytesPerFrame = av_get_bytes_per_sample(AVSampleFormat(m_audioOutFormat)) * m_audioOutChannels;
    if (inBytesPerFrame <= 0 || outBytesPerFrame <= 0)
        return true;
    const int inFrames = int(size / unsigned(inBytesPerFrame));
    const int maxOut = swr_get_out_samples(m_audioConverter, inFrames);
    std::vector<unsigned char> converted(size_t(std::max(maxOut, 0)) * size_t(outBytesPerFrame) + 64);
    uint8_t* outPlanes[1] = {converted.data()};
    const uint8_t* inPlanes[1] = {data};
    const int got = swr_convert(m_audioConverter, outPlanes, maxOut, inPlanes, inFrames);
    if (got <= 0)
        return true;
    return appendAudio(converted.data(), size_t(got) * size_t(outBytesPerFrame));
}

bool AVResampler::requestAudioData(unsigned bytes)
{
    if (!m_fifo || !m_audioBuffer || bytes > m_audioCapacity)
        return false;
    if (audioBufferSize() < bytes)
        return false;
    std::memcpy(m_audioBuffer, m_fifo->data() + m_fifoRead, bytes);
    m_fifoRead += bytes;
    if (m_fifoRead == m_fifo->size()) {
        m_fifo->clear();
        m_fifoRead = 0;
    }
    return true;
}

unsigned AVResampler::audioBufferSize() const
{
    return m_fifo ? unsigned(m_fifo->size() - m_fifoRead) : 0;
}

void AVResampler::clearAudio()
{
    if (m_fifo)
        m_fifo->clear();
    m_fifoRead = 0;
}
