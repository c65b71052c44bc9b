#include "libencoder/codecs/video/OpenH264.h"

#include "libencoder/core/PresetValues.h"

#include <QDebug>
#include <cmath>
#include <cstring>

#include <wels/codec_api.h>

namespace {

// The library's allowance for a slice's NAL header, start code and emulation-prevention bytes
// beyond the slice size it aims at.
constexpr int kNalOverhead = 64;

} // namespace

OpenH264::~OpenH264()
{
    closeCodec();
}

void OpenH264::closeCodec()
{
    if (m_encoder) {
        m_encoder->Uninitialize();
        WelsDestroySVCEncoder(m_encoder);
        m_encoder = nullptr;
    }
}

bool OpenH264::limitNalUnitSize(int bytes)
{
    if (bytes <= 2 * kNalOverhead)
        return false;
    const int before = m_largestNalUnit;
    m_largestNalUnit = bytes;
    if (!m_encoder)
        return true; // taken when the codec opens
    closeCodec();
    if (openCodec())
        return true;
    qDebug() << "OpenH264::limitNalUnitSize() : the library refuses slices of" << bytes << "bytes";
    m_largestNalUnit = before;
    closeCodec();
    openCodec(); // as it was
    return false;
}

bool OpenH264::initialize(CodecPreset* preset)
{
    return preset && configure(settingsFromPreset(*preset));
}

bool OpenH264::configure(const OutputSettings& settings)
{
    m_settings = settings;
    const VideoSettings& v = settings.video;
    if (v.width <= 0 || v.height <= 0 || v.frameRate <= 0 || (v.width & 1) || (v.height & 1)) {
        qDebug() << "OpenH264::openCodec() : unsupported picture" << v.width << "x" << v.height;
        return false;
    }
    return openCodec();
}

bool OpenH264::openCodec()
{
    const VideoSettings& v = m_settings.video;
    if (WelsCreateSVCEncoder(&m_encoder) != 0 || !m_encoder) {
        qDebug("OpenH264::openCodec() : Unable to create encoder");
        m_encoder = nullptr;
        return false;
    }
    int traceLevel = WELS_LOG_ERROR; // the library's own notes go nowhere near stdout
    m_encoder->SetOption(ENCODER_OPTION_TRACE_LEVEL, &traceLevel);
    SEncParamExt param;
    std::memset(&param, 0, sizeof(param));
    m_encoder->GetDefaultParams(&param);
    param.iUsageType = CAMERA_VIDEO_REAL_TIME;
    param.iPicWidth = v.width;
    param.iPicHeight = v.height;
    param.iTargetBitrate = v.bitRate * 1000;
    param.iMaxBitrate = v.bitRate * 1000;
    param.iRCMode = RC_BITRATE_MODE;
    param.fMaxFrameRate = float(v.frameRate);
    param.iTemporalLayerNum = 1;
    param.iSpatialLayerNum = 1;
    SSpatialLayerConfig& layer = param.sSpatialLayers[0];
    layer.iVideoWidth = v.width;
    layer.iVideoHeight = v.height;
    layer.fFrameRate = float(v.frameRate);
    layer.iSpatialBitrate = v.bitRate * 1000;
    layer.iMaxSpatialBitrate = v.bitRate * 1000;
    const bool baseline = v.profile == 66;
    layer.uiProfileIdc = baseline ? PRO_BASELINE : PRO_MAIN;
    layer.uiLevelIdc = LEVEL_UNKNOWN;
    // the pictures are limited-range BT.709, and the stream says so
    layer.bVideoSignalTypePresent = true;
    layer.uiVideoFormat = VF_UNDEF;
    layer.bFullRange = false;
    layer.bColorDescriptionPresent = true;
    layer.uiColorPrimaries = CP_BT709;
    layer.uiTransferCharacteristics = TRC_BT709;
    layer.uiColorMatrix = CM_BT709;
    if (m_largestNalUnit > 0) {
        // Slices end before they pass the size; the library never makes a NAL unit above
        // uiMaxNalSize.
        layer.sSliceArgument.uiSliceMode = SM_SIZELIMITED_SLICE;
        layer.sSliceArgument.uiSliceSizeConstraint = unsigned(m_largestNalUnit - kNalOverhead);
        param.uiMaxNalSize = unsigned(m_largestNalUnit);
    } else {
        layer.sSliceArgument.uiSliceMode = SM_SINGLE_SLICE;
        layer.sSliceArgument.uiSliceNum = 1;
    }
    m_complexity = v.quality != 0 ? HIGH_COMPLEXITY : LOW_COMPLEXITY;
    param.iComplexityMode = ECOMPLEXITY_MODE(m_complexity);
    m_intraPeriod = int(v.keyFrame * v.frameRate);
    param.uiIntraPeriod = unsigned(m_intraPeriod);
    param.eSpsPpsIdStrategy = CONSTANT_ID;
    param.bPrefixNalAddingCtrl = false;
    param.iEntropyCodingModeFlag = baseline ? 0 : 1; // CABAC is not in the baseline profile
    // Every picture is encoded: a recording keeps every frame, so the rate control holds the
    // rate by the quantiser alone, with the whole range open (the library's default range stops
    // short of the coarse end, and busy pictures would then run far above the set rate).
    param.bEnableFrameSkip = false;
    param.iMinQp = 12;
    param.iMaxQp = 51;
    // Fresh detail in every picture (noise, confetti, water) is not a cut: the scene-change
    // detector would start a key frame every dozen frames there, each costing as much as a
    // second of the rate. Key frames come with the intra period and on request.
    param.bEnableSceneChangeDetect = false;
    param.bEnableLongTermReference = false;
    param.iLtrMarkPeriod = 30;
    param.iMultipleThreadIdc = 0;
    param.iLoopFilterDisableIdc = 0;
    param.bEnableDenoise = false;
    param.bEnableBackgroundDetection = true;
    param.bEnableAdaptiveQuant = true;
    if (m_encoder->InitializeExt(&param) != 0) {
        qDebug("OpenH264::openCodec() : Initialize failed");
        WelsDestroySVCEncoder(m_encoder);
        m_encoder = nullptr;
        return false;
    }
    // the library's statistics give no quantiser to go by: the softener goes by the rate alone
    m_softener.configure(v.bitRate * 1000.0, v.frameRate, -1);
    int videoFormat = videoFormatI420;
    m_encoder->SetOption(ENCODER_OPTION_DATAFORMAT, &videoFormat);

    SFrameBSInfo info;
    std::memset(&info, 0, sizeof(info));
    if (m_encoder->EncodeParameterSets(&info) != 0 || info.iLayerNum < 1) {
        qDebug("OpenH264::openCodec() : parameter sets not available");
        return false;
    }
    const SLayerBSInfo& first = info.sLayerInfo[0];
    int total = 0;
    for (int i = 0; i < first.iNalCount; ++i)
        total += first.pNalLengthInByte[i];
    if (total > int(sizeof(m_extra))) {
        qDebug() << "OpenH264::openCodec() : parameter sets of" << total << "bytes do not fit";
        return false;
    }
    std::memcpy(m_extra, first.pBsBuf, size_t(total));
    m_extraSize = total;
    return true;
}

bool OpenH264::encode(unsigned char* in, unsigned inSize, int inFormat, unsigned char* out, unsigned& outSize,
                      unsigned& key, long long& pts, long long& dts)
{
    if (!m_encoder || !in || !out)
        return false;
    const int w = m_settings.video.width, h = m_settings.video.height;
    const unsigned needed = unsigned(w) * unsigned(h) * 3 / 2;
    if (inSize < needed) {
        qDebug() << "OpenH264::encode() : frame of" << inSize << "bytes, expected" << needed;
        return false;
    }
    const unsigned char* picture = m_softener.apply(in, w, h);
    m_input.assign(picture, picture + needed);
    SSourcePicture pic;
    std::memset(&pic, 0, sizeof(pic));
    pic.iColorFormat = videoFormatI420;
    pic.iPicWidth = w;
    pic.iPicHeight = h;
    pic.iStride[0] = w;
    pic.iStride[1] = w / 2;
    pic.iStride[2] = w / 2;
    pic.pData[0] = m_input.data();
    pic.pData[1] = m_input.data() + w * h;
    pic.pData[2] = m_input.data() + w * h + w * h / 4;
    // the rate control measures its window in milliseconds of the frames' own time
    pic.uiTimeStamp = (long long)std::llround(double(m_frameCounter) * 1000.0 / m_settings.video.frameRate);
    ++m_frameCounter;

    // The library counts its intra period in coded frames; should it ever skip one, the key
    // frames would come ever later, so they are asked for by the clock.
    const bool keyDue = m_intraPeriod > 0 && m_framesSinceKey + 1 >= m_intraPeriod;
    if (m_keyRequested.exchange(false) || keyDue)
        m_encoder->ForceIntraFrame(true);
    m_dropped = false;
    SFrameBSInfo info;
    std::memset(&info, 0, sizeof(info));
    if (m_encoder->EncodeFrame(&pic, &info) != cmResultSuccess) {
        qDebug("OpenH264::encode() : EncodeFrame failed");
        return false;
    }
    if (info.eFrameType == videoFrameTypeSkip || info.iLayerNum < 1) {
        qDebug("OpenH264::encode() : frame skipped");
        m_dropped = true;
        ++m_framesSinceKey;
        return true;
    }
    // The picture's slices, in order; the parameter sets the library puts before a key frame
    // are left out (they are the extra data). Slices cut by size may come in several layers.
    int total = 0;
    for (int l = 0; l < info.iLayerNum; ++l) {
        const SLayerBSInfo& layer = info.sLayerInfo[l];
        if (layer.uiLayerType != VIDEO_CODING_LAYER)
            continue;
        for (int i = 0; i < layer.iNalCount; ++i)
            total += layer.pNalLengthInByte[i];
    }
    const unsigned capacity = outputCapacity();
    if (capacity && unsigned(total) > capacity) {
        qDebug() << "OpenH264::encode() : packet of" << total << "bytes does not fit";
        return false;
    }
    int at = 0;
    for (int l = 0; l < info.iLayerNum; ++l) {
        const SLayerBSInfo& layer = info.sLayerInfo[l];
        if (layer.uiLayerType != VIDEO_CODING_LAYER)
            continue;
        int bytes = 0;
        for (int i = 0; i < layer.iNalCount; ++i)
            bytes += layer.pNalLengthInByte[i];
        std::memcpy(out + at, layer.pBsBuf, size_t(bytes));
        at += bytes;
    }
    outSize = unsigned(total);
    m_softener.sent(outSize, info.eFrameType == videoFrameTypeIDR, -1);
    if (info.eFrameType == videoFrameTypeIDR) {
        key = 1;
        m_framesSinceKey = 0;
    } else {
        ++m_framesSinceKey;
    }
    return true;
}
