/*
 * Converts pictures between sizes and colour formats with libswscale, and sound between sample
 * formats, rates and channel counts. resampleVideo() and resampleVideo_old() share one scaler that
 * ensureScaler() replaces when a parameter changes, while resampleVideo2() reads the planes of a
 * VideoQueue and has a scaler of its own; they write to the caller's buffer or, without one, to
 * m_videoBuffer. resampleAudio() puts sound into a byte queue, through convertAudio() when rate or
 * channel count differ, and requestAudioData() takes blocks of a chosen size out of it.
 * resampleAudio() has to come first, as it creates the queue and the block buffer. There is no
 * locking, so calls on one object must not overlap.
 */
#include "libencoder/resample/AVResampler.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/convert/AudioResampler.h"
#include "libcommon/media/BytesPerPixel.h"
#include "libcommon/media/VideoQueue.h"

#include <QDebug>
#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// An index outside 0 to 4 falls back to fast bilinear instead of failing.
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

// A picture converted into its own format at its own size is its planes as they are. The scaler
// is not asked: its unscaled copy of a semi-planar picture (NV12) writes the luma plane alone and
// leaves the interleaved chroma as the output buffer held it (zeros: a green picture).
bool copyAsItIs(const uint8_t* const src[4], const int srcPitch[4], uint8_t* const dst[4], const int dstPitch[4],
                int inFmt, int outFmt, int width, int height, int outWidth, int outHeight)
{
    // Formats are compared, not colour-space codes: RGB32, BGRA and BGRX all map to
    // AV_PIX_FMT_BGRA, so going from one to another is a plain copy too. A negative format has no
    // plane layout to copy by.
    if (inFmt != outFmt || inFmt < 0 || width != outWidth || height != outHeight)
        return false;
    const uint8_t* from[4] = {src[0], src[1], src[2], src[3]};
    uint8_t* to[4] = {dst[0], dst[1], dst[2], dst[3]};
    int toPitch[4] = {dstPitch[0], dstPitch[1], dstPitch[2], dstPitch[3]};
    av_image_copy(to, toPitch, from, srcPitch, AVPixelFormat(inFmt), width, height);
    return true;
}

} // namespace

// Makes no scaler yet. The values stored here are replaced by those of the first successful
// ensureScaler(), which does not count anything as unchanged while m_scaler is null.
AVResampler::AVResampler(int width, int height, int colourSpace)
    : m_width(width), m_height(height), m_colourSpace(colourSpace)
{
}

AVResampler::~AVResampler()
{
    // Each buffer is released the way it was made: the picture buffer comes from av_mallocz and
    // needs av_free, the audio buffer comes from new[].
    sws_freeContext(m_scaler);
    sws_freeContext(m_scaler2);
    av_free(m_videoBuffer);
    delete[] m_audioBuffer;
}

// Gives AV_PIX_FMT_NONE, which is -1, for a code outside the table as well as for one without a
// counterpart; callers therefore test for a negative format. The table is indexed by the code
// itself, so its order must follow the enumeration.
int AVResampler::formatFromColorSpace(int code)
{
    // By colour-space code, NONE to RGBA.
    static const AVPixelFormat table[EnumType::RGBA + 1] = {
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
    if (code < EnumType::NONE || code > EnumType::RGBA)
        return AV_PIX_FMT_NONE;
    return table[code];
}

// Not the full inverse of formatFromColorSpace(): YUVJ420P comes back as YUV420P, and formats
// other than the three tested here give NONE.
int AVResampler::colorSpaceFromFormat(AVPixelFormat format)
{
    if (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P)
        return EnumType::YUV420P;
    if (format == AV_PIX_FMT_NV12)
        return EnumType::NV12;
    return EnumType::NONE;
}

double AVResampler::bytesPerPixel(int code)
{
    return BytesPerPixel::of(code, BytesPerPixel::Reader::Resampler);
}

// The product is cut to whole bytes: at 1.5 bytes per pixel, 640 x 480 = 307200 pixels make 460800
// bytes.
int AVResampler::dataSize(int pixels, int code)
{
    return static_cast<int>(pixels * bytesPerPixel(code));
}

QList<int> AVResampler::bytesPerLines(int width, int code)
{
    switch (code) {
    case EnumType::YUV420P:
    case EnumType::YUVJ420P:
    case EnumType::YUV422P:
    case EnumType::YV12: return {width, width / 2, width / 2};
    case EnumType::YUV422P10: return {4 * width};
    // The chroma row of NV12 is as long as the luma row: 640 pixels have 320 chroma pairs of two
    // bytes each, again 640 bytes.
    case EnumType::NV12: return {width, width};
    case EnumType::UYVY: case EnumType::YUYV: return {2 * width};
    case EnumType::BGR24: case EnumType::RGB24: return {3 * width};
    case EnumType::BGR32:
    case EnumType::RGB32:
    case EnumType::ARGB:
    case EnumType::BGRA:
    case EnumType::BGRX:
    case EnumType::RGBA: return {4 * width};
    // An unknown code gives an empty list, so read it with value(), which answers 0 for a missing
    // entry, and not by index.
    default: return {};
    }
}

// Returns true when m_scaler fits the request. recreated tells the caller that a new one was made,
// which is its cue to work out m_videoSize again.
bool AVResampler::ensureScaler(int width, int height, int colourSpace, int outWidth, int outHeight,
                               int outColourSpace, int scaling, bool& recreated)
{
    recreated = false;
    const bool same = m_scaler && width == m_width && height == m_height && colourSpace == m_colourSpace
                      && outWidth == m_scalerOutWidth && outHeight == m_scalerOutHeight
                      && outColourSpace == m_scalerOutCode && scaling == m_scalerMethod;
    if (same)
        return true;
    // Freed and set to null before the checks: if one of them fails, the next call cannot take the
    // old scaler for a match and tries again.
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
        // Rounds an odd width up, 641 to 642, and leaves 640 as it is: a format with half-width
        // chroma needs 321 chroma samples for 641 pixels, as many as for 642.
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
    // Alignment 1 means rows without padding, planes one after another. A 640 x 480 NV12 picture
    // has a pitch of 640 and its chroma at offset 307200. The input must be laid out like this,
    // and a buffer given by the caller is filled in the same way.
    if (av_image_fill_arrays(src, srcPitch, data, AVPixelFormat(formatFromColorSpace(colourSpace)), width, height, 1) < 0)
        return false;
    if (av_image_fill_arrays(dst, dstPitch, out, AVPixelFormat(formatFromColorSpace(outColourSpace)), outWidth,
                             outHeight, 1) < 0)
        return false;
    if (flip) {
        src[0] += srcPitch[0] * (height - 1);
        srcPitch[0] = -srcPitch[0];
    }
    const int inFmt = formatFromColorSpace(colourSpace), outFmt = formatFromColorSpace(outColourSpace);
    // The plain copy is tried first; the scaler runs only when size or format differ.
    if (!copyAsItIs(src, srcPitch, dst, dstPitch, inFmt, outFmt, width, height, outWidth, outHeight))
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
        // Here the size comes from the exact pixel count, without the rounding to an even width
        // that resampleVideo() does.
        m_videoSize = dataSize(outWidth * outHeight, outColourSpace);
        if (!out) {
            av_free(m_videoBuffer);
            m_videoBuffer = static_cast<unsigned char*>(av_mallocz(size_t(m_videoSize) + 64));
        }
    }
    if (!out)
        out = m_videoBuffer;
    // Catches an allocation that failed, in this call or an earlier one, before anything is
    // written.
    if (!out)
        return false;

    // Works out plane starts and row lengths by hand for a picture without padding, and leaves
    // unused planes null with pitch 0. Width and height should be even for the subsampled formats,
    // since the divisions cut off remainders.
    auto layout = [](unsigned char* base, int w, int h, int code, uint8_t* planes[4], int pitches[4]) {
        for (int i = 0; i < 4; ++i) {
            planes[i] = nullptr;
            pitches[i] = 0;
        }
        planes[0] = base;
        switch (code) {
        case EnumType::YUV420P: case EnumType::YUVJ420P: case EnumType::YV12:
            // For 640 x 480 the luma takes 307200 bytes and each quarter-size chroma plane 76800,
            // so the planes start at 0, 307200 and 384000.
            planes[1] = base + w * h;
            planes[2] = planes[1] + w * h / 4;
            pitches[0] = w; pitches[1] = w / 2; pitches[2] = w / 2;
            break;
        case EnumType::YUV422P:
            // Chroma is halved in width only, so each chroma plane takes w * h / 2 bytes: for 640
            // x 480 the planes start at 0, 307200 and 460800.
            planes[1] = base + w * h;
            planes[2] = planes[1] + w * h / 2;
            pitches[0] = w; pitches[1] = w / 2; pitches[2] = w / 2;
            break;
        case EnumType::YUV422P10:
            // Samples of 10 bits take two bytes. A luma row is 2 * w bytes, and a chroma row with
            // half as many samples is w bytes; for 640 x 480 the chroma planes start at 614400 and
            // 921600.
            planes[1] = base + 2 * w * h;
            planes[2] = base + 3 * w * h;
            pitches[0] = 2 * w; pitches[1] = w; pitches[2] = w;
            break;
        case EnumType::NV12:
            planes[1] = base + w * h;
            pitches[0] = w; pitches[1] = w;
            break;
        case EnumType::UYVY: case EnumType::YUYV: pitches[0] = 2 * w; break;
        case EnumType::BGR24: case EnumType::RGB24: pitches[0] = 3 * w; break;
        default: pitches[0] = 4 * w; break;
        }
    };
    uint8_t* src[4];
    int srcPitch[4];
    uint8_t* dst[4];
    int dstPitch[4];
    layout(data, width, height, colourSpace, src, srcPitch);
    layout(out, outWidth, outHeight, outColourSpace, dst, dstPitch);
    // Codes 15 to 22 are the RGB formats, BGR24 to RGBA, which have a single plane, so turning
    // plane 0 turns the whole picture.
    if (flip && colourSpace >= 15 && colourSpace <= 22) {
        // Reading starts at the last row and steps backwards: with 480 rows of 2560 bytes the
        // start moves to 479 * 2560 = 1226240 and the pitch becomes -2560.
        src[0] += srcPitch[0] * (height - 1);
        srcPitch[0] = -srcPitch[0];
    }
    if (!copyAsItIs(src, srcPitch, dst, dstPitch, formatFromColorSpace(colourSpace), formatFromColorSpace(outColourSpace),
                    width, height, outWidth, outHeight))
        sws_scale(m_scaler, src, srcPitch, 0, height, dst, dstPitch);
    m_finished = true;
    return true;
}

bool AVResampler::resampleVideo2(VideoQueue* frame, int width, int height, int colourSpace, unsigned char* out,
                                 int outWidth, int outHeight, int outColourSpace, int scaling)
{
    if (!frame)
        return false;
    const int inFmt = formatFromColorSpace(colourSpace);
    const int outFmt = formatFromColorSpace(outColourSpace);
    // Made on the first call and then kept, so sizes, formats and method are settled by that call;
    // later calls are expected to pass the same ones.
    if (!m_scaler2) {
        if (inFmt < 0 || outFmt < 0 || width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0)
            return false;
        // Method 2 means fast bilinear in this method, whereas scalingFlags() gives plain bilinear
        // for it.
        const int flags = scaling == 2 ? SWS_FAST_BILINEAR : scalingFlags(scaling);
        m_scaler2 = sws_getContext(width, height, AVPixelFormat(inFmt), outWidth, outHeight, AVPixelFormat(outFmt),
                                   flags, nullptr, nullptr, nullptr);
        if (!m_scaler2)
            return false;
        m_videoSize = dataSize(outWidth * outHeight, outColourSpace);
        if (!out && !m_videoBuffer)
            m_videoBuffer = static_cast<unsigned char*>(av_mallocz(size_t(m_videoSize) + 64));
    }
    if (!out)
        out = m_videoBuffer;
    // Null when the allocation failed, or when no call so far has made the object's own buffer
    // because the scaler was created for a caller's buffer.
    if (!out)
        return false;
    // Unlike the other two methods, this one takes plane pointers and pitches from the frame, so
    // its rows may be padded and its planes need not follow one another in memory.
    const uint8_t* src[4] = {nullptr, nullptr, nullptr, nullptr};
    int srcPitch[4] = {0, 0, 0, 0};
    switch (colourSpace) {
    case EnumType::YUV420P:
    case EnumType::YUVJ420P:
    case EnumType::YUV422P:
    case EnumType::YUV422P10:
    case EnumType::YV12:
        for (int p = 0; p < 3; ++p) {
            src[p] = frame->data(p);
            srcPitch[p] = frame->pitch(p) > 0 ? frame->pitch(p) : (p == 0 ? width : frame->pitch(0) / 2);
        }
        if (colourSpace == EnumType::YUV422P10)
            for (int p = 1; p < 3; ++p)
                srcPitch[p] = frame->pitch(p) > 0 ? frame->pitch(p) : frame->pitch(0) / 2;
        break;
    case EnumType::NV12:
        src[0] = frame->data(0);
        src[1] = frame->data(1);
        srcPitch[0] = frame->pitch(0) > 0 ? frame->pitch(0) : width;
        // Interleaved chroma rows are as long as luma rows, so the luma pitch stands in when the
        // frame gives none for plane 1.
        srcPitch[1] = frame->pitch(1) > 0 ? frame->pitch(1) : srcPitch[0];
        break;
    default:
        src[0] = frame->data() ? frame->data() : frame->data(0);
        // Without a pitch from the frame, rows are taken as unpadded: 640 pixels of BGRA make 2560
        // bytes.
        srcPitch[0] = frame->pitch(0) > 0 ? frame->pitch(0) : bytesPerLines(width, colourSpace).value(0);
        break;
    }
    // NV12 cannot be read without its chroma plane, so a frame lacking it is refused before the
    // copy or the scaler touches it.
    if (!src[0] || (colourSpace == EnumType::NV12 && !src[1]))
        return false;
    uint8_t* dst[4];
    int dstPitch[4];
    if (av_image_fill_arrays(dst, dstPitch, out, AVPixelFormat(outFmt), outWidth, outHeight, 1) < 0)
        return false;
    if (!copyAsItIs(src, srcPitch, dst, dstPitch, inFmt, outFmt, width, height, outWidth, outHeight))
        sws_scale(m_scaler2, src, srcPitch, 0, height, dst, dstPitch);
    m_finished = true;
    return true;
}

// Adds bytes at the end of the queue. The queue is a vector with a read position, m_fifoRead:
// bytes before it have been handed out already and wait to be removed.
bool AVResampler::appendAudio(const unsigned char* data, size_t size)
{
    if (!m_fifo)
        return false;
    try {
        // compact the consumed front before growing
        if (m_fifoRead > 0 && m_fifoRead >= m_fifo->size() / 2) {
            // Runs once at least half of the queue has been read, so it never moves more bytes
            // than it removes: with 4000 stored and 2500 read, 1500 move to the front. Erasing
            // after each read instead would move the whole remainder every time.
            m_fifo->erase(m_fifo->begin(), m_fifo->begin() + long(m_fifoRead));
            m_fifoRead = 0;
        }
        m_fifo->insert(m_fifo->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported as false, so the exception does not travel up through
        // the caller.
        return false;
    }
    return true;
}

// Returns false only when memory runs out. Input that cannot be converted is dropped and still
// gives true, so true does not mean that the queue has grown.
bool AVResampler::resampleAudio(unsigned char* data, unsigned size, int outChannels, int inChannels, int outRate,
                                int inRate, AVSampleFormat outFormat, AVSampleFormat inFormat)
{
    // The block buffer holds at least twice the largest input seen and never less than 192000
    // bytes: an input of 4096 gives 192000, one of 100000 gives 200000. The 2ull keeps the
    // comparison from wrapping at 32 bits.
    if (!m_audioBuffer || 2ull * size > m_audioCapacity) {
        const unsigned capacity = std::max(192000u, 2 * size);
        unsigned char* buffer = new (std::nothrow) unsigned char[capacity];
        if (!buffer)
            return false;
        // The old buffer goes only after the new one was obtained, so a failed allocation leaves
        // the object usable. Pointers to the old buffer are dead from here on, as are the block
        // contents in it.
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
    // Tested after the set-up above, so a call without data can be used to create the queue and
    // the buffer in advance.
    if (!data || size == 0)
        return true;
    if (outChannels == inChannels && outRate == inRate)
        return appendAudio(data, size);
    return convertAudio(data, size, outChannels, inChannels, outRate, inRate, outFormat, inFormat);
}

namespace {

// The common converter's sample-format codes for FFmpeg's; -1 for formats it does not take.
int commonFormat(AVSampleFormat f)
{
    switch (f) {
    case AV_SAMPLE_FMT_U8: return AudioU8;
    case AV_SAMPLE_FMT_S16: return AudioS16;
    case AV_SAMPLE_FMT_S32: return AudioS32;
    case AV_SAMPLE_FMT_FLT: return AudioFloat;
    case AV_SAMPLE_FMT_U8P: return AudioU8Planar;
    case AV_SAMPLE_FMT_S16P: return AudioS16Planar;
    case AV_SAMPLE_FMT_S32P: return AudioS32Planar;
    case AV_SAMPLE_FMT_FLTP: return AudioFloatPlanar;
    default: return -1;
    }
}

// Channel layout code of a channel count; -1 for counts without one.
int layoutOf(int channels)
{
    switch (channels) {
    case 1: return LayoutMono;
    case 2: return LayoutStereo;
    case 3: return Layout2_1;
    case 4: return LayoutQuad;
    case 5: return Layout4_1;
    case 6: return Layout5_1;
    case 8: return Layout7_1;
    default: return -1;
    }
}

} // namespace

bool AVResampler::convertAudio(unsigned char* data, unsigned size, int outChannels, int inChannels, int outRate,
                               int inRate, AVSampleFormat outFormat, AVSampleFormat inFormat)
{
    const int outCode = commonFormat(outFormat), inCode = commonFormat(inFormat);
    // Planar output is refused because only out[0] is queued at the end, which would lose the
    // other channels. The channel check also limits the input to 8 channels, the size of the
    // planes array below.
    if (inRate <= 0 || outRate <= 0 || outCode < 0 || inCode < 0 || av_sample_fmt_is_planar(outFormat)
        || layoutOf(inChannels) < 0 || layoutOf(outChannels) < 0)
        return true; // nothing can be made of it: no frames
    if (!m_audioConverter) {
        // made on first need for this output; later inputs re-initialise it, the output stays
        m_audioConverter = std::make_unique<AudioResampler>(AudioFormat(outCode), outRate,
                                                            ChannelLayout(layoutOf(outChannels)));
        m_audioOutRate = outRate;
        m_audioOutChannels = outChannels;
        m_audioOutFormat = outFormat;
        // Input rates are above 0 here, so 0 can never match and the converter is certain to be
        // initialised just below.
        m_audioInRate = 0;
    }
    if (inRate != m_audioInRate || inChannels != m_audioInChannels || inFormat != m_audioInFormat) {
        AudioInfo info;
        info.sampleRate = inRate;
        info.format = inCode;
        info.layout = layoutOf(inChannels);
        // Stored before initialize() is tried: an input format that fails is attempted and
        // reported once, not again for each packet. The isInitialized() test then drops its
        // packets until the input changes.
        m_audioInRate = inRate;
        m_audioInChannels = inChannels;
        m_audioInFormat = inFormat;
        if (!m_audioConverter->initialize(&info)) {
            qWarning() << "AudioResampler::initialize Failed to create resampler";
            return true;
        }
    }
    if (!m_audioConverter->isInitialized())
        return true;
    const int inBytesPerFrame = av_get_bytes_per_sample(inFormat) * inChannels;
    // Uses the output format stored when the converter was made, not the arguments, because the
    // converter goes on producing that one.
    const int outBytesPerFrame = av_get_bytes_per_sample(AVSampleFormat(m_audioOutFormat)) * m_audioOutChannels;
    if (inBytesPerFrame <= 0 || outBytesPerFrame <= 0)
        return true;
    // A frame is one sample for each channel. Stereo S16 has 2 * 2 = 4 bytes per frame, so 4096
    // bytes are 1024 frames; an incomplete frame at the end is left out.
    const unsigned frames = size / unsigned(inBytesPerFrame);
    const unsigned char* planes[8] = {data};
    // Planar input holds one channel after another in equal parts: 8192 bytes of stereo FLTP have
    // the second channel at offset 4096.
    if (av_sample_fmt_is_planar(inFormat))
        for (int c = 0; c < inChannels; ++c)
            planes[c] = data + size_t(c) * (size / unsigned(inChannels));
    unsigned char* out[8] = {};
    unsigned outFrames = 0;
    unsigned long long delay = 0;
    // No output frames is not an error, since a rate converter may hold samples back until more
    // input arrives.
    if (!m_audioConverter->resample(out, &outFrames, &delay, planes, frames) || outFrames == 0 || !out[0])
        return true;
    return appendAudio(out[0], size_t(outFrames) * size_t(outBytesPerFrame));
}

// Hands out exactly the bytes asked for or nothing. With 5000 bytes queued, a first request for
// 4096 succeeds and leaves 904; a second one returns false and leaves them queued. A success
// overwrites the previous block in m_audioBuffer, so that block must be used before the next call.
bool AVResampler::requestAudioData(unsigned bytes)
{
    if (!m_fifo || !m_audioBuffer || bytes > m_audioCapacity)
        return false;
    if (audioBufferSize() < bytes)
        return false;
    std::memcpy(m_audioBuffer, m_fifo->data() + m_fifoRead, bytes);
    m_fifoRead += bytes;
    // An emptied queue starts again at the front. clear() keeps the vector's memory, so a steady
    // flow needs no new allocation.
    if (m_fifoRead == m_fifo->size()) {
        m_fifo->clear();
        m_fifoRead = 0;
    }
    return true;
}

// Counts bytes not yet handed out, not frames, and leaves out the part already read that is still
// stored.
unsigned AVResampler::audioBufferSize() const
{
    return m_fifo ? unsigned(m_fifo->size() - m_fifoRead) : 0;
}

// Drops the queued bytes and resets the read position with them, as a position past the end would
// make audioBufferSize() wrap around. The converter and the buffers stay, so sound can be added
// again at once.
void AVResampler::clearAudio()
{
    if (m_fifo)
        m_fifo->clear();
    m_fifoRead = 0;
}
