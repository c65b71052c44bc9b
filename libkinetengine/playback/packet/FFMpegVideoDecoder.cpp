/*
 * Decodes video packets and converts the latest picture to BGRA or NV12. initialize() opens the
 * decoder, decode() feeds it a packet and moves a new picture into m_frame, and
 * convertColorSpace() turns that frame into m_picture. The frame stays until the next picture
 * replaces it, so it can be converted more than once.
 */
#include "libkinetengine/playback/packet/FFMpegVideoDecoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

FFMpegVideoDecoder::~FFMpegVideoDecoder()
{
    avcodec_free_context(&m_codecContext);
    av_frame_free(&m_frame);
    sws_freeContext(m_scaler);
}

bool FFMpegVideoDecoder::initialize(int codecId, int width, int height, int threadType)
{
    // An open decoder is never reconfigured; a second call fails and leaves it running.
    if (m_codecContext)
        return false;
    m_frame = av_frame_alloc();
    m_codec = avcodec_find_decoder(static_cast<AVCodecID>(codecId));
    if (!m_frame || !m_codec)
        return false;
    m_codecContext = avcodec_alloc_context3(m_codec);
    if (!m_codecContext)
        return false;
    m_codecContext->width = width;
    m_codecContext->height = height;
    m_codecContext->codec_id = m_codec->id;
    m_codecContext->codec_type = AVMEDIA_TYPE_VIDEO;
    m_codecContext->flags |= AV_CODEC_FLAG_UNALIGNED;
    // Zero lets FFmpeg choose the number of threads. With frame threading the first pictures come
    // out some packets late, so decode() can return 0 without an error.
    m_codecContext->thread_count = 0;
    m_codecContext->thread_type = threadType;
    if (codecId == AV_CODEC_ID_QTRLE) {
        // The QTRLE decoder takes its pixel depth from this field, which normally comes from the
        // container; 32 bits means ARGB.
        m_codecContext->bits_per_coded_sample = 32;
        m_codecContext->pix_fmt = AV_PIX_FMT_ARGB;
    }
    if (avcodec_open2(m_codecContext, m_codec, nullptr) < 0) {
        avcodec_free_context(&m_codecContext);
        return false;
    }
    return true;
}

int FFMpegVideoDecoder::decode(const unsigned char* data, int size)
{
    if (!m_codecContext || !data || size <= 0)
        return 0;
    AVPacket* packet = av_packet_alloc();
    if (!packet || av_new_packet(packet, size) < 0) {
        av_packet_free(&packet);
        return 0;
    }
    std::memcpy(packet->data, data, static_cast<size_t>(size));
    // Pictures are received into a frame of their own: a packet without a picture keeps the
    // last one for the caller.
    AVFrame* received = av_frame_alloc();
    if (!received) {
        av_packet_free(&packet);
        return 0;
    }
    int got = -1;
    // EAGAIN means the decoder takes no input until a picture has been fetched. One is received
    // first, and then the same packet is sent again; without the second send its data would be
    // lost.
    if (avcodec_send_packet(m_codecContext, packet) == AVERROR(EAGAIN)) {
        got = avcodec_receive_frame(m_codecContext, received);
        avcodec_send_packet(m_codecContext, packet);
    }
    av_packet_free(&packet);
    // Skipped when a picture was fetched above, so a call delivers at most one; a further one
    // waits in the decoder for the next call.
    if (got < 0)
        got = avcodec_receive_frame(m_codecContext, received);
    if (got < 0) {
        av_frame_free(&received);
        return 0;
    }
    av_frame_unref(m_frame);
    av_frame_move_ref(m_frame, received);
    av_frame_free(&received);
    m_hasPicture = true;
    // Set from the first picture only; later size changes show in the frame itself, which the
    // conversion goes by.
    if (m_decodedWidth < 1 || m_decodedHeight < 1) {
        m_decodedWidth = m_codecContext->width;
        m_decodedHeight = m_codecContext->height;
    }
    return 1;
}

bool FFMpegVideoDecoder::convertColorSpace(bool rebuild)
{
    if (!m_hasPicture || !m_frame->data[0] || m_frame->width <= 0 || m_frame->height <= 0)
        return false;
    const int width = m_frame->width;
    const int height = m_frame->height;
    const int format = m_frame->format;
    // The picture's own size and format decide: a stream that changes either gets a new
    // converter and picture rather than a conversion into the old, smaller one.
    if (!m_scaler || rebuild || width != m_scalerWidth || height != m_scalerHeight
        || format != m_scalerFormat) {
        sws_freeContext(m_scaler);
        // These two source formats keep their alpha channel as BGRA; the rest become NV12, which
        // has none.
        const AVPixelFormat target = format == AV_PIX_FMT_BGRA || format == AV_PIX_FMT_YUVA420P
            ? AV_PIX_FMT_BGRA
            : AV_PIX_FMT_NV12;
        // Source and target sizes are equal, so only the pixel format changes.
        m_scaler = sws_getContext(width, height, static_cast<AVPixelFormat>(format), width, height,
                                  target, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        m_scalerWidth = width;
        m_scalerHeight = height;
        m_scalerFormat = format;
        // The size and format are already stored, but the null converter makes the next call try
        // again.
        if (!m_scaler)
            return false;
        m_picture.release();
        if (!m_picture.allocate(width, height, target))
            return false;
    }
    // The whole picture is converted as a single slice, from row 0 over the full height.
    sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, height, m_picture.data,
              m_picture.linesize);
    return true;
}
