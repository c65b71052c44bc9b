/*
 * Translates between the preset model and the plain settings. Reading copies field by field,
 * without checking or converting values; the only thing written back is the recording's file name.
 */
#include "libencoder/core/PresetValues.h"

#include "libcommon/presets/CodecPreset.h"

OutputSettings settingsFromPreset(const CodecPreset& preset)
{
    // The preset's sections are dereferenced unchecked, so each accessor must return a valid
    // pointer.
    OutputSettings s;
    s.container = *preset.container();
    const CodecModel::VideoCodec& v = *preset.videoCodec();
    s.video.enabled = v.enabled;
    s.video.codec = v.codec;
    s.video.bitRate = v.bitRate;
    s.video.frameRate = v.frameRate;
    s.video.field = v.field;
    // Some names differ between the two sides: reservedWidth, reservedFlag and encoderSlot become
    // fieldAux, flag and keyAux.
    s.video.fieldAux = v.reservedWidth;
    s.video.width = v.width;
    s.video.height = v.height;
    s.video.flag = v.reservedFlag;
    s.video.scaling = v.scalingMode;
    s.video.quality = v.quality;
    s.video.keyFrame = v.keyFrame;
    s.video.keyAux = v.encoderSlot;
    s.video.preset = v.preset;
    s.video.tune = v.tune;
    s.video.profile = v.profile;
    s.video.bframes = v.bFrames;

    const CodecModel::AudioCodec& a = *preset.audioCodec();
    s.audio.enabled = a.enabled;
    s.audio.codec = a.codec;
    s.audio.sampleRate = a.sampleRate;
    s.audio.bitRate = a.bitRate;
    s.audio.bitsPerSample = a.bitsPerSample;
    s.audio.channels = a.channels;

    const CodecModel::Streaming& st = *preset.streaming();
    s.stream.enabled = st.enabled;
    // The number passes through as it is, so type must already use the protocol codes of
    // StreamSettings, such as 1 for RTSP.
    s.stream.protocol = st.type;
    s.stream.url = st.url;
    s.stream.key = st.key;
    s.stream.authorized = st.authorized;
    s.stream.username = st.username;
    s.stream.password = st.password;
    s.stream.provider = st.provider;

    const CodecModel::Local& l = *preset.local();
    s.local.enabled = l.enabled;
    s.local.path = l.path;
    s.local.fileTag = l.fileTag;
    // An empty name makes the muxer choose a fresh one.
    s.local.currentFile = l.outputFile;
    s.local.splitTime = l.splitTime;

    // The project's own sound format, kept apart from the codec's above: the two may differ, as
    // the defaults of 48000 and 44100 Hz do.
    const ProjectModel::AudioOutput& ao = *preset.audioOutput();
    s.project.audioChannels = ao.channels;
    s.project.audioSampleRate = ao.sampleRate;
    s.project.audioBits = ao.bitsPerSample;
    s.project.audioBlockSize = ao.samplesPerBuffer;
    s.project.frameRate = preset.videoOutput()->frameRate;
    s.project.masterProfile = preset.videoOutput()->encoderSync;
    s.project.videoQueueSize = preset.processing()->outputVideoQueueSize;
    s.project.hardwareInputMode = preset.processing()->encoderUsage;

    s.transcoding = *preset.transcoding();
    s.name = preset.presetName;
    s.sourceBus = preset.videoSource;
    return s;
}

void storeCurrentFile(CodecPreset& preset, const QString& path)
{
    // The next settingsFromPreset() on this preset returns the path as local.currentFile; settings
    // read earlier keep their old name.
    preset.local()->outputFile = path;
}
