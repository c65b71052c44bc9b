#pragma once
// Where an NDI receiver hands what it received: one video frame or one audio frame (16-bit
// interleaved) at a time, valid only during the call, on the receiver's thread. Null means
// nothing arrived within the capture time-out (about once a second while the source is
// silent). Calls must return quickly: the next capture waits for them.

#include "runtimes/ndi/NdiLib.h"

class INdiCallback {
public:
    virtual void capVideoData(NDIlib_video_frame_v2_t* frame) = 0;
    virtual void capAudioData(NDIlib_audio_frame_interleaved_16s_t* frame) = 0;

protected:
    ~INdiCallback() = default;
};
