/*
 * Follows picture and sound from DeviceOutputManager to the output devices, then tests the frame
 * queue and the sound playout on their own. The real senders appear where they must refuse to
 * work; for routing, a recording fake is injected through a process-wide device maker, which a
 * fixture sets and clears around its tests. The manager has to be initialized with a list and then
 * started before it passes frames on. The playout tests need a live PulseAudio server, reached
 * through SDL.
 */
#include "libcommon/presets/ProjectPreset.h"
#include "libcommon/media/TimeStamp.h"
#include "libingest/decklink/DecklinkOutput.h"
#include "libingest/ndi/NdiManager.h"
#include "libingest/ndi/NdiOutput.h"
#include "libingest/output/DeviceOutputManager.h"

#include <gtest/gtest.h>

namespace {

// Sets only what these tests vary; the remaining fields, format and channels among them, keep
// OutputInfo's defaults, and createDevice stays unset, so the manager refuses a type 1 entry made
// here.
OutputInfo output(int type, int usage, const char* name)
{
    OutputInfo info;
    info.deviceType = type;
    info.usage = usage;
    info.deviceName = name;
    info.width = 320;
    info.height = 180;
    return info;
}

} // namespace

TEST(DeviceOutputManager, WithoutOutputsNothingIsFedAndSizesPassThrough)
{
    ProjectPreset preset;
    DeviceOutputManager manager;
    EXPECT_TRUE(manager.initialize(&preset, {}));
    EXPECT_TRUE(manager.start());
    EXPECT_EQ(manager.isInitialize(), 1);
    EXPECT_FALSE(manager.needData());

    struct Case {
        int usage, index;
        QSize size;
        int format;
    } cases[] = {{7, -1, {1920, 1080}, 11}, {8, -1, {1280, 720}, 7}, {10, -1, {320, 180}, 0}, {3, 2, {640, 360}, 13}};
    for (const Case& c : cases) {
        EXPECT_EQ(manager.requestMaxSize(c.usage, c.index, c.size, 0), c.size) << c.usage;
        EXPECT_EQ(manager.requestMaxFormat(c.usage, c.index, c.format, 0), c.format) << c.usage;
    }
    // Nothing to deliver to; must simply return.
    unsigned char bytes[16] = {};
    TimeStamp stamp;
    manager.enqueueVideo({VideoOutputData{7, -1, bytes, QSize(4, 2), 11}}, &stamp);
    manager.enqueueAudio({AudioOutputData{bytes, 7, -1}}, 16);
}

TEST(DeviceOutputManager, ConfiguredOutputsWithoutDevicesAreRefused)
{
    ProjectPreset preset;
    DeviceOutputManager manager;
    // A monitor window without its factory, then an NDI sender without the runtime.
    EXPECT_FALSE(manager.initialize(&preset, {output(1, 7, "sender"), output(2, 10, "card")}));
    EXPECT_TRUE(manager.devices().isEmpty());
    EXPECT_EQ(manager.isInitialize(), 0);
    EXPECT_FALSE(manager.needData());
    // A fresh manager, because the first list already fails at its type 1 entry and so says
    // nothing about the type 2 one.
    DeviceOutputManager ndi;
    EXPECT_FALSE(ndi.initialize(&preset, {output(2, 10, "card")}));
    EXPECT_TRUE(ndi.devices().isEmpty());
}

TEST(NdiManager, NoRuntimeMeansNoFunctionTable)
{
    qputenv("TQ_NDI_RUNTIME", "/nonexistent/libndi.so.4");
    EXPECT_EQ(NdiManager::instance(), nullptr);
    {
        // The instance pointer follows this object's lifetime, not the success of initialize: it
        // is set although loading fails, and null again after the scope.
        NdiManager manager;
        EXPECT_EQ(NdiManager::instance(), &manager);
        EXPECT_FALSE(manager.initialize());
        EXPECT_EQ(manager.library(), nullptr);
    }
    EXPECT_EQ(NdiManager::instance(), nullptr);
    qunsetenv("TQ_NDI_RUNTIME");
}

TEST(DeviceOutputs, SendersWithoutRuntimeOrCardRefuseToStart)
{
    ProjectPreset preset;
    // Room for 4 x 2 pixels at 2 bytes each, 16 bytes in all, which also serves as the sound block
    // below.
    unsigned char frame[4 * 2 * 2] = {};
    NdiOutput ndi(nullptr);
    EXPECT_FALSE(ndi.initialize(&preset, output(1, 7, "studio")));
    EXPECT_FALSE(ndi.start());
    ndi.enqueueVideo(frame, 4, 2, 11);
    ndi.enqueueAudio(frame, sizeof frame);

    DecklinkOutput card;
    EXPECT_FALSE(card.initialize(&preset, output(2, 7, "DeckLink Playout Only")));
    EXPECT_FALSE(card.start());
    card.enqueueVideo(frame, 4, 2, 11);
    card.enqueueAudio(frame, sizeof frame);
}

#include "libingest/output/IOutputDevice.h"
#include "libingest/output/OutputFrameQueue.h"
#include "libingest/playout/AudioPlayout.h"
#include "testsupport/LiveServers.h"

#include <QThread>

#include <algorithm>

namespace {

// An output that records what it is given.
class FakeDevice : public IOutputDevice {
public:
    bool initialize(ProjectPreset*, const OutputInfo& i) override
    {
        info = i;
        return !i.deviceName.startsWith("broken");
    }
    bool start() override { return true; }
    bool stop() override { return true; }
    // Records nothing, so a manager that used this overload without the stamp would show up as
    // missing frames.
    void enqueueVideo(unsigned char*, int, int, int) override {}
    void enqueueVideo(unsigned char* data, int w, int h, int format, TimeStamp*) override
    {
        // Keeps the pointer, not a copy: tests compare addresses to see which buffer was routed
        // here, and a buffer must outlive any read through it.
        frames.push_back({data, w, h, format});
    }
    void enqueueAudio(unsigned char* data, int size) override { audio.push_back({data, size}); }
    const AVSync* sync() const override { return &stats; }
    const OutputInfo* outputInfo() const override { return &info; }

    struct Seen {
        unsigned char* data;
        int width, height, format;
    };
    OutputInfo info;
    AVSync stats;
    std::vector<Seen> frames;
    std::vector<std::pair<unsigned char*, int>> audio;
};

// Ignores the type, so a refusal by type seen in these tests comes from the manager and not from
// here.
IOutputDevice* fakeMaker(int) { return new FakeDevice; }

class FakeOutputs : public ::testing::Test {
protected:
    // The maker is static and outlives the fixture; without the reset in TearDown, later tests
    // would get fakes instead of real devices.
    void SetUp() override { DeviceOutputManager::setDeviceMaker(&fakeMaker); }
    void TearDown() override { DeviceOutputManager::setDeviceMaker(nullptr); }
    static OutputInfo sized(int type, int usage, int w, int h, int format = 11)
    {
        OutputInfo info = output(type, usage, "dev");
        info.width = w;
        info.height = h;
        info.format = format;
        return info;
    }
    ProjectPreset preset;
};

} // namespace

TEST_F(FakeOutputs, LargestProgramDeviceDecidesSizeAndFormat)
{
    DeviceOutputManager manager;
    OutputInfo window = sized(1, 7, 3840, 2160, 22);
    // A type 1 entry is built by its own factory and not by the injected maker; without a factory
    // it is refused even while the maker is set.
    window.createDevice = [](OutputInfo*) -> IOutputDevice* { return new FakeDevice; };
    ASSERT_TRUE(manager.initialize(&preset, {sized(3, 7, 1280, 720, 11), sized(2, 7, 1920, 1080, 20),
                                             sized(4, 7, 7680, 4320, 23), window, sized(6, 10, 720, 576)}));
    EXPECT_TRUE(manager.needData());
    // Before start nothing is asked of the devices.
    EXPECT_EQ(manager.requestMaxSize(7, -1, QSize(640, 360), 0), QSize(640, 360));
    ASSERT_TRUE(manager.start());
    // Usage 7 has four devices, yet 1920 x 1080 with format 20 wins: the larger type 4 (7680 x
    // 4320) and type 1 (3840 x 2160) entries have no say. Flag 1 bypasses the devices, and usage 8
    // has none, so both give back the caller's 640 x 360 and format 7.
    struct Case {
        int usage, index, flag;
        QSize want;
        int wantFormat;
    } cases[] = {{7, -1, 0, {1920, 1080}, 20}, {7, -1, 1, {640, 360}, 7}, {10, -1, 0, {720, 576}, 11},
                 {8, -1, 0, {640, 360}, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(manager.requestMaxSize(c.usage, c.index, QSize(640, 360), c.flag), c.want) << c.usage;
        EXPECT_EQ(manager.requestMaxFormat(c.usage, c.index, 7, c.flag), c.wantFormat) << c.usage;
    }
    const QMap<int, int> sources = manager.requestSources(0);
    // QMap's value gives 0 for a missing key, so -1 also proves that the usage is present.
    EXPECT_EQ(sources.value(7), -1);
    EXPECT_EQ(sources.value(10), -1);
    EXPECT_TRUE(manager.requestSources(1).isEmpty());
}

TEST_F(FakeOutputs, EachDeviceGetsTheFirstMatchingFrameAndWindowsOnlySound)
{
    DeviceOutputManager manager;
    FakeDevice* window = new FakeDevice;
    OutputInfo windowInfo = sized(1, 7, 640, 360);
    windowInfo.createDevice = [window](OutputInfo*) -> IOutputDevice* { return window; };
    ASSERT_TRUE(manager.initialize(&preset, {sized(3, 7, 64, 36), windowInfo, sized(3, 10, 64, 36)}));
    manager.enqueueVideo({}, nullptr); // not started: ignored
    ASSERT_TRUE(manager.start());
    const QList<IOutputDevice*> devices = manager.devices();
    ASSERT_EQ(devices.size(), 3);
    // devices() keeps the order of the list, and the maker in use builds nothing but FakeDevice,
    // which is what makes these casts valid.
    auto* program = static_cast<FakeDevice*>(devices[0]);
    auto* preview = static_cast<FakeDevice*>(devices[2]);
    unsigned char a[8], b[8], c[8], sound[16];
    TimeStamp stamp;
    // Two frames match usage 7 and the first, a, is taken. The usage 10 frame arrives as 32 x 18
    // although that device was set up for 64 x 36, so the manager does not scale.
    manager.enqueueVideo({VideoOutputData{7, -1, a, QSize(64, 36), 11}, VideoOutputData{7, -1, b, QSize(64, 36), 11},
                          VideoOutputData{10, -1, c, QSize(32, 18), 20}},
                         &stamp);
    ASSERT_EQ(program->frames.size(), 1u);
    EXPECT_EQ(program->frames[0].data, a);
    ASSERT_EQ(preview->frames.size(), 1u);
    EXPECT_EQ(preview->frames[0].data, c);
    EXPECT_EQ(preview->frames[0].width, 32);
    EXPECT_TRUE(window->frames.empty());
    manager.enqueueAudio({AudioOutputData{sound, 7, -1}, AudioOutputData{nullptr, 10, -1}}, 16);
    EXPECT_EQ(window->audio.size(), 1u);
    EXPECT_EQ(program->audio.size(), 1u);
    EXPECT_TRUE(preview->audio.empty()); // its block had no data
    // A window taken out is no longer fed, and the manager does not delete it.
    manager.removeOutput(window);
    manager.enqueueAudio({AudioOutputData{sound, 7, -1}}, 16);
    EXPECT_EQ(window->audio.size(), 1u);
    delete window;
}

TEST_F(FakeOutputs, AFailingEntryStopsTheListButKeepsTheDevicesMadeBeforeIt)
{
    // The failing entry is type 5 in the first case, a device whose own initialize refuses in the
    // second, and a missing factory in the third. The third also shows that a type 4 entry may
    // have size 0 x 0.
    struct Case {
        QList<OutputInfo> list;
        int kept;
    } cases[] = {{{sized(3, 7, 64, 36), sized(5, 7, 64, 36)}, 1},
                 {{sized(3, 7, 64, 36), output(3, 7, "broken card")}, 1},
                 {{sized(4, 7, 0, 0), output(1, 7, "window without a factory")}, 1}};
    for (const Case& c : cases) {
        DeviceOutputManager manager;
        EXPECT_FALSE(manager.initialize(&preset, c.list));
        EXPECT_EQ(manager.devices().size(), c.kept);
    }
}

TEST(OutputFrameQueue, AStalledDeviceKeepsOnlyTheNewestFramesAndCountsTheDrops)
{
    OutputFrameQueue queue(3);
    for (unsigned char i = 0; i < 10; ++i) {
        // A new local array on each pass: the queue must copy the bytes, or the values read later
        // would not be those pushed.
        unsigned char frame[4] = {i, i, i, i};
        queue.push(frame, 4, 2, 1, 20);
    }
    // Ten frames pushed into room for 3 leave 7 dropped: 0 to 6 go, while 7, 8 and 9 stay.
    EXPECT_EQ(queue.size(), 3);
    EXPECT_EQ(queue.drops(), 7);
    OutputFrameQueue::Frame f;
    for (unsigned char want : {7, 8, 9}) {
        ASSERT_TRUE(queue.take(f, 0));
        EXPECT_EQ(f.bytes[0], want); // oldest first, of the newest three
    }
    EXPECT_FALSE(queue.take(f, 10));
    queue.close();
    EXPECT_FALSE(queue.take(f, 1000));
}

// Interlaced senders pair fields by the engine's stamp: a frame keeps the stamp it was queued
// with (a reused buffer never keeps an older frame's), and one queued without has none.
TEST(OutputFrameQueue, FramesKeepTheStampTheyWereQueuedWith)
{
    OutputFrameQueue queue(3);
    unsigned char frame[4] = {1, 2, 3, 4};
    TimeStamp stamp;
    stamp.frame = 41;
    stamp.phase = 2;
    queue.push(frame, 4, 2, 1, 20, &stamp);
    queue.push(frame, 4, 2, 1, 20);
    OutputFrameQueue::Frame f;
    ASSERT_TRUE(queue.take(f, 0));
    EXPECT_TRUE(f.stamped);
    EXPECT_EQ(f.stamp.frame, 41);
    EXPECT_EQ(f.stamp.phase, 2);
    // f still carries frame 41, phase 2 from the take before, so this also checks that an old
    // stamp is cleared.
    ASSERT_TRUE(queue.take(f, 0));
    EXPECT_FALSE(f.stamped);
    EXPECT_EQ(f.stamp.phase, TimeStamp{}.phase);
}

TEST(AudioPlayout, PlaysTheGivenSoundOnTheNamedDevice)
{
    tqtest::PulseServer& server = tqtest::PulseServer::shared();
    ASSERT_TRUE(server.running());
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    ProjectPreset preset;
    OutputInfo info = output(4, 7, "null");
    AudioPlayout playout;
    ASSERT_TRUE(playout.initialize(&preset, info));
    // 1024 samples of 2 channels at 2 bytes make the 4,096 bytes that one device callback takes.
    EXPECT_EQ(playout.obtained().samples, 1024);
    EXPECT_EQ(playout.obtained().channels, 2);
    ASSERT_TRUE(playout.start());
    const QByteArray tone = tqtest::PulseServer::tone(1000.0, 2000);
    const QByteArray recorded = server.record("null.monitor", 1500, [&] {
        // 4,096-byte blocks, each offered again until the ring takes it, so the device never
        // runs dry (a block that does not fit is dropped, never waited for).
        for (int at = 0; at + 4096 <= tone.size(); at += 4096) {
            // A refused block shows only as a higher drop count. The 1000 tries, 2 ms apart, wait
            // a little over two seconds at worst before the block is given up.
            for (int attempt = 0; attempt < 1000; ++attempt) {
                const int64_t before = playout.droppedBlocks();
                playout.enqueueAudio(reinterpret_cast<unsigned char*>(const_cast<char*>(tone.constData())) + at, 4096);
                if (playout.droppedBlocks() == before)
                    break;
                QThread::usleep(2000);
            }
        }
    });
    ASSERT_GT(recorded.size(), 48000);
    int loud = 0;
    EXPECT_NEAR(tqtest::PulseServer::toneFrequency(recorded, 0.2, &loud), 1000.0, 20.0);
    EXPECT_GE(loud, recorded.size() / 4096 / 2) << "of " << recorded.size() / 4096 << " blocks"; // no gaps
}

TEST(AudioPlayout, RingRulesAndUnknownDevices)
{
    tqtest::PulseServer& server = tqtest::PulseServer::shared();
    ASSERT_TRUE(server.running());
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    ProjectPreset preset;
    {
        AudioPlayout missing;
        EXPECT_FALSE(missing.initialize(&preset, output(4, 7, "no such sink")));
    }
    AudioPlayout playout;
    ASSERT_TRUE(playout.initialize(&preset, output(4, 7, "null")));
    // out starts as 9s so that silence has to be written, and the fillers 1 and 2 tell the blocks
    // apart. start is not called; the test plays the callback's part itself through mixingAudio.
    std::vector<unsigned char> block(4096, 1), big(9000, 2), out(4096, 9);
    // Nothing queued: silence, nothing consumed.
    playout.mixingAudio(out.data(), 4096);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 4096);
    playout.enqueueAudio(block.data(), 4096);
    playout.enqueueAudio(block.data(), 4096);
    playout.enqueueAudio(big.data(), int(big.size())); // does not fit: dropped whole
    EXPECT_EQ(playout.droppedBlocks(), 1);
    // Takes one block of the 8,192 queued bytes and so frees 4,096, enough for the next block.
    playout.mixingAudio(out.data(), 4096);
    EXPECT_EQ(out[0], 1);
    playout.enqueueAudio(block.data(), 4096); // fits again after one callback
    EXPECT_EQ(playout.droppedBlocks(), 1);
    // Eight channels need 16,384 bytes a callback: the ring is sized to play them.
    OutputInfo wide = output(4, 7, "null");
    wide.channels = 8;
    AudioPlayout eight;
    // Checked only where the device really grants eight channels; elsewhere this part is passed
    // over. 1024 samples x 8 channels x 2 bytes give the 16,384.
    if (eight.initialize(&preset, wide) && eight.obtained().channels == 8) {
        std::vector<unsigned char> chunk(16384, 3), got(16384, 9);
        eight.enqueueAudio(chunk.data(), 16384);
        eight.mixingAudio(got.data(), 16384);
        EXPECT_EQ(got[100], 3);
    }
}
