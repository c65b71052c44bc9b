#pragma once
// The Audio Queue recorder of the other desktop platform, kept as an abstract class for the
// interface only: nothing on Linux creates one (Linux sources use AudioCaptureQt).

#include "libingest/audio/IAudioCapture.h"

class AudioCaptureMac : public IAudioCapture {
public:
    ~AudioCaptureMac() override = default;
    void reserved() override = 0;
};
