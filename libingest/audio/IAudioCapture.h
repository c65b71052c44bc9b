#pragma once
// How sources record sound from a system audio device: the capturer interface and the
// receiver interface the sources implement. A capturer calls its receiver on its own thread
// (a pulse thread); receivers guard their own queues. The receiver is not owned.

#include "libcommon/convert/AudioResampler.h"
#include "libcommon/presets/MediaPreset.h"

class IAudioInputCallback {
public:
    virtual ~IAudioInputCallback() = default;
    // Interleaved samples in the capturer's audioInfo() format; frames counts sample frames.
    // A null data pointer asks the receiver to drop what it has queued and go silent.
    virtual void audioCaptureData(unsigned char* data, int frames) = 0;
    // Planar float samples, one pointer per channel; both of the first two null: drop.
    virtual void audioInputCallback(const float** planes, int channels, int frames) = 0;
};

class IAudioCapture {
public:
    virtual ~IAudioCapture() = default;
    // Opens the device named by the record; false when it cannot be found or opened.
    virtual bool initializeAudio(const MediaModel::AudioDevice& device) = 0;
    virtual void startAudio() = 0;
    virtual void stopAudio() = 0;
    virtual void setAudioCallback(IAudioInputCallback* callback) = 0;
    virtual void reserved() = 0;
    // The format of the samples delivered, valid while the capturer lives.
    virtual AudioInfo* audioInfo() = 0;
};
