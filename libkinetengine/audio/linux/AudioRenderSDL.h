#pragma once
// The computer's audio output through SDL2. It owns the output device whose callback drives the
// engine's audio mixer: the device is opened paused by initialize() and runs from play().
//
// The device is opened without allowing SDL to change anything: when the hardware runs at
// another rate, channel count or block size, SDL converts, so every callback gets exactly the
// block size, rate and layout that were asked for. A device that still hands back another
// format is closed and refused; the engine's fixed-size audio buffers never see a larger block.
//
// A computer with no usable output (no sound server, no card, a device that refuses the format)
// still needs the mixer: sources are pulled for their sound, clips reach their end, recordings
// and streams get their audio. Then SDL's silent driver takes its place; nothing is heard, and
// isSilent() tells so. That driver (also when chosen by SDL_AUDIODRIVER) only sleeps a block's
// time after each callback, so on a busy machine it falls behind the clock: on it the mixer is
// paced by the clock instead, a late tick mixing the blocks due since, so the sound that
// recordings and streams get lasts as long as the time that passed. A longer stall (the engine
// held up) is taken as a card takes it: the time passed unmixed, and the schedule starts again
// from the late tick, so a clip's sound stands for the stall as its pictures do; each such span
// is noted (stands()).
//
// Every block the client mixes comes with the moment it stands for, in microseconds on the
// system's monotonic clock (the clock of the engine's frame ticks): when the device asked for
// it, and on the silent driver its place in the schedule (the blocks a late tick makes up stand
// for the times they were due). Recordings place the sound by it.
//
// Threads: every operation on the user-interface thread (stands() on any); the callback on SDL's
// audio thread from the first play() until the device is closed.

#include <QString>
#include <QtGlobal>
#include <QStringList>

#include <SDL.h>

#include <array>
#include <atomic>
#include <vector>

class AudioRenderSDL {
public:
    // Fills stream with size bytes for the moment blockMicros.
    using Callback = void (*)(void* userData, unsigned char* stream, int size, qint64 blockMicros);
    // The call that opens a device (SDL_OpenAudioDevice's signature); replaceable for tests.
    using OpenFunction = SDL_AudioDeviceID (*)(const char* name, int capture, const SDL_AudioSpec* desired,
                                               SDL_AudioSpec* obtained, int allowedChanges);

    // Sample frames asked for per callback.
    static constexpr int kSamplesPerBlock = 1024;

    AudioRenderSDL();
    ~AudioRenderSDL();
    AudioRenderSDL(const AudioRenderSDL&) = delete;
    AudioRenderSDL& operator=(const AudioRenderSDL&) = delete;

    // Starts SDL's audio, lists the devices and opens the one stored under "audioOutputDevice"
    // (or the default output), paused; when no device can be opened, the silent output. True
    // when an output is open.
    bool initialize(int channels, int sampleRate, int bitsPerSample, Callback callback, void* userData);
    // (Re)opens the output on the named device; desired null reuses the format of the last open.
    // False when the named device is the one already open. The new device is left paused.
    bool deviceOpen(const QString& name, SDL_AudioSpec* desired);
    SDL_AudioSpec* getAudioSpec() { return &m_obtained; }
    // Starts the callbacks; returns SDL's global status when it already plays, else 0.
    int play();

    // No device could be opened: the mixer runs on SDL's silent driver.
    bool isSilent() const { return m_silent; }
    const QStringList& deviceNames() const { return m_deviceNames; }
    const QString& currentDevice() const { return m_currentDevice; }
    SDL_AudioDeviceID device() const { return m_device; }
    // Bytes of one callback block of the open device (0 when none is open).
    int blockBytes() const;

    // The names of all output devices that are offered to the operator, in the given order: the
    // capture-card driver's own endpoints are left out (exact names).
    static QStringList offeredDevices(const QStringList& all);
    // SDL's sample format for a project bit depth: always the mixer's AUDIO_S16LSB.
    static SDL_AudioFormat formatForBits(int bitsPerSample);

    void setOpenFunction(OpenFunction open) { m_open = open ? open : SDL_OpenAudioDevice; }

    // Blocks to mix at a tick of the silent driver that comes elapsedNs after the first one,
    // when made blocks were mixed so far (this tick's included in the count it returns): 0
    // when the driver runs ahead of the clock, more than 1 when it fell behind; -1 when it is
    // so far behind (a stall: more than kCatchUpBlocks) that the schedule starts again from
    // this tick.
    static long long pacedBlocks(long long elapsedNs, long long made, int sampleRate, int samplesPerBlock);
    // The most blocks a late tick of the silent driver makes up: its own late wakes on a busy
    // machine, under a tenth of a second; more is a stall.
    static constexpr long long kCatchUpBlocks = 4;

    // A span the silent driver stood (a stall): from the moment its next block was due to the
    // late tick it started again from, on the blocks' clock. Nothing was mixed for it.
    struct Stand {
        qint64 fromMicros = 0;
        qint64 toMicros = 0;
    };
    // The first kStandsKept spans it stood since it was opened, oldest first; any thread.
    std::vector<Stand> stands() const;
    static constexpr int kStandsKept = 256;

private:
    static void deviceCallback(void* self, Uint8* stream, int len);
    static void pacedCallback(void* self, Uint8* stream, int len);
    void closeDevice();
    // Restarts SDL's audio on its silent driver and opens its output with desired.
    bool openSilent(SDL_AudioSpec* desired);

    SDL_AudioSpec m_obtained{};
    SDL_AudioDeviceID m_device = 0;
    QStringList m_deviceNames;
    QString m_currentDevice;
    bool m_sdlStarted = false;
    bool m_silent = false;
    OpenFunction m_open = SDL_OpenAudioDevice;
    // the client's callback, called by the device's or the silent driver's
    Callback m_client = nullptr;
    void* m_clientData = nullptr;
    // the clock-paced silent driver (SDL's audio thread only)
    long long m_pacedStartNs = -1;
    long long m_pacedMade = 0;
    std::vector<unsigned char> m_pacedScratch;
    void noteStand(qint64 fromMicros, qint64 toMicros);
    std::array<Stand, kStandsKept> m_stands{};
    std::atomic<int> m_standCount{0}; // written by the audio thread alone
};
