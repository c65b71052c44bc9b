/*
 * Compresses raw pictures to packets through libavcodec. configure() picks the pixel format by
 * codec, sets rate, threads and colour tags, opens the encoder and keeps its extradata. encode()
 * then checks the size of each picture, copies or converts it into m_input, points m_frame at it,
 * sends it and takes the packet back in the same call. The size and field order fixed by
 * configure() serve the later pictures, and m_frameCounter supplies their time stamps.
 */
#include "libencoder/codecs/video/FFmpegVideo.h"

#include "libcommon/threads/CodecThreads.h"
#include "libencoder/codecs/CodecTables.h"
#include "libencoder/codecs/video/ColourTags.h"
#include "libencoder/core/PresetValues.h"

#include <QDebug>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

namespace {
// Maps the settings' field number to libavcodec's order: 1 is top field first, 2 is bottom field
// first, and numbers outside 0 to 2 count as unknown.
AVFieldOrder fieldOrderOf(int field)
{
    switch (field) {
    case 0: return AV_FIELD_PROGRESSIVE;
    case 1: return AV_FIELD_TT;
    case 2: return AV_FIELD_BB;
    default: return AV_FIELD_UNKNOWN;
    }
}
} // namespace

FFmpegVideo::~FFmpegVideo()
{
    // These calls accept pointers that are still null, so an object that was never configured can
    // be destroyed too.
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
}

bool FFmpegVideo::initialize(CodecPreset* preset)
{
    return preset && configure(settingsFromPreset(*preset));
}

// While no codec is open there is no context to read, and these getters answer -1 or 0 instead.
int FFmpegVideo::codecPixelFormat() const { return m_codec ? m_codec->pix_fmt : -1; }
int FFmpegVideo::timeBaseNum() const { return m_codec ? m_codec->time_base.num : 0; }
int FFmpegVideo::timeBaseDen() const { return m_codec ? m_codec->time_base.den : 0; }
int FFmpegVideo::profile() const { return m_codec ? m_codec->profile : -1; }

bool FFmpegVideo::configure(const OutputSettings& settings)
{
    m_settings = settings;
    // av_guess_format() can match by file name extension, so the container becomes an invented
    // name: "mov" is looked up as "file.mov".
    const QByteArray probeName = ("file." + settings.container).toUtf8();
    const AVOutputFormat* format = av_guess_format(nullptr, probeName.constData(), nullptr);
    if (!format) {
        qDebug("FFMPEG: Could not find suitable output format\n");
        return false;
    }
    const AVCodecID id = AVCodecID(CodecTables::codecIdFromName(settings.video.codec));
    const VideoSettings& v = settings.video;
    if (v.width <= 0 || v.height <= 0 || v.frameRate <= 0)
        return false;

    AVPixelFormat pixFmt = AV_PIX_FMT_YUV420P;
    // supportFormat() reports this number while encode() measures pictures by pixFmt, so the two
    // must be changed in pairs.
    m_inputFormat = 1;
    if (id == AV_CODEC_ID_MJPEG) {
        pixFmt = AV_PIX_FMT_YUVJ420P;
    } else if (id == AV_CODEC_ID_PRORES) {
        pixFmt = AV_PIX_FMT_YUV422P10LE;
        m_inputFormat = 4;
    } else if (id == AV_CODEC_ID_QTRLE) {
        pixFmt = AV_PIX_FMT_ARGB;
        m_inputFormat = 19;
    }

    const AVCodec* encoder = avcodec_find_encoder(id);
    if (!encoder)
        return false;
    m_codec = avcodec_alloc_context3(encoder);
    if (!m_codec)
        return false;
    m_codec->codec_type = AVMEDIA_TYPE_VIDEO;
    m_codec->bit_rate = int64_t(v.bitRate) * 1000;
    m_codec->width = v.width;
    m_codec->height = v.height;
    m_codec->pix_fmt = pixFmt;
    const int r = int(std::lround(v.frameRate));
    m_codec->time_base = AVRational{1001, r * 1000};
    m_fieldOrder = fieldOrderOf(v.field);
    m_codec->field_order = AVFieldOrder(m_fieldOrder);
    // Containers with this flag keep codec headers outside the packets; the encoder then puts them
    // in extradata, which is copied to m_extra below.
    if (format->flags & AVFMT_GLOBALHEADER)
        m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    m_codec->thread_count = CodecThreads::count();
    // Slice threads only: frame threads would hold frames back, and the last ones of a
    // recording would never reach the file.
    m_codec->thread_type = FF_THREAD_SLICE;
    // For ProRes the quality setting carries the profile number.
    if (id == AV_CODEC_ID_PRORES)
        m_codec->profile = v.quality;
    // the colour the pictures hold, into the codec's own headers where it has a place for it
    const ColourTags tags = colourTagsFor(id);
    m_codec->color_primaries = tags.primaries;
    m_codec->color_trc = tags.transfer;
    m_codec->colorspace = tags.matrix;
    m_codec->color_range = tags.range;
    if (id == AV_CODEC_ID_MJPEG && m_codec->bit_rate > 0) {
        // The bit rate as a ceiling, not only an average: a small buffer (a quarter second, at
        // least three frames) makes the rate control encode a frame again more coarsely when it
        // would not fit. Intra-only frames stand alone, so a small buffer costs no quality.
        const int64_t perFrame = m_codec->bit_rate / std::max(1, r);
        m_codec->rc_max_rate = m_codec->bit_rate;
        // At 20,000 kbit/s and 30 frames a second, a quarter second is 5,000,000 bits and three
        // frames are 1,999,998, so the quarter second wins. Below 12 frames a second the three
        // frames are larger.
        m_codec->rc_buffer_size = int(std::min<int64_t>(INT_MAX, std::max(m_codec->bit_rate / 4, perFrame * 3)));
        m_codec->rc_initial_buffer_occupancy = m_codec->rc_buffer_size * 3 / 4;
    }
    if (avcodec_open2(m_codec, encoder, nullptr) < 0) {
        avcodec_free_context(&m_codec);
        return false;
    }
    if (m_codec->extradata_size > 0) {
        if (m_codec->extradata_size > int(sizeof(m_extra))) {
            qDebug() << "FFmpegVideo: codec configuration longer than" << sizeof(m_extra) << "bytes";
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

bool FFmpegVideo::encode(unsigned char* in, unsigned inSize, int inFormat, unsigned char* out, unsigned& outSize,
                         unsigned& key, long long& pts, long long& dts)
{
    if (!m_codec || !in || !out)
        return false;
    const int w = m_settings.video.width, h = m_settings.video.height;
    // Planes are tightly packed, without row padding: 1920 x 1080 takes 3,110,400 bytes in 4:2:0
    // and 8,294,400 in ARGB. A longer input is accepted.
    const int needed = av_image_get_buffer_size(m_codec->pix_fmt, w, h, 1);
    if (needed <= 0 || inSize < unsigned(needed)) {
        qDebug() << "FFmpegVideo::encode: frame of" << inSize << "bytes, expected" << needed;
        return false;
    }
    if (m_codec->codec_id == AV_CODEC_ID_MJPEG) {
        // JPEG readers take full-range BT.601: the pictures are converted, not only tagged
        m_input.resize(size_t(needed));
        // The conversion cannot work in place, so it writes to m_input, which must already have
        // its full size.
        limited709To601(in, m_input.data(), w, h, true);
    } else {
        m_input.assign(in, in + inSize);
    }
    m_frame->width = w;
    m_frame->height = h;
    m_frame->format = m_codec->pix_fmt;
    m_frame->interlaced_frame = m_fieldOrder != AV_FIELD_PROGRESSIVE ? 1 : 0;
    m_frame->top_field_first = m_fieldOrder == AV_FIELD_TT ? 1 : 0;
    m_frame->quality = 0;
    m_frame->pict_type = AV_PICTURE_TYPE_I;
    // some codecs (ProRes) write the colour of each frame into its header
    m_frame->color_primaries = m_codec->color_primaries;
    m_frame->color_trc = m_codec->color_trc;
    m_frame->colorspace = m_codec->colorspace;
    m_frame->color_range = m_codec->color_range;
    // Time stamps count pictures in units of time_base. The counter moves on before the send, so a
    // picture that fails there leaves a gap.
    m_frame->pts = m_frameCounter;
    // Copies no pixels: the plane pointers lead into m_input, which must not be resized before the
    // frame is sent.
    av_image_fill_arrays(m_frame->data, m_frame->linesize, m_input.data(), m_codec->pix_fmt, w, h, 1);
    ++m_frameCounter;
    if (avcodec_send_frame(m_codec, m_frame) < 0)
        return false;
    // A picture whose packet is not ready at once counts as failed, so the encoder must not hold
    // pictures back.
    if (avcodec_receive_packet(m_codec, m_packet) < 0)
        return false;
    const unsigned capacity = outputCapacity();
    // A capacity of 0 skips the check. A packet that is too long is dropped whole, and outSize,
    // key, pts and dts keep the caller's values.
    if (capacity && unsigned(m_packet->size) > capacity) {
        qDebug() << "FFmpegVideo::encode: packet of" << m_packet->size << "bytes does not fit";
        av_packet_unref(m_packet);
        return false;
    }
    std::memcpy(out, m_packet->data, size_t(m_packet->size));
    outSize = unsigned(m_packet->size);
    // key is raised here but never cleared, so the caller sets it to 0 beforehand.
    if (m_packet->flags & AV_PKT_FLAG_KEY)
        key = 1;
    pts = m_packet->pts;
    dts = m_packet->dts;
    av_packet_unref(m_packet);
    return true;
}
