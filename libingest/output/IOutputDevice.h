#pragma once
// One running output device fed by the device-output manager: a sender, a board playout, the
// system audio output or a monitor window. Frames and audio blocks are valid only during the
// call; a device that keeps them copies them, and never blocks long (the engine's download
// and audio threads call in). The destructor stops the device and frees what it holds.

#include "libcommon/interfaces/AVSync.h"
#include "libingest/output/OutputInfo.h"

class ProjectPreset;
struct TimeStamp;

class IOutputDevice {
public:
    virtual ~IOutputDevice() = default;
    virtual bool initialize(ProjectPreset* preset, const OutputInfo& info) = 0;
    virtual bool start() = 0;
    virtual bool stop() = 0;
    virtual void enqueueVideo(unsigned char* data, int width, int height, int format) = 0;
    virtual void enqueueVideo(unsigned char* data, int width, int height, int format, TimeStamp* stamp) = 0;
    virtual void enqueueAudio(unsigned char* data, int size) = 0;
    virtual const AVSync* sync() const = 0;
    virtual const OutputInfo* outputInfo() const = 0;
};
