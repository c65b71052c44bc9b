/*
 * Tests a profile by trying it: the preset is read into plain settings, cheap checks run first,
 * and then either the x264 helper judges the settings or a real codec is created and released
 * again. An empty string means no problem was found.
 */
#include "libencoder/core/PresetCheck.h"

#include "libencoder/codecs/IVideoCodec.h"
#include "libencoder/codecs/x264/X264CLI.h"
#include "libencoder/core/CodecFactory.h"
#include "libencoder/core/PresetValues.h"

#include "libcommon/presets/CodecPreset.h"

namespace PresetCheck {

QString videoProblem(const CodecPreset& preset)
{
    const OutputSettings settings = settingsFromPreset(preset);
    const VideoSettings& v = settings.video;
    // A profile without video has nothing to refuse, so its size and rate are not looked at.
    if (!v.enabled)
        return QString();
    if (v.width <= 0 || v.height <= 0 || v.frameRate <= 0)
        return QStringLiteral("the picture size or frame rate is not set (%1x%2 at %3 fps)")
            .arg(v.width).arg(v.height).arg(v.frameRate);
    // the hardware encoder falls back to the x264 helper, which has to take the settings then
    if (v.codec == QLatin1String("X264") || v.codec == QLatin1String("H264(QuickSync)"))
        return X264CLI::settingsProblem(v);
    // The factory takes a non-const pointer, so it gets a copy and the caller's preset stays
    // untouched.
    CodecPreset copy = preset;
    IVideoCodec* codec = CodecFactory::createVideoCodec(&copy);
    if (!codec)
        return QStringLiteral("the %1 encoder does not take %2x%3 at %4 fps and %5 kbit/s")
            .arg(v.codec).arg(v.width).arg(v.height).arg(v.frameRate).arg(v.bitRate);
    codec->release();
    return QString();
}

} // namespace PresetCheck
