/*
 * Compresses interleaved 16-bit PCM into audio packets through libavcodec. configure() opens the
 * encoder and keeps its extradata; after that the caller feeds blocks of needSize() bytes to
 * encode(), which spreads the samples over float planes, sends one frame and collects one packet.
 * A failed open leaves m_codec null, and encode() and needSize() test that pointer.
 */
#include "libencoder/codecs/audio/FFmpegAudio.h"

#include "libencoder/codecs/CodecTables.h"
#include "libencoder/core/PresetValues.h"

#include <QDebug>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

FFmpegAudio::~FFmpegAudio()
{
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
}

bool FFmpegAudio::initialize(CodecPreset* preset)
{
    return preset && configure(settingsFromPreset(*preset));
}

bool FFmpegAudio::configure(const OutputSettings& settings)
{
    m_settings = settings;
    const AVCodec* encoder = avcodec_find_encoder(AVCodecID(CodecTables::codecIdFromName(settings.audio.codec)));
    if (!encoder || settings.audio.channels < 1 || settings.audio.channels > 8)
        return false;
    m_codec = avcodec_alloc_context3(encoder);
    if (!m_codec)
        return false;
    // The layout follows the channel count: a stereo layout on a mono stream is refused.
    av_channel_layout_default(&m_codec->ch_layout, settings.audio.channels);
    // encode() writes 32-bit floats into one plane per channel, so this format and that loop must
    // change together.
    m_codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_codec->sample_rate = settings.audio.sampleRate;
    m_codec->bit_rate = int64_t(settings.audio.bitRate) * 1000;
    m_codec->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    if (avcodec_open2(m_codec, encoder, nullptr) < 0) {
        avcodec_free_context(&m_codec);
        return false;
    }
    if (m_codec->extradata_size > 0) {
        // m_extra is a fixed array, so longer extradata fails the whole setup rather than being
        // cut.
        if (m_codec->extradata_size > int(sizeof(m_extra))) {
            avcodec_free_context(&m_codec);
            return false;
        }
        std::memcpy(m_extra, m_codec->extradata, size_t(m_codec->extradata_size));
        m_extraSize = m_codec->extradata_size;
    }
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    return m_frame && m_packet;
}

unsigned FFmpegAudio::needSize()
{
    if (!m_codec)
        return 0;
    const int frameSize = m_codec->frame_size > 0 ? m_codec->frame_size : 1024;
    // Two bytes per sample: stereo with 1024 samples per frame asks for 2 * 1024 * 2 = 4096 bytes.
    return unsigned(m_codec->ch_layout.nb_channels * frameSize * 2);
}

bool FFmpegAudio::encode(unsigned char* in, unsigned inSize, unsigned char* out, unsigned& outSize)
{
    if (!m_codec || !in || !out)
        return false;
    const int channels = m_codec->ch_layout.nb_channels;
    const int frameSize = m_codec->frame_size > 0 ? m_codec->frame_size : 1024;
    // av_frame_unref() below resets these fields, and av_frame_get_buffer() needs the count,
    // format and layout to size the planes, so they are set again for each block.
    m_frame->nb_samples = frameSize;
    m_frame->format = m_codec->sample_fmt;
    av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout);
    m_frame->sample_rate = m_codec->sample_rate;
    if (av_frame_get_buffer(m_frame, 0) < 0)
        return false;
    const int16_t* samples = reinterpret_cast<const int16_t*>(in);
    // Samples per channel in the block. 1000 bytes of stereo give 250, and the other 774 of a
    // 1024-sample frame are filled with silence.
    const int given = int(inSize / unsigned(2 * channels));
    for (int c = 0; c < channels; ++c) {
        float* plane = reinterpret_cast<float*>(m_frame->data[c]);
        for (int i = 0; i < frameSize; ++i)
            plane[i] = i < given ? toFloat(samples[i * channels + c]) : 0.0f;
    }
    const int sent = avcodec_send_frame(m_codec, m_frame);
    av_frame_unref(m_frame);
    if (sent < 0)
        return false;
    // False here need not be an error: an encoder may take a frame and have no packet ready yet.
    if (avcodec_receive_packet(m_codec, m_packet) < 0 || m_packet->size <= 0)
        return false;
    std::memcpy(out, m_packet->data, size_t(m_packet->size));
    outSize = unsigned(m_packet->size);
    av_packet_unref(m_packet);
    return true;
}
