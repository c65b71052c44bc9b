/*
 * Picks a codec adapter by the exact, case-sensitive name in the preset and returns it only once
 * it is initialised. Both functions return null for a null preset, an unknown name or a failed
 * start. On success the caller takes over the adapter: a video codec is given up through
 * release(), while an audio codec is a plain owned pointer.
 */
#include "libencoder/core/CodecFactory.h"

#include "libencoder/codecs/audio/FFmpegAudio.h"
#include "libencoder/codecs/audio/PCMEnc.h"
#include "libencoder/codecs/audio/ShineMP3.h"
#include "libencoder/codecs/video/FFmpegVideo.h"
#include "libencoder/codecs/video/OpenH264.h"
#include "libencoder/codecs/video/VPX.h"
#include "libencoder/codecs/x264/X264CLI.h"
#include "libencoder/hardware/linux/AppleH264.h"

#include "libcommon/presets/CodecPreset.h"

#include <QDebug>
#include <memory>

namespace {

// Video codecs are let go through release() rather than delete, also when initialize() fails.
template <typename T>
IVideoCodec* initialised(CodecPreset* preset)
{
    auto* codec = new T;
    if (!codec->initialize(preset)) {
        codec->release();
        return nullptr;
    }
    return codec;
}

// Shared by the direct choice and the hardware fallback, so both log a failed start.
IVideoCodec* helperCodec(CodecPreset* preset)
{
    IVideoCodec* codec = initialised<X264CLI>(preset);
    if (!codec)
        qWarning("Encoder: the x264 helper encoder could not be started");
    return codec;
}

} // namespace

namespace CodecFactory {

IVideoCodec* createVideoCodec(CodecPreset* preset)
{
    if (!preset)
        return nullptr;
    const QString name = preset->videoCodec()->codec;
    if (name == QLatin1String("VP8") || name == QLatin1String("VP9"))
        return initialised<VPX>(preset);
    if (name == QLatin1String("QuickTime Animation (RLE)") || name == QLatin1String("MJPEG")
        || name == QLatin1String("Apple ProRes"))
        return initialised<FFmpegVideo>(preset);
    if (name == QLatin1String("H264"))
        return initialised<OpenH264>(preset);
    if (name == QLatin1String("X264"))
        return helperCodec(preset);
    if (name == QLatin1String("H264(QuickSync)")) {
        // A hardware codec that fails to initialise has already been released here, so the helper
        // starts from the untouched pointer.
        if (IVideoCodec* hw = initialised<AppleH264>(preset))
            return hw;
        qInfo("Encoder: no hardware H.264 encoder; using the x264 helper");
        return helperCodec(preset);
    }
    return nullptr;
}

IAudioCodec* createAudioCodec(CodecPreset* preset)
{
    if (!preset)
        return nullptr;
    const QString name = preset->audioCodec()->codec;
    std::unique_ptr<IAudioCodec> codec;
    if (name == QLatin1String("AAC"))
        codec = std::make_unique<FFmpegAudio>();
    else if (name == QLatin1String("PCM"))
        codec = std::make_unique<PCMEnc>();
    else if (name == QLatin1String("MP3"))
        codec = std::make_unique<ShineMP3>();
    else
        return nullptr;
    // The unique_ptr destroys the codec on this path; ownership leaves it only after a successful
    // start.
    if (!codec->initialize(preset))
        return nullptr;
    return codec.release();
}

} // namespace CodecFactory
