#pragma once
// Where the audio mixer's blocks go besides the speakers: the output delay, the device outputs,
// the recording and streaming encoders and the peer bridge. An absent or idle consumer answers
// false to its presence query and is skipped.

#include "libingest/output/OutputInfo.h"

#include <QList>
#include <QtGlobal>

class AudioMixTargets {
public:
    virtual ~AudioMixTargets() = default;

    // Output delay of the program.
    virtual bool hasOutputDelay() = 0;
    virtual bool outputDelayEnabled() = 0;
    virtual void enqueueAudioDelay(unsigned char* buffer, int size) = 0;
    virtual unsigned char* outputDelayAudio() = 0;

    // Device outputs: present, initialised and asking for data.
    virtual bool deviceOutputsWantAudio() = 0;
    virtual void enqueueDeviceAudio(const QList<AudioOutputData>& list, int size) = 0;

    // Encoders; blocks are program, clean program, preview, mixed for the moment micros (on the
    // system's monotonic clock, as the frames' ticks are).
    virtual bool recordingActive() = 0;
    virtual void enqueueRecordingAudio(unsigned char** blocks, int size, qint64 micros) = 0;
    virtual bool streamingActive() = 0;
    virtual void enqueueStreamingAudio(unsigned char** blocks, int size, qint64 micros) = 0;

    // Peer bridge.
    virtual bool peerActive() = 0;
    virtual void enqueuePeerAudio(unsigned char* buffer, int size) = 0;
};
