/*
 * Encodes NV12 frames to H.264 on the graphics device through libavcodec's h264_vaapi. configure()
 * or initialize() stores the settings and calls open(), which builds the device, the codec
 * context, the frame pool and the reusable frames and packet. Each encode() then uploads one
 * picture to a device frame, sends it and collects at most one packet. close() releases
 * everything, and runs before each open() as well as on destruction, so a half-built session is
 * left for it to clean up.
 */
#include "libencoder/hardware/linux/AppleH264.h"

#include "libencoder/core/PresetValues.h"

#include <QByteArray>
#include <QDebug>
#include <QFileInfo>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
#include <libavutil/imgutils.h>
}

AppleH264::~AppleH264()
{
    close();
}

// The FFmpeg free functions accept null and reset the pointer, so this works after a partial
// open() and when called twice.
void AppleH264::close()
{
    av_frame_free(&m_software);
    av_frame_free(&m_hardware);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    av_buffer_unref(&m_device);
}

QString AppleH264::deviceName()
{
    const QByteArray env = qgetenv("TQ_VAAPI_DEVICE");
    return env.isEmpty() ? QStringLiteral("/dev/dri/renderD128") : QString::fromLocal8Bit(env);
}

bool AppleH264::enableCheck()
{
    if (!avcodec_find_encoder_by_name("h264_vaapi") || !QFileInfo::exists(deviceName()))
        return false;
    // An encoder name and a device node do not prove that the driver can encode, so a real session
    // is opened; the destructor closes it.
    AppleH264 probe;
    return probe.open(1920, 1080, nullptr);
}

bool AppleH264::initialize(CodecPreset* preset)
{
    return preset && configure(settingsFromPreset(*preset));
}

bool AppleH264::configure(const OutputSettings& settings)
{
    m_settings = settings;
    if (!avcodec_find_encoder_by_name("h264_vaapi") || !QFileInfo::exists(deviceName()))
        return false; // no hardware: the caller falls back without a message
    return open(settings.video.width, settings.video.height, &settings);
}

bool AppleH264::open(int width, int height, const OutputSettings* settings)
{
    close();
    const AVCodec* encoder = avcodec_find_encoder_by_name("h264_vaapi");
    if (!encoder)
        return false;
    const QByteArray device = deviceName().toLocal8Bit();
    if (av_hwdevice_ctx_create(&m_device, AV_HWDEVICE_TYPE_VAAPI, device.constData(), nullptr, 0) < 0)
        return false;
    m_codec = avcodec_alloc_context3(encoder);
    if (!m_codec)
        return false;
    const double fps = settings && settings->video.frameRate > 0 ? settings->video.frameRate : 30.0;
    const int n = int(std::lround(fps));
    // A fractional rate is taken as an NTSC one: 29.97 gives n = 30 and d = 1001, so 30000/1001,
    // while 25 gives 25000/1000.
    const int d = fps != std::floor(fps) ? 1001 : 1000;
    m_codec->width = width;
    m_codec->height = height;
    m_codec->time_base = AVRational{d, n * 1000};
    m_codec->framerate = AVRational{n * 1000, d};
    m_codec->pix_fmt = AV_PIX_FMT_VAAPI;
    m_codec->max_b_frames = 0;
    m_codec->color_range = AVCOL_RANGE_MPEG;
    m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (settings) {
        m_codec->bit_rate = int64_t(settings->video.bitRate) * 1000;
        // Truncated to whole frames: 2 at 29.97 fps gives 59. Zero keeps libavcodec's default.
        const int g = int(settings->video.keyFrame * fps);
        if (g > 0)
            m_codec->gop_size = g;
    }
    AVBufferRef* frames = av_hwframe_ctx_alloc(m_device);
    if (!frames)
        return false;
    auto* fc = reinterpret_cast<AVHWFramesContext*>(frames->data);
    fc->format = AV_PIX_FMT_VAAPI;
    fc->sw_format = AV_PIX_FMT_NV12;
    fc->width = width;
    fc->height = height;
    fc->initial_pool_size = 8;
    if (av_hwframe_ctx_init(frames) < 0) {
        av_buffer_unref(&frames);
        return false;
    }
    // The codec context owns the reference from here on, so later failures must not release it
    // separately.
    m_codec->hw_frames_ctx = frames;
    if (avcodec_open2(m_codec, encoder, nullptr) < 0)
        return false;
    // The global header flag puts the parameter sets in extradata, which is filled by
    // avcodec_open2(); extraData() returns this copy.
    if (m_codec->extradata_size > 0 && m_codec->extradata_size <= int(sizeof(m_extra))) {
        std::memcpy(m_extra, m_codec->extradata, size_t(m_codec->extradata_size));
        m_extraSize = m_codec->extradata_size;
    }
    m_software = av_frame_alloc();
    m_hardware = av_frame_alloc();
    m_packet = av_packet_alloc();
    return m_software && m_hardware && m_packet;
}

bool AppleH264::encode(unsigned char* in, unsigned inSize, int inFormat, unsigned char* out, unsigned& outSize,
                       unsigned& key, long long& pts, long long& dts)
{
    if (!m_codec || !in || !out)
        return false;
    const int w = m_settings.video.width, h = m_settings.video.height;
    if (inFormat != 7 || inSize < unsigned(w * h * 3 / 2)) {
        qWarning("AppleH264: only whole NV12 frames are encoded");
        return false;
    }
    m_software->format = AV_PIX_FMT_NV12;
    m_software->width = w;
    m_software->height = h;
    // Only sets pointers into the caller's buffer; the transfer below does the copying.
    av_image_fill_arrays(m_software->data, m_software->linesize, in, AV_PIX_FMT_NV12, w, h, 1);
    av_frame_unref(m_hardware);
    if (av_hwframe_get_buffer(m_codec->hw_frames_ctx, m_hardware, 0) < 0
        || av_hwframe_transfer_data(m_hardware, m_software, 0) < 0)
        return false;
    // One tick of the time base per frame.
    m_hardware->pts = m_frameCounter++;
    if (avcodec_send_frame(m_codec, m_hardware) < 0)
        return false;
    // The encoder has already taken the frame, so its packet can still come out of a later call.
    if (avcodec_receive_packet(m_codec, m_packet) < 0)
        return false;
    const unsigned capacity = outputCapacity();
    if (capacity && unsigned(m_packet->size) > capacity) {
        av_packet_unref(m_packet);
        return false;
    }
    std::memcpy(out, m_packet->data, size_t(m_packet->size));
    outSize = unsigned(m_packet->size);
    // key is only raised, never cleared, and pts and dts are left untouched.
    if (m_packet->flags & AV_PKT_FLAG_KEY)
        key = 1;
    av_packet_unref(m_packet);
    return true;
}
