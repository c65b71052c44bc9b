/*
 * Builds encoding targets and resets them by assembling a fresh codec record that is then assigned
 * over the current one.
 */
#include "libcommon/presets/CodecPreset.h"

CodecPreset::CodecPreset()
{
    reset();
}

CodecPreset::CodecPreset(const ProjectPreset& project) : ProjectPreset(project)
{
    reset();
}

CodecPreset::~CodecPreset() = default;

void CodecPreset::reset()
{
    CodecModel fresh;
    // old refers to the live record, so everything to keep must be copied before codecModel is
    // overwritten.
    const CodecModel& old = codecModel;

    fresh.videoCodec.preset = old.videoCodec.preset;
    fresh.videoCodec.tune = old.videoCodec.tune;
    fresh.streaming.provider = old.streaming.provider;
    fresh.streaming.serverName = old.streaming.serverName;
    fresh.streaming.pageName = old.streaming.pageName;
    fresh.streaming.channelName = old.streaming.channelName;

    codecModel = fresh;
    videoSource = Program;
}
