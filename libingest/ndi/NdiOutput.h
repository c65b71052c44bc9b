#pragma once
// One NDI sender. It needs the runtime's function table: made with a null table it refuses to
// initialise and to start, and drops what it is given.

#include "libingest/output/OutputInfo.h"

struct NDIlib_v4;
class ProjectPreset;

class NdiOutput {
public:
    explicit NdiOutput(NDIlib_v4* library);
    virtual ~NdiOutput();
    NdiOutput(const NdiOutput&) = delete;
    NdiOutput& operator=(const NdiOutput&) = delete;

    bool initialize(ProjectPreset* preset, const OutputInfo& info);
    bool start();
    void enqueueVideo(unsigned char* data, int width, int height, int format);
    void enqueueAudio(unsigned char* data, int size);

private:
    NDIlib_v4* m_library = nullptr;
    OutputInfo m_info;
};
