#include "libkinetengine/audio/linux/AudioRenderSDL.h"

#include <QDebug>
#include <QSettings>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// The capture-card driver's audio endpoints, never offered as speakers.
const char* const kExcludedDevices[] = {"AJA NTV2", "AJA Device"};

bool sameFormat(const SDL_AudioSpec& a, const SDL_AudioSpec& b)
{
    return a.freq == b.freq && a.format == b.format && a.channels == b.channels && a.samples == b.samples;
}

} // namespace

AudioRenderSDL::AudioRenderSDL() = default;

AudioRenderSDL::~AudioRenderSDL()
{
    closeDevice();
    // Only the audio part this object started: SDL counts its users, so another output (or
    // another SDL user in the process) keeps running.
    if (m_silent && !m_sdlStarted)
        SDL_AudioQuit();
    if (m_sdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // The last SDL user also releases what SDL set up for itself (its D-Bus connection).
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
    }
}

void AudioRenderSDL::closeDevice()
{
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
}

QStringList AudioRenderSDL::offeredDevices(const QStringList& all)
{
    QStringList out;
    for (const QString& name : all) {
        bool excluded = false;
        for (const char* skip : kExcludedDevices)
            excluded = excluded || name == QLatin1String(skip);
        if (!excluded)
            out.append(name);
    }
    return out;
}

SDL_AudioFormat AudioRenderSDL::formatForBits(int bitsPerSample)
{
    // The mixer writes signed 16-bit little-endian samples whatever the project's setting, so
    // that is what the device is opened with (another format would play the mix as noise);
    // SDL converts for a device that wants something else.
    Q_UNUSED(bitsPerSample)
    return AUDIO_S16LSB;
}

int AudioRenderSDL::blockBytes() const
{
    if (m_device == 0)
        return 0;
    return int(m_obtained.samples) * int(m_obtained.channels) * int(SDL_AUDIO_BITSIZE(m_obtained.format) / 8);
}

bool AudioRenderSDL::initialize(int channels, int sampleRate, int bitsPerSample, Callback callback, void* userData)
{
    if (channels <= 0 || channels > 255 || sampleRate <= 0 || !callback) {
        qWarning() << "AudioRender::initialize: refused format, channels" << channels << "rate" << sampleRate;
        return false;
    }
    SDL_AudioSpec desired{};
    desired.freq = sampleRate;
    desired.format = formatForBits(bitsPerSample);
    desired.channels = Uint8(channels);
    desired.silence = 0;
    desired.samples = kSamplesPerBlock;
    m_client = callback;
    m_clientData = userData;
    if (!m_sdlStarted) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            qWarning() << "Could not initialize SDL audio:" << SDL_GetError();
            return openSilent(&desired);
        }
        m_sdlStarted = true;
    }
    // SDL picks its driver itself (SDL_AUDIODRIVER when set, else the first that works).
    qInfo() << "AudioRender::CurrentAudioDriver" << SDL_GetCurrentAudioDriver();

    QString name;
    QSettings settings;
    if (settings.contains(QStringLiteral("audioOutputDevice")))
        name = settings.value(QStringLiteral("audioOutputDevice")).toString();

    QStringList all;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* deviceName = SDL_GetAudioDeviceName(i, 0);
        if (deviceName)
            all.append(QString::fromLocal8Bit(deviceName));
    }
    m_deviceNames = offeredDevices(all);

    // The stored device, else the default one, else the silent output.
    const bool opened = deviceOpen(name, &desired) || (!name.isEmpty() && deviceOpen(QString(), &desired));
    if (!opened)
        return openSilent(&desired);
    SDL_PauseAudioDevice(m_device, 1);
    return true;
}

bool AudioRenderSDL::openSilent(SDL_AudioSpec* desired)
{
    closeDevice();
    // Replaces whichever driver SDL had started; the subsystem count taken above stays ours.
    if (SDL_AudioInit("dummy") != 0) {
        qWarning() << "No audio output, and SDL's silent driver failed too:" << SDL_GetError();
        return false;
    }
    m_silent = true;
    m_deviceNames.clear();
    m_currentDevice.clear();
    if (!deviceOpen(QString(), desired))
        return false;
    qWarning() << "No audio output device could be opened: mixing goes on without sound output";
    SDL_PauseAudioDevice(m_device, 1);
    return true;
}

bool AudioRenderSDL::deviceOpen(const QString& name, SDL_AudioSpec* desired)
{
    if (m_device != 0) {
        if (name == m_currentDevice)
            return false;
        closeDevice();
    }
    SDL_AudioSpec wanted = desired ? *desired : m_obtained;
    if (!m_client || wanted.freq <= 0 || wanted.channels == 0 || wanted.samples == 0) {
        qWarning() << "Failed to open audio: no format to open with";
        return false;
    }
    // SDL's silent driver is paced by the clock through pacedCallback; a device's callback
    // tells the client when the device asked for the block.
    const char* driver = SDL_GetCurrentAudioDriver();
    const bool paced = driver && std::strcmp(driver, "dummy") == 0;
    if (paced) {
        m_pacedStartNs = -1;
        m_pacedMade = 0;
    }
    wanted.callback = paced ? &AudioRenderSDL::pacedCallback : &AudioRenderSDL::deviceCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    const QByteArray local = name.toLocal8Bit();
    const char* deviceName = m_deviceNames.contains(name) ? local.constData() : nullptr;
    // No changes allowed: SDL converts rate, layout and block size for the hardware, so the
    // callback always sees the block the engine's buffers are made for.
    const SDL_AudioDeviceID id = m_open(deviceName, 0, &wanted, &obtained, 0);
    if (id == 0) {
        qWarning() << "Failed to open audio:" << SDL_GetError();
        return false;
    }
    if (!sameFormat(obtained, wanted)) {
        qWarning() << "We didn't get Float32 audio format." << "asked" << wanted.freq << "Hz" << wanted.channels
                   << "channels" << wanted.samples << "frames format" << wanted.format << ", got" << obtained.freq << "Hz"
                   << obtained.channels << "channels" << obtained.samples << "frames format" << obtained.format;
        SDL_CloseAudioDevice(id);
        return false;
    }
    m_obtained = obtained;
    m_device = id;
    m_currentDevice = name;
    return true;
}

int AudioRenderSDL::play()
{
    if (m_device == 0)
        return -1;
    const SDL_AudioStatus status = SDL_GetAudioDeviceStatus(m_device);
    if (status == SDL_AUDIO_PLAYING)
        return int(status);
    SDL_PauseAudioDevice(m_device, 0);
    return 0;
}

long long AudioRenderSDL::pacedBlocks(long long elapsedNs, long long made, int sampleRate, int samplesPerBlock)
{
    if (sampleRate <= 0 || samplesPerBlock <= 0)
        return 1;
    // blocks whose time has begun, this tick's included
    const long long due = (long long)(double(elapsedNs) * sampleRate / (1e9 * samplesPerBlock)) + 1;
    const long long n = due - made;
    // Further behind than a late wake: the machine stalled, and what was missed stays missed,
    // as a card's time goes on while nobody mixes.
    if (n > kCatchUpBlocks + 1)
        return -1;
    return std::max(0LL, n);
}

namespace {

long long steadyNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void AudioRenderSDL::deviceCallback(void* self, Uint8* stream, int len)
{
    auto* out = static_cast<AudioRenderSDL*>(self);
    if (!out || !out->m_client || len <= 0)
        return;
    out->m_client(out->m_clientData, stream, len, steadyNanos() / 1000);
}

void AudioRenderSDL::pacedCallback(void* self, Uint8* stream, int len)
{
    auto* out = static_cast<AudioRenderSDL*>(self);
    if (!out || !out->m_client || len <= 0)
        return;
    const long long now = steadyNanos();
    if (out->m_pacedStartNs < 0) {
        out->m_pacedStartNs = now;
        out->m_pacedMade = 0;
    }
    long long n = pacedBlocks(now - out->m_pacedStartNs, out->m_pacedMade, out->m_obtained.freq,
                              out->m_obtained.samples);
    if (n < 0) {
        // the time from the next block's place to this tick passes unmixed
        const int rate = std::max(1, out->m_obtained.freq);
        const long long due =
            out->m_pacedStartNs + (long long)(double(out->m_pacedMade) * out->m_obtained.samples * 1e9 / rate);
        out->noteStand(due / 1000, now / 1000);
        out->m_pacedStartNs = now;
        out->m_pacedMade = 0;
        n = 1;
    }
    std::memset(stream, 0, size_t(len));
    if (n == 0)
        return; // ahead of the clock: this tick mixes nothing
    if (out->m_pacedScratch.size() < size_t(len))
        out->m_pacedScratch.assign(size_t(len), 0);
    const int rate = std::max(1, out->m_obtained.freq);
    for (long long i = 0; i < n; ++i) {
        // the blocks nobody hears are mixed for the mixer's other receivers only
        unsigned char* into = i + 1 == n ? stream : out->m_pacedScratch.data();
        if (into != stream)
            std::memset(into, 0, size_t(len));
        // each block stands for its place in the schedule
        const long long due =
            out->m_pacedStartNs + (long long)(double(out->m_pacedMade) * out->m_obtained.samples * 1e9 / rate);
        out->m_client(out->m_clientData, into, len, due / 1000);
        ++out->m_pacedMade;
    }
}

void AudioRenderSDL::noteStand(qint64 fromMicros, qint64 toMicros)
{
    // one writer (SDL's audio thread): the span first, then the count that shows it
    const int at = m_standCount.load(std::memory_order_relaxed);
    if (at >= kStandsKept)
        return;
    m_stands[size_t(at)] = {fromMicros, toMicros};
    m_standCount.store(at + 1, std::memory_order_release);
}

std::vector<AudioRenderSDL::Stand> AudioRenderSDL::stands() const
{
    const int count = m_standCount.load(std::memory_order_acquire);
    return std::vector<Stand>(m_stands.begin(), m_stands.begin() + count);
}
