/*
 * Fixed mappings from FFmpeg's format, field and codec values to the choices a decoder makes. They
 * keep no state, and a value without a case of its own takes the switch's default.
 */
#include "libkinetengine/playback/decode/DecoderRules.h"

#include <algorithm>

namespace DecoderRules {

AVPixelFormat conversionTarget(AVPixelFormat source)
{
    switch (source) {
    case AV_PIX_FMT_ARGB:
    case AV_PIX_FMT_RGBA:
    case AV_PIX_FMT_ABGR:
    case AV_PIX_FMT_BGRA:
    case AV_PIX_FMT_YUVA420P:
    case AV_PIX_FMT_YUVA444P10LE:
    case AV_PIX_FMT_YUVA444P12LE:
        return AV_PIX_FMT_BGRA;
    case AV_PIX_FMT_YUV422P10LE:
        return AV_PIX_FMT_YUV422P;
    default:
        return AV_PIX_FMT_YUV420P;
    }
}

AVSampleFormat requestedSampleFormat(AVSampleFormat codecFormat)
{
    switch (codecFormat) {
    case AV_SAMPLE_FMT_S16P:
        return AV_SAMPLE_FMT_S16;
    case AV_SAMPLE_FMT_FLTP:
        return AV_SAMPLE_FMT_FLT;
    default:
        return AV_SAMPLE_FMT_NONE;
    }
}

// The picture's own flags win. The codec's order counts only for a picture not flagged interlaced,
// so such a picture with AV_FIELD_BB still gives 2.
int fieldOrder(bool interlaced, bool topFieldFirst, AVFieldOrder codecOrder)
{
    if (interlaced)
        return topFieldFirst ? 1 : 2;
    switch (codecOrder) {
    case AV_FIELD_TT:
    case AV_FIELD_TB:
        return 1;
    case AV_FIELD_BB:
    case AV_FIELD_BT:
        return 2;
    default:
        return 0;
    }
}

bool isSupportHWCodecID(int codecId)
{
    return codecId == AV_CODEC_ID_H264;
}

} // namespace DecoderRules
