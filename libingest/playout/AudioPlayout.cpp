/*
 * Plays 16-bit sound through an SDL callback fed from a ring buffer. initialize sets up SDL, the
 * ring and the device, in that order; start unpauses the device, and SDL then calls audioCallback,
 * which forwards to mixingAudio. enqueueAudio fills the ring from the other side. The ring has to
 * exist from before the device opens until after it closes.
 */
#include "libingest/playout/AudioPlayout.h"

#include "libingest/playout/linux/PulseDeviceNames.h"

#include <QMutexLocker>
#include <QtDebug>

#include <algorithm>
#include <cstring>

AudioPlayout::AudioPlayout() = default;

AudioPlayout::~AudioPlayout()
{
    if (m_device) {
        // The device is closed before the ring is deleted because the callback reads the ring. The
        // SDL audio subsystem is shut down only if initialize started it.
        SDL_PauseAudioDevice(m_device, 1);
        SDL_CloseAudioDevice(m_device); // waits for a callback in progress
    }
    m_device = 0;
    delete m_ring;
    if (m_startedSdl)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

QString AudioPlayout::sdlDeviceName(const QString& name)
{
    if (name.isEmpty())
        return name;
    const int count = SDL_GetNumAudioDevices(0);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString::fromUtf8(SDL_GetAudioDeviceName(i, 0));
    // The name is tried as given first, since the description lookup talks to the sound server and
    // can take about two seconds. With no match it goes back unchanged, and opening it decides the
    // outcome.
    if (names.contains(name))
        return name;
    const QString description = PulseDeviceNames::sinkDescription(name);
    if (!description.isEmpty() && names.contains(description))
        return description;
    return name;
}

bool AudioPlayout::initialize(ProjectPreset*, const OutputInfo& info)
{
    m_info = info;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            qWarning("Failed to open audio: %s", SDL_GetError());
            return false;
        }
        m_startedSdl = true;
    }
    SDL_AudioSpec desired{};
    desired.freq = info.sampleRate;
    desired.format = AUDIO_S16LSB; // 0x8010
    desired.channels = Uint8(info.channels & 0xff);
    desired.silence = 0;
    desired.samples = 1024;
    desired.callback = &AudioPlayout::audioCallback;
    desired.userdata = this;
    // The ring exists before the device can call back.
    delete m_ring;
    m_ring = new CircuitQueue<unsigned char>;
    m_ring->allocate(kRingBytes);
    if (!deviceOpen(info.deviceName, &desired))
        return false;
    // A callback needs its whole block at once: hold at least two callbacks' worth, so wide
    // channel layouts play instead of staying silent.
    const int callbackBytes = int(m_obtained.samples) * m_obtained.channels * 2;
    // Stereo with 1,024 samples needs 1,024 * 2 * 2 = 4,096 bytes per callback, and two of those
    // just fit the 8,192-byte ring. Eight channels need 16,384, so the ring grows to 32,768. The
    // device lock keeps the callback out while the storage changes.
    if (2 * callbackBytes > kRingBytes) {
        SDL_LockAudioDevice(m_device);
        m_ring->allocate(2 * callbackBytes);
        SDL_UnlockAudioDevice(m_device);
    }
    return true;
}

bool AudioPlayout::deviceOpen(const QString& name, SDL_AudioSpec* desired)
{
    if (m_device) {
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    const QString sdlName = sdlDeviceName(name);
    const QByteArray local = sdlName.toLocal8Bit();
    // An empty name becomes null, which asks SDL for the default device. SDL may grant other
    // values than desired and reports them in m_obtained; another sample format is refused below
    // because the mixing assumes signed 16-bit.
    m_device = SDL_OpenAudioDevice(sdlName.isEmpty() ? nullptr : local.constData(), 0, desired, &m_obtained,
                                   SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (m_device == 0) {
        qWarning("Failed to open audio: %s", SDL_GetError());
        return false;
    }
    if (m_obtained.format != desired->format) {
        qWarning("AudioPlayout: the audio device did not grant signed 16-bit samples");
        return false;
    }
    return true;
}

bool AudioPlayout::start()
{
    // SDL opens a device paused, so no callback runs before this.
    if (m_device)
        SDL_PauseAudioDevice(m_device, 0);
    return true;
}

bool AudioPlayout::stop()
{
    if (m_device)
        SDL_PauseAudioDevice(m_device, 1);
    return true;
}

void AudioPlayout::enqueueAudio(unsigned char* data, int size)
{
    if (!m_ring || !data || size <= 0)
        return;
    if (!m_ring->append(data, size))
        ++m_dropped; // never wait for the device: the block goes
}

void AudioPlayout::audioCallback(void* user, unsigned char* stream, int len)
{
    static_cast<AudioPlayout*>(user)->mixingAudio(stream, len);
}

void AudioPlayout::mixingAudio(unsigned char* out, int len)
{
    // SDL_MixAudioFormat adds to what the buffer holds, so it has to start at zero. The zeros are
    // also the silence played on an early return.
    std::memset(out, 0, size_t(len));
    if (!m_ring)
        return;
    // Held to the end, so the count checked next still stands when the bytes are read and dropped.
    QMutexLocker lock(m_ring->mutex());
    if (m_ring->count() < len) {
        ++m_silent;
        return;
    }
    // The block may wrap around the ring's end: with len 4,096 and 1,024 contiguous bytes, 1,024
    // are mixed first and the other 3,072 from the new read position.
    const int first = std::min(len, m_ring->contiguous());
    SDL_MixAudioFormat(out, m_ring->readPointer(), AUDIO_S16LSB, Uint32(first), SDL_MIX_MAXVOLUME);
    m_ring->drop(first);
    if (first < len) {
        SDL_MixAudioFormat(out + first, m_ring->readPointer(), AUDIO_S16LSB, Uint32(len - first), SDL_MIX_MAXVOLUME);
        m_ring->drop(len - first);
    }
}
