#pragma once
// A source that shows nothing and does nothing: every operation is accepted and ignored. The
// source factory never makes it. Threads: any. Ownership: none.

#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/Media.h"

class TimerWidget : public Media, public MediaPreset {
public:
    explicit TimerWidget(MediaPreset& preset)
        : MediaPreset(preset)
    {
    }
    bool loadMedia(bool) override { return true; }
    MediaPreset* mediaPreset() override { return this; }
    bool decodeVideo(const TimeStamp*) override { return true; }
    void play(bool) override {}
    void pause() override {}
    void stop() override {}
    void addPlayStatusCallback(IPlayStatusCallback*) override {}
    void removePlayStatusCallback(IPlayStatusCallback*) override {}
    int width() override { return 0; }
    int height() override { return 0; }
    double fps() override { return 0.0; }
};
