#pragma once
// The audio mixer's consumers as the engine holds them: the program's output delay, the
// device-output manager, the recording and streaming encoders and the peer bridge, each possibly
// absent (null).
//
// Threads: the pointers are set on the user-interface thread while the mixer's lock() is held
// (a consumer is swapped out under that lock before it is deleted); the queries run on the audio
// thread.

#include "libkinetengine/audio/AudioMixTargets.h"

class DeviceOutputManager;
class LibEncoder;
class OutputDelay;
class WebrtcManager;

class EngineAudioTargets : public AudioMixTargets {
public:
    void setOutputDelay(OutputDelay* delay) { m_delay = delay; }
    void setDeviceOutputs(DeviceOutputManager* manager) { m_devices = manager; }
    void setRecording(LibEncoder* encoder) { m_recording = encoder; }
    void setStreaming(LibEncoder* encoder) { m_streaming = encoder; }
    void setPeer(WebrtcManager* peer) { m_peer = peer; }

    bool hasOutputDelay() override { return m_delay != nullptr; }
    bool outputDelayEnabled() override;
    void enqueueAudioDelay(unsigned char* buffer, int size) override;
    unsigned char* outputDelayAudio() override;

    bool deviceOutputsWantAudio() override;
    void enqueueDeviceAudio(const QList<AudioOutputData>& list, int size) override;
    bool recordingActive() override;
    void enqueueRecordingAudio(unsigned char** blocks, int size, qint64 micros) override;
    bool streamingActive() override;
    void enqueueStreamingAudio(unsigned char** blocks, int size, qint64 micros) override;
    bool peerActive() override;
    void enqueuePeerAudio(unsigned char* buffer, int size) override;

private:
    OutputDelay* m_delay = nullptr;
    DeviceOutputManager* m_devices = nullptr;
    LibEncoder* m_recording = nullptr;
    LibEncoder* m_streaming = nullptr;
    WebrtcManager* m_peer = nullptr;
};
