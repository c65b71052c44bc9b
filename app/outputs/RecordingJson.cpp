/*
 * Turns a codec setting into JSON keys on one level and back. The two functions must agree on
 * every key name and type, because the reader reports nothing: a mismatch just gives an empty text
 * or 0. The enabled flags are not stored; the reader sets them itself.
 */
#include "app/outputs/RecordingJson.h"

#include "app/outputs/OutputFolders.h"

#include <QJsonValue>

namespace RecordingJson {

QString text(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// A number that is not whole, such as 2.5, also gives 0, as QJsonValue::toInt() falls back to its
// default then.
int integer(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toInt() : 0;
}

// Existing keys of the same name are replaced and other keys of the object stay, so a caller can
// add its own.
void writeCodec(QJsonObject& o, const CodecPreset& preset)
{
    const CodecModel::VideoCodec& v = *preset.videoCodec();
    const CodecModel::AudioCodec& a = *preset.audioCodec();
    o.insert(QStringLiteral("VideoCodec"), v.codec);
    o.insert(QStringLiteral("VideoKeyFrame"), v.keyFrame);
    o.insert(QStringLiteral("VideoBitRate"), v.bitRate);
    o.insert(QStringLiteral("VideoQuality"), v.quality);
    o.insert(QStringLiteral("VideoPreset"), v.preset);
    o.insert(QStringLiteral("VideoTune"), v.tune);
    o.insert(QStringLiteral("VideoProfile"), v.profile);
    o.insert(QStringLiteral("VideoBframes"), v.bFrames);
    o.insert(QStringLiteral("AudioCodec"), a.codec);
    o.insert(QStringLiteral("AudioChannels"), a.channels);
    o.insert(QStringLiteral("AudioSampleRate"), a.sampleRate);
    o.insert(QStringLiteral("AudioBitRate"), a.bitRate);
    o.insert(QStringLiteral("AudioBitPerSamples"), a.bitsPerSample);
    o.insert(QStringLiteral("ContainerName"), *preset.container());
    o.insert(QStringLiteral("Path"), preset.local()->path);
    o.insert(QStringLiteral("FileTag"), preset.local()->fileTag);
    o.insert(QStringLiteral("SplitTime"), preset.local()->splitTime);
}

// Each field read is overwritten even when its key is missing, so a codec, bit rate or file tag
// the preset had before does not survive.
void readCodec(const QJsonObject& o, CodecPreset& preset)
{
    CodecModel::VideoCodec& v = *preset.videoCodec();
    CodecModel::AudioCodec& a = *preset.audioCodec();
    v.codec = text(o, "VideoCodec");
    v.keyFrame = integer(o, "VideoKeyFrame");
    v.bitRate = integer(o, "VideoBitRate");
    v.quality = integer(o, "VideoQuality");
    v.preset = text(o, "VideoPreset");
    v.tune = text(o, "VideoTune");
    v.profile = integer(o, "VideoProfile");
    v.bFrames = integer(o, "VideoBframes");
    a.codec = text(o, "AudioCodec");
    a.channels = integer(o, "AudioChannels");
    a.sampleRate = integer(o, "AudioSampleRate");
    a.bitRate = integer(o, "AudioBitRate");
    a.bitsPerSample = integer(o, "AudioBitPerSamples");
    *preset.container() = text(o, "ContainerName");
    preset.local()->enabled = true;
    // The folder is resolved on reading, so the preset can hold another path than the object does.
    preset.local()->path = OutputFolders::absoluteFolder(text(o, "Path"), OutputFolders::defaultMoviesFolder());
    preset.local()->fileTag = text(o, "FileTag");
    preset.local()->splitTime = integer(o, "SplitTime");
    preset.streaming()->enabled = false;
}

} // namespace RecordingJson
