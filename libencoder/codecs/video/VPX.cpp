#include "libencoder/codecs/video/VPX.h"

#include "libcommon/threads/CodecThreads.h"
#include "libencoder/codecs/video/ColourTags.h"
#include "libencoder/core/PresetValues.h"

#include <QDebug>
#include <algorithm>
#include <cstring>

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

extern "C" {
#include <libavutil/rational.h>
}

VPX::VPX() : m_codec(std::make_unique<vpx_codec_ctx>()), m_config(std::make_unique<vpx_codec_enc_cfg>())
{
    std::memset(m_codec.get(), 0, sizeof(vpx_codec_ctx));
    std::memset(m_config.get(), 0, sizeof(vpx_codec_enc_cfg));
}

VPX::~VPX()
{
    if (m_open && vpx_codec_destroy(m_codec.get()) != VPX_CODEC_OK)
        qDebug("%s: %s\n", "Failed to destroy codec", vpx_codec_error_detail(m_codec.get()));
}

bool VPX::initialize(CodecPreset* preset)
{
    return preset && configure(settingsFromPreset(*preset));
}

int VPX::maxKeyFrameDistance() const { return int(m_config->kf_max_dist); }
int VPX::timeBaseNum() const { return m_config->g_timebase.num; }
int VPX::timeBaseDen() const { return m_config->g_timebase.den; }

bool VPX::configure(const OutputSettings& settings)
{
    m_settings = settings;
    const VideoSettings& v = settings.video;
    vpx_codec_iface_t* iface = nullptr;
    if (v.codec == QLatin1String("VP8"))
        iface = vpx_codec_vp8_cx();
    else if (v.codec == QLatin1String("VP9"))
        iface = vpx_codec_vp9_cx();
    vpx_codec_err_t rc = iface ? vpx_codec_enc_config_default(iface, m_config.get(), 0) : VPX_CODEC_INVALID_PARAM;
    if (rc != VPX_CODEC_OK) {
        qDebug("Failed to get config: %s\n", vpx_codec_err_to_string(rc));
        return false;
    }
    if (v.width <= 0 || v.height <= 0 || v.frameRate <= 0)
        return false;
    const int threads = CodecThreads::processors();
    qDebug() << "VPX::initialize : threads" << threads;
    // One thread per 640x360 of picture: libvpx's row threads wait on each other by spinning,
    // and more of them than the picture has work for only burn a loaded machine's time.
    const int byArea = std::max(1, (v.width * v.height) / (640 * 360));
    m_config->g_threads = unsigned(std::max(1, std::min({threads, 8, byArea})));
    m_config->rc_target_bitrate = unsigned(v.bitRate);
    m_config->g_w = unsigned(v.width);
    m_config->g_h = unsigned(v.height);
    const AVRational rate = av_d2q(v.frameRate, 1001000);
    m_config->g_timebase.num = rate.den;
    m_config->g_timebase.den = rate.num;
    m_config->g_pass = VPX_RC_ONE_PASS;
    // A constant-rate stream that keeps every picture: libvpx's buffer model over one second
    // of the rate (as the x264 helper's), starting at half and aiming at 0.6 of it, holds the
    // rate by the quantiser, with the whole range open; no frame is dropped to make room, a
    // recording keeps every frame. The defaults (VBR, a six-second buffer) let busy pictures
    // run at several times the set rate for seconds.
    m_config->rc_end_usage = VPX_CBR;
    m_config->rc_buf_sz = 1000;
    m_config->rc_buf_initial_sz = 500;
    m_config->rc_buf_optimal_sz = 600;
    m_config->rc_dropframe_thresh = 0;
    m_config->rc_min_quantizer = 0;
    m_config->rc_max_quantizer = 63;
    m_config->rc_undershoot_pct = 50;
    m_config->rc_overshoot_pct = 50;
    m_config->rc_resize_allowed = 0; // the stream keeps the size the container declares
    m_config->kf_min_dist = 0;
    m_config->kf_max_dist = unsigned(int(v.keyFrame * v.frameRate));
    // No look-ahead: a live encoder must give each frame back at once, and frames still held
    // at the end of a recording would be lost.
    m_config->g_lag_in_frames = 0;
    if (vpx_codec_enc_init(m_codec.get(), iface, m_config.get(), 0) != VPX_CODEC_OK) {
        qDebug("%s: %s\n", "Failed to initialize encoder", vpx_codec_error_detail(m_codec.get()));
        return false;
    }
    m_open = true;
    m_softener.configure(v.bitRate * 1000.0, v.frameRate, int(m_config->rc_max_quantizer));
    // Real-time speed; libvpx's default is far too slow for live HD.
    // VP8 at a fixed speed (a negative value): left to choose, it runs faster modes on a loaded
    // machine that spend far more bits on busy pictures than the rate has.
    vpx_codec_control(m_codec.get(), VP8E_SET_CPUUSED, v.codec == QLatin1String("VP8") ? -8 : 8);
    if (v.codec == QLatin1String("VP9")) {
        // the pictures are limited-range BT.709, and the stream says so (VP8 streams are BT.601
        // by definition: their pictures are converted in encode())
        vpx_codec_control(m_codec.get(), VP9E_SET_COLOR_SPACE, int(VPX_CS_BT_709));
        vpx_codec_control(m_codec.get(), VP9E_SET_COLOR_RANGE, 0);
    }
    // a key frame may take three frames' share, not the buffer
    vpx_codec_control(m_codec.get(), VP8E_SET_MAX_INTRA_BITRATE_PCT, 300);
    return true;
}

bool VPX::encode(unsigned char* in, unsigned inSize, int inFormat, unsigned char* out, unsigned& outSize,
                 unsigned& key, long long& pts, long long& dts)
{
    if (!m_open || !in || !out)
        return false;
    const int w = m_settings.video.width, h = m_settings.video.height;
    if (inSize < unsigned(w) * unsigned(h) * 3 / 2)
        return false;
    if (m_settings.video.codec == QLatin1String("VP8")) {
        // VP8 streams are BT.601 by definition (readers take no tag from a container for it)
        m_converted.resize(size_t(w) * size_t(h) * 3 / 2);
        limited709To601(in, m_converted.data(), w, h, false);
        in = m_converted.data();
    }
    in = const_cast<unsigned char*>(m_softener.apply(in, w, h));
    vpx_image_t image;
    if (!vpx_img_wrap(&image, VPX_IMG_FMT_I420, unsigned(w), unsigned(h), 1, in))
        return false;
    image.planes[VPX_PLANE_Y] = in;
    image.planes[VPX_PLANE_U] = in + w * h;
    image.planes[VPX_PLANE_V] = in + w * h + w * h / 4;
    image.stride[VPX_PLANE_Y] = w;
    image.stride[VPX_PLANE_U] = w / 2;
    image.stride[VPX_PLANE_V] = w / 2;
    m_dropped = false;
    const long long frame = m_frameCounter++;
    // key frames by the clock
    const int interval = int(m_config->kf_max_dist);
    const bool keyDue = interval > 0 && m_framesSinceKey + 1 >= interval;
    const vpx_enc_frame_flags_t flags = (m_keyRequested.exchange(false) || keyDue) ? VPX_EFLAG_FORCE_KF : 0;
    const vpx_codec_err_t rc = vpx_codec_encode(m_codec.get(), &image, frame, 1, flags, VPX_DL_REALTIME);
    if (rc != VPX_CODEC_OK) {
        qDebug("%s: %s\n", "Failed to encode frame", vpx_codec_error_detail(m_codec.get()));
        return false;
    }
    const unsigned capacity = outputCapacity() ? outputCapacity() : inSize;
    vpx_codec_iter_t iter = nullptr;
    while (const vpx_codec_cx_pkt_t* pkt = vpx_codec_get_cx_data(m_codec.get(), &iter)) {
        if (pkt->kind != VPX_CODEC_CX_FRAME_PKT)
            continue;
        if (outSize + pkt->data.frame.sz > capacity) {
            qDebug() << "VPX::encode: packet does not fit";
            return false;
        }
        std::memcpy(out + outSize, pkt->data.frame.buf, pkt->data.frame.sz);
        outSize += unsigned(pkt->data.frame.sz);
        if (pkt->data.frame.flags & VPX_FRAME_IS_KEY)
            key = 1;
    }
    // no look-ahead and no frame dropping: a frame without a packet is one libvpx let go anyway
    m_dropped = outSize == 0;
    if (outSize > 0) {
        int quantiser = -1;
        if (vpx_codec_control(m_codec.get(), VP8E_GET_LAST_QUANTIZER_64, &quantiser) != VPX_CODEC_OK)
            quantiser = -1;
        m_softener.sent(outSize, key != 0, quantiser);
    }
    if (key)
        m_framesSinceKey = 0;
    else
        ++m_framesSinceKey;
    return true;
}
