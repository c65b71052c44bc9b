#pragma once
// The system audio output (output type 4): plays the sound the device-output manager hands it
// on one audio device of the system through SDL (PulseAudio on Linux). Blocks are kept in an
// 8,192-byte ring; SDL's callback takes one callback's worth when it is all there and plays
// silence otherwise, and a block that does not fit is dropped whole: nothing ever waits. It
// has no picture.
//
// Threads: enqueueAudio on the engine's audio thread, mixingAudio on SDL's callback thread,
// both under the ring's recursive mutex; the rest on the thread that starts the outputs.
// The SDL audio subsystem is started here when the engine has not started it.

#include "libcommon/interfaces/AVSync.h"
#include "libcommon/media/CircuitQueue.h"
#include "libingest/output/IOutputDevice.h"

#include <SDL2/SDL.h>

#include <QString>

#include <atomic>

class AudioPlayout : public IOutputDevice {
public:
    static constexpr int kRingBytes = 8192;
    static constexpr int kSpareBytes = 4096;

    AudioPlayout();
    ~AudioPlayout() override;

    bool initialize(ProjectPreset* preset, const OutputInfo& info) override;
    bool start() override;
    bool stop() override;
    void enqueueVideo(unsigned char*, int, int, int) override {}
    void enqueueVideo(unsigned char*, int, int, int, TimeStamp*) override {}
    void enqueueAudio(unsigned char* data, int size) override;
    const AVSync* sync() const override { return &m_sync; }
    const OutputInfo* outputInfo() const override { return &m_info; }

    // Opens the playback device of that name with the desired spec; false (logged) when it
    // cannot be opened or grants another sample format.
    bool deviceOpen(const QString& name, SDL_AudioSpec* desired);
    static void audioCallback(void* user, unsigned char* stream, int len);
    void mixingAudio(unsigned char* out, int len);

    const SDL_AudioSpec& obtained() const { return m_obtained; }
    // The SDL device name a system device name stands for (PulseAudio sinks are listed by
    // SDL under their descriptions).
    static QString sdlDeviceName(const QString& name);
    int64_t droppedBlocks() const { return m_dropped.load(); }
    int64_t silentCallbacks() const { return m_silent.load(); }

private:
    OutputInfo m_info;
    AVSync m_sync;
    SDL_AudioDeviceID m_device = 0;
    SDL_AudioSpec m_obtained{};
    CircuitQueue<unsigned char>* m_ring = nullptr;
    bool m_startedSdl = false;
    std::atomic<int64_t> m_dropped{0};
    std::atomic<int64_t> m_silent{0};
};
