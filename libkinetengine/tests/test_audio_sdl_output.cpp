// The SDL audio output on SDL's dummy driver (device behaviour) and disk driver (what would be
// played, written to a file that the tests read back). No real device is touched.

#include "libcommon/audio/AudioMonitor.h"
#include "libkinetengine/audio/AudioMixer.h"
#include "libcommon/timing/MonotonicClock.h"
#include "libkinetengine/audio/linux/AudioRenderSDL.h"
#include <sched.h>
#include <QThread>
#include <QElapsedTimer>
#include "libkinetengine/tests/AudioMixFakes.h"
#include "libkinetengine/tests/ToneSource.h"
#include "testsupport/CoreClaim.h"
#include "testsupport/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using tqtest::OneSourceBus;
using tqtest::scaled;
using tqtest::ToneSource;

// SDL 2.26 opens a D-Bus connection when a subsystem starts and, by design, never shuts libdbus's
// global state down (another user in the process may still need it): the leak checker of the
// sanitizer build must not count that one-time allocation inside libdbus.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

// Application settings of the test in a folder of its own, restored afterwards.
class IsolatedSettings {
public:
    IsolatedSettings()
        : m_dir(tqtest::scratchDir()), m_org(QCoreApplication::organizationName()),
          m_app(QCoreApplication::applicationName())
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->path());
        QCoreApplication::setOrganizationName(QStringLiteral("TornquilAudioTest"));
        QCoreApplication::setApplicationName(QStringLiteral("audio-output"));
        QSettings().clear();
    }
    ~IsolatedSettings()
    {
        QSettings().clear();
        QCoreApplication::setOrganizationName(m_org);
        QCoreApplication::setApplicationName(m_app);
    }
    QString path() const { return m_dir->path(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_org;
    QString m_app;
};

void useDummyDriver()
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

void useDiskDriver(const QString& file)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.toLocal8Bit().constData(), 1);
}

struct CallbackLog {
    std::mutex mutex;
    std::vector<int> sizes;
    std::vector<qint64> micros; // the moment each block stands for
    int workMs = 0; // each block takes this long to mix, as with sources decoding
    // the blocks at which the mixer stands still for a while (0: none)
    size_t catchUpAt = 0;
    int catchUpMs = 0;
    size_t stallAt = 0;
    int stallMs = 0;
    static void callback(void* user, unsigned char* stream, int size, qint64 blockMicros)
    {
        auto* log = static_cast<CallbackLog*>(user);
        const size_t n = log->count();
        if (log->catchUpAt > 0 && n == log->catchUpAt)
            std::this_thread::sleep_for(std::chrono::milliseconds(log->catchUpMs));
        if (log->stallAt > 0 && n == log->stallAt)
            std::this_thread::sleep_for(std::chrono::milliseconds(log->stallMs));
        if (log->workMs > 0) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(log->workMs);
            while (std::chrono::steady_clock::now() < until) {
            }
        }
        std::memset(stream, 0, size_t(size));
        std::lock_guard<std::mutex> guard(log->mutex);
        log->sizes.push_back(size);
        log->micros.push_back(blockMicros);
    }
    size_t count()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return sizes.size();
    }
};

// Waits (bounded) until the file holds at least bytes.
bool waitForFile(const QString& path, qint64 bytes)
{
    for (int i = 0; i < 1000; ++i) {
        if (QFileInfo(path).size() >= bytes)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::vector<int16_t> readSamples(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    return tqtest::samplesOf(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
}

// The number of whole blocks of blockSamples zero samples at the start of samples.
size_t leadingSilentBlocks(const std::vector<int16_t>& samples, size_t blockSamples)
{
    size_t n = 0;
    while ((n + 1) * blockSamples <= samples.size()) {
        for (size_t i = n * blockSamples; i < (n + 1) * blockSamples; ++i)
            if (samples[i] != 0)
                return n;
        ++n;
    }
    return n;
}

// The mixer's callback, counted, so a test knows how many blocks the device has taken.
struct CountedMixer {
    AudioMixer* mixer;
    std::atomic<int> calls{0};
    static void callback(void* user, unsigned char* stream, int size, qint64 blockMicros)
    {
        auto* self = static_cast<CountedMixer*>(user);
        AudioMixer::callback(self->mixer, stream, size, blockMicros);
        self->calls.fetch_add(1);
    }
    bool waitFor(int count)
    {
        for (int i = 0; i < 2000 && calls.load() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return calls.load() >= count;
    }
};

// What the last open was asked for, and a device that grants another format than asked.
struct OpenSpy {
    static int allowedChanges;
    static SDL_AudioSpec granted; // fields that are non-zero replace what SDL reports
    static SDL_AudioDeviceID lastId;
    static SDL_AudioDeviceID open(const char* name, int capture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                  int allowed)
    {
        allowedChanges = allowed;
        lastId = SDL_OpenAudioDevice(name, capture, desired, obtained, allowed);
        if (lastId != 0) {
            if (granted.freq)
                obtained->freq = granted.freq;
            if (granted.channels)
                obtained->channels = granted.channels;
            if (granted.samples)
                obtained->samples = granted.samples;
            if (granted.format)
                obtained->format = granted.format;
        }
        return lastId;
    }
};
int OpenSpy::allowedChanges = -1;
SDL_AudioSpec OpenSpy::granted{};
SDL_AudioDeviceID OpenSpy::lastId = 0;

} // namespace

TEST(AudioRenderSDL, EveryBitDepthOpensTheFormatTheMixerWrites)
{
    // The mixer writes signed 16-bit little-endian at every project setting: a device opened
    // big-endian at 24 or 32 bits would play the mix as noise.
    IsolatedSettings settings;
    useDummyDriver();
    for (int bits : {16, 8, 24, 32, 0}) {
        SCOPED_TRACE(bits);
        EXPECT_EQ(AudioRenderSDL::formatForBits(bits), AUDIO_S16LSB);
        CallbackLog log;
        AudioRenderSDL render;
        ASSERT_TRUE(render.initialize(2, 48000, bits, &CallbackLog::callback, &log));
        EXPECT_EQ(render.getAudioSpec()->format, AUDIO_S16LSB);
        EXPECT_EQ(render.blockBytes(), 4096);
    }
}

// The silent driver is paced by the clock: ticks that come early mix nothing, late ones the
// blocks due since (a late wake of its own), and a stall starts the schedule again, the time
// that passed left unmixed as a card leaves it.
TEST(AudioRenderSDL, TheSilentDriverMixesTheBlocksTheClockAsksFor)
{
    const long long block = 1024LL * 1000000000LL / 48000; // 21.33 ms in ns
    struct Case {
        long long elapsedNs, made, blocks;
    } cases[] = {
        {0, 0, 1},                 // the first tick
        {block - 1000, 1, 0},      // a tick before the next block's time
        {block + 1000, 1, 1},      // on time
        {3 * block + 10, 1, 3},    // late by two blocks: three now
        {5 * block + 1000, 1, 5},  // late by four: caught up
        {6 * block + 1000, 1, -1}, // a stall: start again
        {40 * block, 1, -1},
        {5 * block, 9, 0},         // ahead of the clock
    };
    for (const Case& c : cases)
        EXPECT_EQ(AudioRenderSDL::pacedBlocks(c.elapsedNs, c.made, 48000, 1024), c.blocks)
            << c.elapsedNs << " " << c.made;
}

// On a busy machine the silent driver still gives the mixer one block per block's time, also
// when mixing a block takes a while: the process held to one core (one no other test process
// holds its work to), which two busy threads share with the driver's.
TEST(AudioRenderSDL, TheSilentDriverKeepsTheClockWhileTheMachineIsBusy)
{
    IsolatedSettings settings;
    useDummyDriver();
    tqtest::CoreClaim core(1);
    ASSERT_TRUE(core.claimed()) << "every core is held by other tests' programs";
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    const cpu_set_t one = core.set();
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0); // threads made from here on inherit it
    CallbackLog log;
    log.workMs = 6;
    AudioRenderSDL render;
    ASSERT_TRUE(render.initialize(2, 48000, 16, &CallbackLog::callback, &log));
    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    for (int i = 0; i < 2; ++i)
        load.emplace_back([&] {
            volatile unsigned long x = 0;
            while (!stop.load())
                x = x + 1;
        });
    render.play();
    QElapsedTimer clock;
    clock.start();
    const size_t before = log.count();
    QThread::msleep(3000);
    const size_t made = log.count() - before;
    const double seconds = double(clock.elapsed()) / 1000.0;
    stop.store(true);
    for (std::thread& t : load)
        t.join();
    sched_setaffinity(0, sizeof(all), &all);
    const double expected = seconds * 48000.0 / 1024.0;
    EXPECT_NEAR(double(made), expected, 8.0) << "blocks mixed in " << seconds << " s";
}

// Every block the silent driver mixes is told its place in the schedule, one block's time after
// the one before, also the blocks a late tick makes up after the mixer stood still for 50 ms;
// after a stall (the mixer held for 300 ms) the schedule starts again at the late tick and the
// blocks' moments jump by the time that passed.
TEST(AudioRenderSDL, TheSilentDriverTellsEachBlockItsPlaceInTheSchedule)
{
    IsolatedSettings settings;
    useDummyDriver();
    CallbackLog log;
    log.catchUpAt = 20;
    log.catchUpMs = 50;
    log.stallAt = 60;
    log.stallMs = 300;
    AudioRenderSDL render;
    ASSERT_TRUE(render.initialize(2, 48000, 16, &CallbackLog::callback, &log));
    const qint64 before = MonotonicClock::system().nowMicros();
    render.play();
    for (int i = 0; i < 1000 && log.count() < 100; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(log.count(), 100u);
    std::vector<qint64> micros;
    {
        std::lock_guard<std::mutex> guard(log.mutex);
        micros = log.micros;
    }
    const double block = 1024 * 1e6 / 48000;
    EXPECT_GE(micros.front(), before) << "on the system's monotonic clock";
    EXPECT_LT(micros.front(), before + 2000000);
    // (a loaded machine may hold the driver up longer than a late wake too)
    int stalls = 0;
    for (size_t i = 1; i < micros.size(); ++i) {
        const double step = double(micros[i] - micros[i - 1]);
        if (step > 2 * block) {
            EXPECT_GE(step, AudioRenderSDL::kCatchUpBlocks * block) << "only a stall starts again, at " << i;
            stalls += step >= 300000.0 && i == log.stallAt + 1 ? 1 : 0;
            continue;
        }
        EXPECT_NEAR(step, block, 1.5) << "block " << i;
    }
    EXPECT_EQ(stalls, 1) << "the stall's time passed unmixed";
}

TEST(AudioRenderSDL, CaptureCardEndpointsAreNeverOffered)
{
    const QStringList all{"Built-in Output", "AJA NTV2", "aja ntv2", "AJA Device", "AJA Device 2", "AJA device",
                          "HDMI"};
    EXPECT_EQ(AudioRenderSDL::offeredDevices(all),
              (QStringList{"Built-in Output", "aja ntv2", "AJA Device 2", "AJA device", "HDMI"}));
    EXPECT_TRUE(AudioRenderSDL::offeredDevices({}).isEmpty());
}

TEST(AudioRenderSDL, OpensPausedWithTheAskedFormatAndPlaysOnRequest)
{
    IsolatedSettings settings;
    useDummyDriver();
    CallbackLog log;
    AudioRenderSDL render;
    render.setOpenFunction(&OpenSpy::open);
    OpenSpy::granted = SDL_AudioSpec{};
    ASSERT_TRUE(render.initialize(2, 48000, 16, &CallbackLog::callback, &log));
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    EXPECT_EQ(OpenSpy::allowedChanges, 0) << "SDL must convert, not change the format";
    const SDL_AudioSpec* spec = render.getAudioSpec();
    EXPECT_EQ(spec->freq, 48000);
    EXPECT_EQ(spec->channels, 2);
    EXPECT_EQ(spec->samples, 1024);
    EXPECT_EQ(spec->format, AUDIO_S16LSB);
    EXPECT_EQ(render.blockBytes(), 4096);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(render.device()), SDL_AUDIO_PAUSED);

    EXPECT_EQ(render.play(), 0);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(render.device()), SDL_AUDIO_PLAYING);
    EXPECT_EQ(render.play(), int(SDL_AUDIO_PLAYING));
    for (int i = 0; i < 500 && log.count() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(log.count(), 3u);
    std::lock_guard<std::mutex> guard(log.mutex);
    for (int size : log.sizes)
        EXPECT_EQ(size, 4096);
}

TEST(AudioRenderSDL, StoredDeviceThatIsGoneOpensTheDefaultUnderItsName)
{
    IsolatedSettings settings;
    QSettings().setValue(QStringLiteral("audioOutputDevice"), QStringLiteral("Speakers That Left"));
    useDummyDriver();
    CallbackLog log;
    AudioRenderSDL render;
    ASSERT_TRUE(render.initialize(2, 48000, 16, &CallbackLog::callback, &log));
    EXPECT_EQ(render.currentDevice(), QStringLiteral("Speakers That Left"));
    EXPECT_FALSE(render.deviceNames().contains(QStringLiteral("Speakers That Left")));

    // The open device again: refused, nothing changes.
    const SDL_AudioDeviceID first = render.device();
    EXPECT_EQ(render.play(), 0);
    EXPECT_FALSE(render.deviceOpen(QStringLiteral("Speakers That Left"), nullptr));
    EXPECT_EQ(render.device(), first);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(first), SDL_AUDIO_PLAYING);

    // Another name: the old device closes, the new one opens paused with the same format.
    EXPECT_TRUE(render.deviceOpen(QStringLiteral("Other Speakers"), nullptr));
    EXPECT_NE(render.device(), 0u); // SDL may hand out the closed device's id again
    EXPECT_EQ(SDL_GetAudioDeviceStatus(render.device()), SDL_AUDIO_PAUSED);
    EXPECT_EQ(render.currentDevice(), QStringLiteral("Other Speakers"));
    EXPECT_EQ(render.blockBytes(), 4096);
    EXPECT_EQ(render.play(), 0);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(render.device()), SDL_AUDIO_PLAYING);
}

// A computer without a usable sound output still runs the mixer: the silent output calls back
// at the device's pace with the asked block, and the render says nothing is heard.
TEST(AudioRenderSDL, WithoutAnyOutputTheSilentOneDrivesTheCallbacks)
{
    const char* drivers[] = {"no-such-driver", "pulseaudio"};
    for (const char* driver : drivers) {
        SCOPED_TRACE(driver);
        IsolatedSettings settings;
        QSettings().setValue(QStringLiteral("audioOutputDevice"), QStringLiteral("Speakers That Left"));
        setenv("SDL_AUDIODRIVER", driver, 1);
        setenv("PULSE_SERVER", "unix:/nonexistent/pulse-socket", 1);
        CallbackLog log;
        {
            AudioRenderSDL render;
            ASSERT_TRUE(render.initialize(2, 48000, 16, &CallbackLog::callback, &log));
            EXPECT_TRUE(render.isSilent());
            EXPECT_TRUE(render.deviceNames().isEmpty()) << "no device is offered to the operator";
            EXPECT_EQ(render.blockBytes(), 4096);
            EXPECT_EQ(render.play(), 0);
            for (int i = 0; i < 500 && log.count() < 3; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_GE(log.count(), 3u);
        }
        std::lock_guard<std::mutex> guard(log.mutex);
        for (int size : log.sizes)
            EXPECT_EQ(size, 4096);
        unsetenv("PULSE_SERVER");
    }
    useDummyDriver();
    AudioRenderSDL real;
    CallbackLog log;
    ASSERT_TRUE(real.initialize(2, 48000, 16, &CallbackLog::callback, &log));
    EXPECT_FALSE(real.isSilent()) << "a driver that works is not the silent one";
}

TEST(AudioRenderSDL, RefusesBadArgumentsAndReopenWithoutFormat)
{
    IsolatedSettings settings;
    useDummyDriver();
    CallbackLog log;
    AudioRenderSDL render;
    EXPECT_FALSE(render.initialize(0, 48000, 16, &CallbackLog::callback, &log));
    EXPECT_FALSE(render.initialize(2, 0, 16, &CallbackLog::callback, &log));
    EXPECT_FALSE(render.initialize(2, 48000, 16, nullptr, &log));
    EXPECT_FALSE(render.deviceOpen(QStringLiteral("x"), nullptr)) << "nothing opened before, no format to reuse";
    EXPECT_EQ(render.device(), 0u);
    EXPECT_EQ(render.play(), -1);
}

// A device that grants another block size, rate or channel count than asked would overflow the
// engine's fixed-size audio buffers or feed wrong-rate sound to the encoders: it is closed and
// refused.
TEST(AudioRenderSDL, DeviceGrantingAnotherFormatIsClosedAndRefused)
{
    struct Case {
        const char* name;
        SDL_AudioSpec granted;
    };
    SDL_AudioSpec samples{}, rate{}, mono{}, format{};
    samples.samples = 2048;
    rate.freq = 44100;
    mono.channels = 1;
    format.format = AUDIO_F32LSB;
    const Case cases[] = {{"2048-frame blocks", samples}, {"44.1 kHz", rate}, {"mono", mono}, {"float", format}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IsolatedSettings settings;
        useDummyDriver();
        CallbackLog log;
        AudioRenderSDL render;
        render.setOpenFunction(&OpenSpy::open);
        OpenSpy::granted = c.granted;
        EXPECT_FALSE(render.initialize(2, 48000, 16, &CallbackLog::callback, &log));
        EXPECT_EQ(render.device(), 0u);
        ASSERT_NE(OpenSpy::lastId, 0u);
        EXPECT_EQ(SDL_GetAudioDeviceStatus(OpenSpy::lastId), SDL_AUDIO_STOPPED) << "the refused device is closed";
        EXPECT_EQ(render.blockBytes(), 0);
        EXPECT_EQ(log.count(), 0u);
    }
    OpenSpy::granted = SDL_AudioSpec{};
}

// Whatever rate and layout are asked, every callback gets exactly one block of them, and the disk
// driver's file is a whole number of such blocks.
TEST(AudioRenderSDL, CallbacksGetExactlyTheAskedBlock)
{
    struct Case {
        int channels;
        int rate;
        int block;
    };
    const Case cases[] = {{2, 48000, 4096}, {1, 44100, 2048}, {6, 48000, 12288}, {2, 22050, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate);
        IsolatedSettings settings;
        const QString file = settings.path() + QStringLiteral("/out.raw");
        useDiskDriver(file);
        CallbackLog log;
        {
            AudioRenderSDL render;
            ASSERT_TRUE(render.initialize(c.channels, c.rate, 16, &CallbackLog::callback, &log));
            EXPECT_EQ(render.blockBytes(), c.block);
            render.play();
            ASSERT_TRUE(waitForFile(file, 3 * c.block));
        }
        std::lock_guard<std::mutex> guard(log.mutex);
        ASSERT_FALSE(log.sizes.empty());
        for (int size : log.sizes)
            EXPECT_EQ(size, c.block);
        EXPECT_EQ(QFileInfo(file).size() % c.block, 0);
    }
}

// The mixer on the disk driver: what the speakers would play, read back from the file.
TEST(AudioRenderSDL, MixerOnTheDiskDriverPlaysTheHeadphoneMixes)
{
    struct Case {
        const char* name;
        std::function<void(ToneSource&, OneSourceBus&, AudioMixer&, AudioMonitor& pgm, AudioMonitor& pvw)> setUp;
        std::function<int16_t(int16_t)> expected; // speaker sample for a tone sample
    };
    const Case cases[] = {
        {"program headphone at unity",
         [](ToneSource& t, OneSourceBus& b, AudioMixer&, AudioMonitor& pgm, AudioMonitor&) {
             b.program = &t;
             pgm.setEenableHeadphone(true);
         },
         [](int16_t s) { return scaled(s, 100); }},
        {"program faded to half",
         [](ToneSource& t, OneSourceBus& b, AudioMixer& m, AudioMonitor& pgm, AudioMonitor&) {
             b.program = &t;
             m.setProgramOpacity(0.5);
             pgm.setEenableHeadphone(true);
         },
         [](int16_t s) { return scaled(scaled(s, 64), 100); }},
        {"forced source, no bus",
         [](ToneSource& t, OneSourceBus&, AudioMixer&, AudioMonitor& pgm, AudioMonitor&) {
             t.audioMonitor()->setEnableForcePgm(true);
             pgm.setEenableHeadphone(true);
         },
         [](int16_t s) { return scaled(s, 100); }},
        {"preview headphone",
         [](ToneSource& t, OneSourceBus& b, AudioMixer&, AudioMonitor&, AudioMonitor& pvw) {
             b.preview = &t;
             pvw.setEenableHeadphone(true);
         },
         [](int16_t s) { return scaled(s, 100); }},
        {"program without headphone is not heard",
         [](ToneSource& t, OneSourceBus& b, AudioMixer&, AudioMonitor&, AudioMonitor&) { b.program = &t; },
         [](int16_t) { return int16_t(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IsolatedSettings settings;
        const QString file = settings.path() + QStringLiteral("/speakers.raw");
        useDiskDriver(file);
        ToneSource tone(20000, 440.0);
        tone.onHeadphones();
        OneSourceBus bus;
        AudioMonitor programMonitor(2, 1.0f, 0.0f);
        AudioMonitor previewMonitor(2, 1.0f, 0.0f);
        AudioMixer mixer;
        mixer.setSources({&tone});
        mixer.setBuses({&bus});
        mixer.setMonitors(&previewMonitor, &programMonitor);
        c.setUp(tone, bus, mixer, programMonitor, previewMonitor);
        mixer.setInitialized(true);
        mixer.setFrameMixed(true);
        const int blocks = 6;
        CountedMixer counted{&mixer};
        {
            AudioRenderSDL render;
            ASSERT_TRUE(render.initialize(2, 48000, 16, &CountedMixer::callback, &counted));
            EXPECT_EQ(render.play(), 0);
            // A block is written once the callback that filled it has returned: when the one
            // after the last wanted block has started, those are all in the file.
            ASSERT_TRUE(counted.waitFor(blocks + 1));
        } // device closed: no more callbacks
        // Before play() the paused device writes silence of its own: the mix starts after it.
        std::vector<int16_t> played = readSamples(file);
        const size_t pausedSilence = leadingSilentBlocks(played, 2048) * 2048;
        if (c.expected(tone.sampleAt(1)) != 0) // a silent mix has nothing to align with
            played.erase(played.begin(), played.begin() + long(pausedSilence));
        ASSERT_GE(played.size(), size_t(blocks * 2048));
        for (int i = 0; i < blocks * 1024; ++i) {
            const int16_t want = c.expected(tone.sampleAt(i));
            ASSERT_EQ(played[size_t(2 * i)], want) << "frame " << i;
            ASSERT_EQ(played[size_t(2 * i + 1)], want) << "frame " << i;
        }
    }
}
