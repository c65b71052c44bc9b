/*
 * Wraps FFmpeg's resampler to turn decoded audio into interleaved 16-bit samples. setUp builds the
 * context and records the input it was built for, needsSetUp compares a frame with that record,
 * and convert writes no more than the caller's room, leaving the rest in the context for later
 * calls. A failed setUp leaves no context, so convert then returns -1.
 */
#include "libkinetengine/playback/decode/AudioConverter.h"

#include <QtDebug>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

AudioConverter::~AudioConverter()
{
    swr_free(&m_context);
}

bool AudioConverter::needsSetUp(const AVFrame* frame) const
{
    return !m_context || !frame || frame->ch_layout.nb_channels != m_inChannels
        || frame->sample_rate != m_inRate || frame->format != m_inFormat;
}

bool AudioConverter::setUp(const AVFrame* like, int outChannels, int outRate)
{
    if (!like)
        return false;
    return setUp(&like->ch_layout, like->sample_rate, like->format, outChannels, outRate);
}

bool AudioConverter::setUp(const AVChannelLayout* layout, int rate, int format, int outChannels,
                           int outRate)
{
    // The old context goes first, together with samples it still held; drain it before setting up
    // again if they matter.
    swr_free(&m_context);
    if (rate <= 0 || format < 0 || outChannels <= 0 || outRate <= 0)
        return false;
    // Zeroed first: av_channel_layout_copy uninitialises its destination before copying, and
    // would free whatever a custom-order layout left on the stack points at.
    AVChannelLayout in = {};
    if (layout && layout->order != AV_CHANNEL_ORDER_UNSPEC && layout->nb_channels > 0)
        av_channel_layout_copy(&in, layout);
    else if (layout && layout->nb_channels > 0)
        av_channel_layout_default(&in, layout->nb_channels);
    else
        in = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout out = {};
    av_channel_layout_default(&out, outChannels);
    const int made = swr_alloc_set_opts2(&m_context, &out, AV_SAMPLE_FMT_S16, outRate, &in,
                                         static_cast<AVSampleFormat>(format), rate, 0, nullptr);
    // Read before the layout is cleared below. For a missing layout this records the 2 channels of
    // the stereo fallback.
    m_inChannels = in.nb_channels;
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (made < 0 || !m_context || swr_init(m_context) < 0) {
        qWarning("AudioConverter: the resampler cannot be set up");
        swr_free(&m_context);
        return false;
    }
    m_holdsOutput = false;
    m_inRate = rate;
    m_inFormat = format;
    m_outChannels = outChannels;
    m_outRate = outRate;
    return true;
}

int AudioConverter::convert(const AVFrame* frame, unsigned char* out, int capacity)
{
    if (!m_context || !out || capacity < 0)
        return -1;
    // Room counts samples per channel, rounded down: 4096 bytes of stereo are 1024 samples, and
    // 4099 bytes are too.
    const int room = capacity / bytesPerSample();
    // Without a frame only the held samples come out: an empty input, never a null one, which
    // would end the resampler's stream.
    static const uint8_t* const noPlanes[AV_NUM_DATA_POINTERS] = {};
    const uint8_t** input = frame ? const_cast<const uint8_t**>(frame->extended_data)
                                  : const_cast<const uint8_t**>(noPlanes);
    const int inSamples = frame ? frame->nb_samples : 0;
    uint8_t* planes[1] = {out};
    const int converted = swr_convert(m_context, planes, room, input, inSamples);
    if (converted < 0) {
        qWarning("AudioConverter: conversion failed");
        m_holdsOutput = false;
        return -1;
    }
    // Exactly full counts as possibly more: with room for 1024, a result of 1024 asks for another
    // call and 1000 does not. Zero room never sets it, or a draining loop would not end.
    m_holdsOutput = room > 0 && converted >= room;
    return converted * bytesPerSample();
}

int AudioConverter::pending() const
{
    if (!m_context)
        return 0;
    const int64_t samples = swr_get_out_samples(m_context, 0);
    return samples > 0 ? static_cast<int>(samples) : 0;
}
