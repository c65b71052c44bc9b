/*
 * Decodes the packets of one stream, whether video, audio or subtitles, and reads subtitle files
 * lying beside the media. open sets up the codec once; decode then takes one packet at a time,
 * sends it to the codec and keeps the resulting picture or sound in a frame that getFrame and
 * convertColorSpace read until later decoding replaces it. Times are in seconds, and m_clock
 * supplies the time for packets that carry none. An empty packet drains the codec, and a flush
 * request makes it ready for new packets. Embedded subtitles go through decodeSubtitle, external
 * ones through tryOpenSubtitle and decodeSubtitleExternal.
 */
#include "libkinetengine/playback/decode/Decoder.h"

#include "libcommon/threads/CodecThreads.h"
#include "libkinetengine/playback/decode/DecoderRules.h"
#include "libkinetengine/playback/subtitles/SubtitleFileNameGenerator.h"

#include <QFileInfo>

#include <QMutexLocker>
#include <QtDebug>

#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/intreadwrite.h>
#include <libavformat/avformat.h>
#include <libavutil/hwcontext.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libswscale/swscale.h>
}

namespace {

// The codec calls this with the formats it can deliver, in a list ended by AV_PIX_FMT_NONE. VAAPI
// wins wherever it stands in the list; otherwise decoding goes on in software with the same
// context.
AVPixelFormat hardwareFormat(AVCodecContext* context, const AVPixelFormat* offered)
{
    for (const AVPixelFormat* f = offered; *f != AV_PIX_FMT_NONE; ++f) {
        if (*f == AV_PIX_FMT_VAAPI)
            return *f;
    }
    // The device cannot take this stream: the first software format FFmpeg offers.
    for (const AVPixelFormat* f = offered; *f != AV_PIX_FMT_NONE; ++f) {
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(*f);
        if (d && !(d->flags & AV_PIX_FMT_FLAG_HWACCEL))
            return *f;
    }
    return avcodec_default_get_format(context, offered);
}

} // namespace

Decoder::Decoder(Media* owner, EnumType::DecoderUsage usage, HardwareDevice::Factory deviceFactory)
    : m_owner(owner)
    , m_usage(usage)
    , m_deviceFactory(std::move(deviceFactory))
    // one frame thread for each processor the program may run on
    , m_threadCount(CodecThreads::count())
{
}

Decoder::~Decoder()
{
    // The frees below accept null, so a decoder that was never opened, or whose open stopped half
    // way, is released the same way. The codec context holds its own reference to the device, so
    // the two can be released in either order.
    QMutexLocker lock(&m_mutex);
    av_frame_free(&m_videoFrame);
    av_frame_free(&m_audioFrame);
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    avcodec_free_context(&m_codecContext);
    av_buffer_unref(&m_hwDevice);
}

// Takes effect only for a later open(), which copies the number into the codec context.
void Decoder::setThreadCount(int count)
{
    m_threadCount = CodecThreads::forProcessors(count);
}

bool Decoder::isSupportHWCodecID(int codecId)
{
    return DecoderRules::isSupportHWCodecID(codecId);
}

bool Decoder::open(AVStream* stream, bool sliceThreads)
{
    // An object serves one stream: once a codec context exists or raw text was chosen, another
    // open is refused.
    if (!stream || m_codecContext || m_rawText)
        return false;
    m_stream = stream;
    m_sliceThreads = sliceThreads;
    const AVCodecParameters* par = stream->codecpar;

    if (par->codec_type == AVMEDIA_TYPE_SUBTITLE && par->codec_id == AV_CODEC_ID_TEXT) {
        // Plain text needs no codec. m_codecContext stays null, so decode() returns 0 for this
        // stream and decodeSubtitle() reads the bytes itself.
        m_rawText = true;
        return true;
    }
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && (par->width <= 0 || par->height <= 0)) {
        qWarning("Decoder: video stream without a picture size");
        return false;
    }
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) {
        qWarning("Decoder: no decoder for codec %s", avcodec_get_name(par->codec_id));
        return false;
    }
    m_codecContext = avcodec_alloc_context3(codec);
    if (!m_codecContext || avcodec_parameters_to_context(m_codecContext, par) < 0) {
        qWarning("Decoder: cannot set up the codec context");
        return false;
    }
    // decodeAudio() uses this time base to turn a frame's time into seconds.
    m_codecContext->pkt_timebase = stream->time_base;
    m_codecContext->coded_width = par->width;
    m_codecContext->coded_height = par->height;

    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
        m_codecContext->thread_count = m_threadCount;
        // Frame threads hold pictures back, about one for each thread, while slice threads work
        // within one picture and add no such delay.
        if (par->codec_id == AV_CODEC_ID_H264)
            m_codecContext->thread_type = sliceThreads ? FF_THREAD_SLICE : FF_THREAD_FRAME;
        m_hwDevice = HardwareDevice::select(m_usage == EnumType::DecoderVideoToolbox,
                                            par->codec_id, m_deviceFactory);
        if (m_hwDevice) {
            // The context gets a reference of its own. m_hwDevice stays set as well, because
            // receiveVideo() checks it to know that pictures may have to be fetched from the
            // device.
            m_codecContext->hw_device_ctx = av_buffer_ref(m_hwDevice);
            m_codecContext->get_format = &hardwareFormat;
            m_codecContext->thread_type = FF_THREAD_SLICE;
        }
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
        const AVSampleFormat wanted =
            DecoderRules::requestedSampleFormat(static_cast<AVSampleFormat>(par->format));
        // This is only a request that the codec may ignore, so decodeAudio() takes the format from
        // the frame itself.
        if (wanted != AV_SAMPLE_FMT_NONE)
            m_codecContext->request_sample_fmt = wanted;
    }

    const int result = avcodec_open2(m_codecContext, codec, nullptr);
    if (result < 0) {
        qCritical("avcodec_open2 failid.");
        avcodec_free_context(&m_codecContext);
        return false;
    }
    m_codecName = QString::fromLatin1(codec->name);
    if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
        m_audioFrame = av_frame_alloc();
        return m_audioFrame != nullptr;
    }
    if (par->codec_type != AVMEDIA_TYPE_VIDEO)
        return true;
    m_videoFrame = av_frame_alloc();
    // The format may be unknown until the first picture is decoded. YUV 4:2:0 is assumed so that a
    // converter exists, and convertColorSpace() replaces it when the picture turns out different.
    const AVPixelFormat format = m_codecContext->pix_fmt == AV_PIX_FMT_NONE
        ? AV_PIX_FMT_YUV420P
        : m_codecContext->pix_fmt;
    return m_videoFrame && makeScaler(m_codecContext->width, m_codecContext->height, format);
}

// Source and target have the same size, so only the pixel format changes. The size and format are
// remembered for convertColorSpace() to compare with each picture.
bool Decoder::makeScaler(int width, int height, int format)
{
    sws_freeContext(m_scaler);
    const AVPixelFormat source = static_cast<AVPixelFormat>(format);
    m_scaler = sws_getContext(width, height, source, width, height,
                              DecoderRules::conversionTarget(source), SWS_FAST_BILINEAR,
                              nullptr, nullptr, nullptr);
    m_scalerWidth = width;
    m_scalerHeight = height;
    m_scalerFormat = format;
    if (!m_scaler)
        qWarning("Decoder: no converter from %s at %dx%d",
                 av_get_pix_fmt_name(source) ? av_get_pix_fmt_name(source) : "?", width, height);
    return m_scaler != nullptr;
}

// For video this returns 1 with a picture and 0 without one. For audio it returns the packet's
// size, or 1 for sound that came out while draining, and 0 when the codec refused the packet or
// nothing is left. pts goes in as the packet's time and comes back as the time of what was
// decoded; a video call without a picture sets it to -1.
int Decoder::decode(const QByteArray& bytes, double& pts, double duration, unsigned char*,
                    int* outSize, bool* flush, bool* interlaced, bool fast, bool)
{
    if (!m_codecContext || !m_stream)
        return 0;
    if (flush && *flush) {
        // Drops the pictures and references the codec still holds, so nothing from before the
        // flush mixes with what follows. It also ends draining: a drained codec takes no packets
        // until it has been flushed.
        avcodec_flush_buffers(m_codecContext);
        m_clock = 0.0;
        *flush = false;
        m_waitKeyFrame = true;
        m_draining = false;
        m_lastPicturePts = -1.0;
    }
    // A copy with FFmpeg's padding: decoders may read a little past the end of a packet.
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return 0;
    if (!bytes.isEmpty()) {
        if (av_new_packet(packet, bytes.size()) < 0) {
            av_packet_free(&packet);
            return 0;
        }
        std::memcpy(packet->data, bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    int result = 0;
    if (m_codecContext->codec_type == AVMEDIA_TYPE_AUDIO) {
        if ((m_skipSamples > 0 || m_discardSamples > 0) && packet->size > 0) {
            // The codec leaves these samples out itself (libavcodec's skip-samples side data).
            if (uint8_t* trim = av_packet_new_side_data(packet, AV_PKT_DATA_SKIP_SAMPLES, 10)) {
                // Both counts are stored as 32-bit little-endian numbers: 1024 samples to skip
                // become the bytes 00 04 00 00. The last two bytes are the reason codes, left at
                // 0.
                AV_WL32(trim, uint32_t(m_skipSamples));
                AV_WL32(trim + 4, uint32_t(m_discardSamples));
                trim[8] = trim[9] = 0;
            }
        }
        // The counts apply to one packet only; kept longer, they would cut samples out of each
        // later one.
        m_skipSamples = m_discardSamples = 0;
        // With the packet's time the codec moves the time of a frame it trimmed to its first
        // kept sample; a packet without a time (0) follows the clock.
        if (packet->size > 0 && pts != 0.0) {
            m_codecContext->pkt_timebase = m_stream->time_base;
            packet->pts = std::llround(pts / av_q2d(m_stream->time_base));
        }
        result = decodeAudio(packet, pts, outSize);
    } else if (m_codecContext->codec_type == AVMEDIA_TYPE_VIDEO) {
        if (fast) {
            m_codecContext->skip_idct = AVDISCARD_ALL;
            // Only pictures that no other picture refers to are skipped, so the remaining ones
            // still decode from complete references. The context keeps these settings between
            // calls, which is why the other branch sets them all back.
            m_codecContext->skip_frame = AVDISCARD_NONREF;
            m_codecContext->flags2 |= AV_CODEC_FLAG2_FAST;
        } else {
            m_codecContext->skip_idct = AVDISCARD_DEFAULT;
            m_codecContext->skip_frame = AVDISCARD_DEFAULT;
            m_codecContext->flags2 &= ~AV_CODEC_FLAG2_FAST;
        }
        // A time of 0 counts as missing. After a packet at 10.0 s lasting 0.04 s, one without a
        // time gets 10.04; the first packet after a flush gets 0.
        if (pts != 0.0)
            m_clock = pts;
        else
            pts = m_clock;
        if (duration > 0.0)
            m_clock += duration;
        if (packet->size > 0) {
            // Seconds become ticks of the stream: 1.5 s with a time base of 1/90000 is 135000.
            // decodeVideo() converts the picture's stamp back the same way.
            packet->pts = std::llround(pts / av_q2d(m_stream->time_base));
            packet->dts = AV_NOPTS_VALUE;
        }
        if (m_usage != EnumType::DecoderSoftware && m_codecContext->codec_id == AV_CODEC_ID_H264) {
            QMutexLocker lock(&m_mutex);
            result = decodeVideo(packet, pts, interlaced);
        } else {
            result = decodeVideo(packet, pts, interlaced);
        }
    }
    av_packet_free(&packet);
    return result;
}

// Takes one picture from the codec into m_videoFrame and returns 0, or a negative FFmpeg error,
// which includes the codec needing more input or having reached its end.
int Decoder::receiveVideo()
{
    // Into a frame of its own: a call that brings no picture keeps the last one.
    AVFrame* received = av_frame_alloc();
    if (!received)
        return AVERROR(ENOMEM);
    const int got = avcodec_receive_frame(m_codecContext, received);
    if (got < 0) {
        av_frame_free(&received);
        return got;
    }
    if (m_hwDevice && received->format == AV_PIX_FMT_VAAPI) {
        AVFrame* copy = av_frame_alloc();
        int moved = copy ? av_hwframe_transfer_data(copy, received, 0) : AVERROR(ENOMEM);
        // The transfer moves only the pixels. The time, picture type and field flags that
        // decodeVideo() reads come over with this step.
        if (moved >= 0)
            moved = av_frame_copy_props(copy, received);
        av_frame_free(&received);
        if (moved < 0) {
            // A hardware picture that cannot reach main memory is not handed out.
            av_frame_free(&copy);
            return moved;
        }
        received = copy;
    }
    // The move overwrites its target without releasing it, so the previous picture must be let go
    // first or its buffers would leak.
    av_frame_unref(m_videoFrame);
    av_frame_move_ref(m_videoFrame, received);
    av_frame_free(&received);
    return 0;
}

// Hands in one packet and takes out at most one picture. With reordering or frame threads that
// picture usually belongs to an earlier packet, so its time is read from the frame and not from
// the argument.
int Decoder::decodeVideo(AVPacket* packet, double& pts, bool* interlaced)
{
    int got = AVERROR(EAGAIN);
    if (packet->size > 0 || !m_draining) {
        // The end of the stream is announced to the codec once; further empty calls only collect
        // the pictures it still holds.
        if (packet->size == 0)
            m_draining = true;
        int sent = avcodec_send_packet(m_codecContext, packet->size > 0 ? packet : nullptr);
        if (sent == AVERROR(EAGAIN)) {
            // The codec holds a picture first: take it, then hand the packet in.
            got = receiveVideo();
            sent = avcodec_send_packet(m_codecContext, packet);
            if (sent < 0)
                qDebug("Decoder: a video packet was refused after a waiting picture");
        }
    }
    // Skipped when a waiting picture was already taken above, since a second one would replace it
    // before the caller saw it.
    if (got < 0)
        got = receiveVideo();
    if (got < 0) {
        pts = -1.0;
        return 0;
    }
    // The time of the packet the picture came from, carried through the codec's reordering.
    int64_t stamp = m_videoFrame->pts;
    if (stamp == AV_NOPTS_VALUE)
        stamp = m_videoFrame->best_effort_timestamp;
    if (stamp != AV_NOPTS_VALUE) {
        pts = stamp * av_q2d(m_stream->time_base);
    } else if (m_lastPicturePts >= 0.0) {
        // A picture without any time: one frame after the last picture.
        AVRational rate = m_stream->avg_frame_rate.num > 0 ? m_stream->avg_frame_rate
                                                           : m_stream->r_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            rate = AVRational{25, 1};
        // At 25 pictures per second a picture after one at 4.00 s gets 4.04 s. The 25 is also the
        // fallback when the stream states no rate.
        pts = m_lastPicturePts + av_q2d(av_inv_q(rate));
    } else {
        pts = m_clock;
    }
    m_lastPicturePts = pts;
    // After a flush, pictures before the first key frame still count as decoded, but they leave
    // m_fieldOrder and the caller's interlaced flag as they were.
    if (m_waitKeyFrame && m_videoFrame->pict_type != AV_PICTURE_TYPE_I && !m_videoFrame->key_frame)
        return 1;
    m_waitKeyFrame = false;
    m_fieldOrder = DecoderRules::fieldOrder(m_videoFrame->interlaced_frame != 0,
                                            m_videoFrame->top_field_first != 0,
                                            m_codecContext->field_order);
    if (interlaced)
        *interlaced = m_videoFrame->interlaced_frame != 0;
    return 1;
}

// Builds a new frame holding the samples of m_audioFrame followed by those of the other one, and
// puts it in place of m_audioFrame. On false m_audioFrame is unchanged.
bool Decoder::appendAudio(const AVFrame* more)
{
    if (more->format != m_audioFrame->format || more->sample_rate != m_audioFrame->sample_rate
        || more->ch_layout.nb_channels != m_audioFrame->ch_layout.nb_channels)
        return false;
    AVFrame* joined = av_frame_alloc();
    if (!joined)
        return false;
    joined->format = m_audioFrame->format;
    joined->sample_rate = m_audioFrame->sample_rate;
    joined->nb_samples = m_audioFrame->nb_samples + more->nb_samples;
    // The buffer is sized from the format, layout and sample count, so these must be set first.
    // The properties come from the first frame, so the joined one keeps the first one's time.
    if (av_channel_layout_copy(&joined->ch_layout, &m_audioFrame->ch_layout) < 0
        || av_frame_get_buffer(joined, 0) < 0 || av_frame_copy_props(joined, m_audioFrame) < 0) {
        av_frame_free(&joined);
        return false;
    }
    const int channels = joined->ch_layout.nb_channels;
    const AVSampleFormat format = static_cast<AVSampleFormat>(joined->format);
    av_samples_copy(joined->extended_data, m_audioFrame->extended_data, 0, 0,
                    m_audioFrame->nb_samples, channels, format);
    // The offsets count samples, not bytes: after a first part of 1024 samples the second begins
    // at sample 1024 in each plane.
    av_samples_copy(joined->extended_data, more->extended_data, m_audioFrame->nb_samples, 0,
                    more->nb_samples, channels, format);
    av_frame_unref(m_audioFrame);
    av_frame_move_ref(m_audioFrame, joined);
    av_frame_free(&joined);
    return true;
}

int Decoder::decodeAudio(AVPacket* packet, double& pts, int* outSize)
{
    // Remembered because the result reports the whole packet as used even when the codec gave no
    // sound for it yet. In that case outSize is not written, so the caller should set it
    // beforehand.
    const int consumed = packet->size;
    if (packet->size > 0 || !m_draining) {
        if (packet->size == 0)
            m_draining = true;
        const int sent = avcodec_send_packet(m_codecContext, packet->size > 0 ? packet : nullptr);
        if (sent < 0 && sent != AVERROR_EOF)
            return 0;
    }
    av_frame_unref(m_audioFrame);
    if (avcodec_receive_frame(m_codecContext, m_audioFrame) < 0 || m_audioFrame->nb_samples <= 0)
        return consumed;
    // Every further frame of the same packet joins the first one.
    AVFrame* more = av_frame_alloc();
    while (more && avcodec_receive_frame(m_codecContext, more) >= 0) {
        if (!appendAudio(more))
            qDebug("Decoder: an audio frame of another format was dropped");
        av_frame_unref(more);
    }
    av_frame_free(&more);

    if (m_audioFrame->pts != AV_NOPTS_VALUE && m_codecContext->pkt_timebase.num > 0)
        pts = m_audioFrame->pts * av_q2d(m_codecContext->pkt_timebase);
    const int channels = m_audioFrame->ch_layout.nb_channels;
    // Alignment 1 gives the bare sample bytes: 1024 stereo samples take 4096 bytes in 16-bit and
    // 8192 in float.
    const int bytes = av_samples_get_buffer_size(nullptr, channels, m_audioFrame->nb_samples,
                                                 static_cast<AVSampleFormat>(m_audioFrame->format), 1);
    if (outSize)
        *outSize = bytes < 0 ? 0 : bytes;
    if (pts != 0.0)
        m_clock = pts;
    else
        pts = m_clock;
    const int rate = m_audioFrame->sample_rate > 0 ? m_audioFrame->sample_rate : m_codecContext->sample_rate;
    // The clock moves to the end of this sound, ready for a packet without a time: 1024 samples at
    // 48000 Hz starting at 1.0 s set it to about 1.0213 s.
    if (rate > 0)
        m_clock = pts + static_cast<double>(m_audioFrame->nb_samples) / rate;
    // While draining the packet is empty, so 1 stands in for its size to set this result apart
    // from 0, which means no sound.
    return consumed > 0 ? consumed : 1;
}

// Converts the last decoded picture into the caller's picture, whose memory is reused while size
// and format stay the same. The frame is only read, so it can be converted again; rebuild forces a
// new converter.
bool Decoder::convertColorSpace(ConvertedPicture& picture, bool rebuild)
{
    if (!m_scaler || !m_videoFrame || !m_videoFrame->data[0])
        return false;
    const int width = m_videoFrame->width;
    const int height = m_videoFrame->height;
    const int format = m_videoFrame->format;
    // A stream that changes its picture size or format gets a converter to match, so that
    // the conversion never writes past the picture.
    if (rebuild || width != m_scalerWidth || height != m_scalerHeight || format != m_scalerFormat) {
        if (!makeScaler(width, height, format))
            return false;
    }
    if (!picture.allocate(width, height,
                          DecoderRules::conversionTarget(static_cast<AVPixelFormat>(format))))
        return false;
    sws_scale(m_scaler, m_videoFrame->data, m_videoFrame->linesize, 0, height, picture.data,
              picture.linesize);
    return true;
}

bool Decoder::decodeSubtitle(const QByteArray& bytes, double start, double& end,
                             SubtitleRecord& out)
{
    if (!m_stream || m_stream->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE)
        return false;
    if (bytes.isEmpty())
        return true;
    if (m_rawText) {
        // The packet need not end in a zero byte, so the length is bounded by its size; text after
        // a zero byte is left out.
        QString text = QString::fromLocal8Bit(bytes.constData(), qstrnlen(bytes.constData(), bytes.size()));
        text.remove(QLatin1Char('\r'));
        text.remove(QLatin1Char('\n'));
        end += start;
        SubtitleLine line;
        line.text = text;
        out.lines.append(line);
        return true;
    }
    if (!m_codecContext)
        return false;
    AVPacket* packet = av_packet_alloc();
    if (!packet || av_new_packet(packet, bytes.size()) < 0) {
        av_packet_free(&packet);
        return false;
    }
    std::memcpy(packet->data, bytes.constData(), static_cast<size_t>(bytes.size()));
    packet->pts = std::llround(start / av_q2d(m_stream->time_base));
    // Text decoders take the display time from the packet's duration.
    if (end > 0.0)
        packet->duration = std::llround(end / av_q2d(m_stream->time_base));
    AVSubtitle subtitle;
    std::memset(&subtitle, 0, sizeof subtitle);
    int got = 0;
    const int used = avcodec_decode_subtitle2(m_codecContext, &subtitle, &got, packet);
    av_packet_free(&packet);
    if (used <= 0 || !got)
        return true;
    bool result = true;
    for (unsigned i = 0; i < subtitle.num_rects; ++i) {
        const AVSubtitleRect* rect = subtitle.rects[i];
        out.type = rect->type;
        // The display times are in milliseconds: 0 to 3000 with a start of 12.0 s gives an end of
        // 15.0 s.
        end = start + (static_cast<double>(subtitle.end_display_time) - subtitle.start_display_time) / 1000.0;
        switch (rect->type) {
        case SUBTITLE_ASS:
            if (rect->ass)
                SubtitleText::parseAssEvent(QString::fromUtf8(rect->ass), out.lines);
            break;
        case SUBTITLE_TEXT:
            if (rect->text) {
                QString text = QString::fromLocal8Bit(rect->text);
                text.remove(QLatin1Char('\r'));
                for (const QString& part : text.split(QLatin1Char('\n'))) {
                    SubtitleLine line;
                    line.text = part;
                    out.lines.append(line);
                }
            }
            break;
        case SUBTITLE_BITMAP: {
            SubtitleImage image;
            image.rect = QRect(rect->x, rect->y, rect->w, rect->h);
            image.pixels.resize(rect->w * rect->h * 4);
            const auto* palette = reinterpret_cast<const uint32_t*>(rect->data[1]);
            auto* pixels = reinterpret_cast<uint32_t*>(image.pixels.data());
            for (int y = 0; y < rect->h; ++y)
                for (int x = 0; x < rect->w; ++x) {
                    // Source rows are linesize bytes apart, which may exceed the width, while the
                    // target rows are packed. Each source byte is a palette index; one beyond the
                    // palette becomes 0, a fully transparent pixel.
                    const int index = rect->data[0][y * rect->linesize[0] + x];
                    pixels[y * rect->w + x] = index < rect->nb_colors && palette ? palette[index] : 0;
                }
            out.images.append(image);
            break;
        }
        default:
            // An unknown kind makes the result false, but the loop goes on and lines or images
            // from the other rectangles are kept.
            result = false;
            break;
        }
    }
    avsubtitle_free(&subtitle);
    return result;
}

// The decoder keeps ownership: callers must not free the frame, and its contents change with later
// decoding. The result is null for a subtitle stream or before open().
AVFrame* Decoder::getFrame() const
{
    if (m_videoFrame)
        return m_videoFrame;
    return m_audioFrame;
}

int Decoder::videoFormat() const
{
    // 0 stands for no picture yet, but it is also the value of AV_PIX_FMT_YUV420P, so it does not
    // prove that a picture is missing.
    if (!m_videoFrame || !m_videoFrame->data[0])
        return 0;
    return m_videoFrame->format;
}

bool Decoder::tryOpenSubtitle(const QString& mediaPath)
{
    // A parser left open from an earlier file could otherwise answer in decodeSubtitleExternal()
    // before the new one.
    closeAllExternalSubtitles();
    // A network input names no folder here; its name must not make us read local paths.
    if (mediaPath.contains(QLatin1String("://")))
        return false;
    QString dir = QFileInfo(mediaPath).absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    QStringList names;
    subtitlefilenamegenerator().getFileNames(mediaPath, &names);
    // The names are relative to the media's folder, and their order decides: the first file that
    // opens is used and the rest are not tried.
    for (const QString& name : names) {
        if (openSubtitle(dir + name)) {
            m_externalSubtitle = true;
            return true;
        }
    }
    return false;
}

bool Decoder::openSubtitle(const QString& path)
{
    // Lower case makes the choice independent of spelling, so Movie.SRT reaches the same parser as
    // movie.srt. Other suffixes give false.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("smi") || suffix == QLatin1String("sami"))
        return m_samiParser.open(path);
    if (suffix == QLatin1String("ass") || suffix == QLatin1String("ssa"))
        return m_assParser.open(path);
    if (suffix == QLatin1String("srt"))
        return m_srtParser.open(path);
    return false;
}

void Decoder::closeAllExternalSubtitles()
{
    m_assParser.close();
    m_samiParser.close();
    m_srtParser.close();
}

// Takes milliseconds, unlike the seconds used for embedded subtitles. The open parsers are asked
// in the order SAMI, ASS, SRT, and the first one present decides alone: when it has nothing for
// this time, the result is false.
bool Decoder::decodeSubtitleExternal(int timeMs, SubtitleRecord& out)
{
    if (m_samiParser.isExist()) {
        QString className;
        // A SAMI file can carry several languages as classes; only the default class is shown, and
        // of its match only the first text block.
        m_samiParser.getDefaultClassName(&className);
        SAMIParser::Paragraph paragraph;
        if (!m_samiParser.get(className, timeMs, &paragraph))
            return false;
        if (!paragraph.texts.isEmpty()) {
            for (const QString& text : paragraph.texts.first().lines) {
                SubtitleLine line;
                line.text = text;
                out.lines.append(line);
            }
        }
        return true;
    }
    if (m_assParser.isExist()) {
        assparser::Dialog dialog;
        if (!m_assParser.get(timeMs, &dialog))
            return false;
        for (const QString& text : dialog.texts) {
            SubtitleLine line;
            line.text = text;
            // The two side margins become one horizontal shift: 30 left and 10 right give 20,
            // equal margins give 0.
            line.offsetX = dialog.marginL - dialog.marginR;
            line.marginY = dialog.marginV;
            out.lines.append(line);
        }
        return true;
    }
    if (m_srtParser.isExist()) {
        srtparser::Item item;
        if (!m_srtParser.get(timeMs, &item))
            return false;
        for (const QString& text : item.texts) {
            SubtitleLine line;
            line.text = text;
            out.lines.append(line);
        }
        return true;
    }
    return false;
}
