#pragma once
// One DeckLink output, found by the info's device name (and device index unless -1). Without
// a DeckLink driver no device is found: initialize() and start() report false and pictures
// and sound given to it are dropped.

#include "libingest/output/OutputInfo.h"

class ProjectPreset;

class DecklinkOutput {
public:
    DecklinkOutput();
    virtual ~DecklinkOutput();
    DecklinkOutput(const DecklinkOutput&) = delete;
    DecklinkOutput& operator=(const DecklinkOutput&) = delete;

    bool initialize(ProjectPreset* preset, const OutputInfo& info);
    bool start();
    void enqueueVideo(unsigned char* data, int width, int height, int format);
    void enqueueAudio(unsigned char* data, int size);

private:
    bool m_found = false;
};
