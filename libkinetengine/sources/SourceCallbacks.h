#pragma once
// What the users of an engine source implement: the owner token handed to the source
// factory and the play-status listener of sources with a position. Neither is owned by the
// source.

#include "libcommon/presets/MediaPreset.h"

class Media;

// An owner of a source: an input slot or a scene object. The first owner decides which input
// slot the source belongs to.
class InitializeCallback {
public:
    virtual void initializeCallback() = 0;
    virtual void textureCreated(Media* media) = 0;
    virtual void formatChanged(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio) = 0;
    virtual void connectionChanged(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio) = 0;
    virtual int layoutType() = 0;
    virtual int layoutIndex() = 0;

protected:
    ~InitializeCallback() = default;
};

class IPlayStatusCallback {
public:
    virtual void positionCallback(double seconds, bool flag) = 0;
    virtual void endPlayCallback() = 0;

protected:
    ~IPlayStatusCallback() = default;
};
