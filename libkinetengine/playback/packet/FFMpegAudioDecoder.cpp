/*
 * Turns loose AAC packets into PCM in two stages: FFmpeg's decoder makes frames, and the resampler
 * brings them to the fixed output format. decode() refuses to work until initialize() has
 * succeeded. It feeds one packet, drains the frames that yields into the caller's buffer one after
 * another, and keeps the last frame for decodedFrame().
 */
#include "libkinetengine/playback/packet/FFMpegAudioDecoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

FFMpegAudioDecoder::~FFMpegAudioDecoder()
{
    avcodec_free_context(&m_codecContext);
    av_frame_free(&m_frame);
}

bool FFMpegAudioDecoder::initialize()
{
    if (!m_codecContext) {
        m_frame = av_frame_alloc();
        m_codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
        if (!m_frame || !m_codec)
            return false;
        m_codecContext = avcodec_alloc_context3(m_codec);
        if (!m_codecContext)
            return false;
        m_codecContext->codec_id = AV_CODEC_ID_AAC;
        m_codecContext->codec_type = AVMEDIA_TYPE_AUDIO;
        m_codecContext->sample_rate = OutputRate;
        av_channel_layout_uninit(&m_codecContext->ch_layout);
        m_codecContext->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        if (avcodec_open2(m_codecContext, m_codec, nullptr) < 0) {
            avcodec_free_context(&m_codecContext);
            return false;
        }
    }
    // A repeated call keeps the open decoder and only sets up the resampler if that is not ready.
    if (m_resampler.isReady())
        return true;
    return m_resampler.setUp(&m_codecContext->ch_layout, OutputRate, m_codecContext->sample_fmt,
                             OutputChannels, OutputRate);
}

bool FFMpegAudioDecoder::decode(const unsigned char* data, int size, unsigned char* out,
                                unsigned int capacity, unsigned int& outSize)
{
    if (!m_codecContext || !m_resampler.isReady() || !data || size <= 0 || !out)
        return false;
    AVPacket* packet = av_packet_alloc();
    // The packet is copied because decoders may read past its end; av_new_packet() adds the
    // padding for that.
    if (!packet || av_new_packet(packet, size) < 0) {
        av_packet_free(&packet);
        return false;
    }
    std::memcpy(packet->data, data, static_cast<size_t>(size));
    const int sent = avcodec_send_packet(m_codecContext, packet);
    av_packet_free(&packet);
    if (sent < 0)
        return false;

    const int room = static_cast<int>(std::min<unsigned int>(capacity, 0x7fffffff));
    int written = 0;
    bool decoded = false;
    // Frames are received into one of their own, so that decodedFrame() keeps the last one.
    AVFrame* received = av_frame_alloc();
    // A packet may yield no frame or several, so frames are taken until the decoder has no more.
    while (received && avcodec_receive_frame(m_codecContext, received) >= 0) {
        decoded = true;
        // Moving a reference overwrites the target without releasing it, so the old frame must go
        // first.
        av_frame_unref(m_frame);
        av_frame_move_ref(m_frame, received);
        // The stream decides the input side (HE-AAC doubles the rate of its core).
        if (m_resampler.needsSetUp(m_frame)
            && !m_resampler.setUp(m_frame, OutputChannels, OutputRate)) {
            av_frame_free(&received);
            return false;
        }
        // With 8192 bytes of room and 4096 written by the first frame, the second starts at 4096
        // and may fill the other 4096.
        const int bytes = m_resampler.convert(m_frame, out + written, room - written);
        if (bytes < 0) {
            av_frame_free(&received);
            return false;
        }
        written += bytes;
    }
    av_frame_free(&received);
    // Only a missing frame is a failure: a frame that gives no bytes yet still returns true, with
    // outSize 0.
    if (!decoded)
        return false;
    outSize = static_cast<unsigned int>(written);
    return true;
}
