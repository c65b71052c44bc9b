// The DeckLink layer against our own runtime: the board list, finding boards by name, the
// capture controller's start-up and its error texts, format following, hot-plug
// notification, and the playout's modes, schedule, keyer, audio blocks and error texts.

#include "libingest/decklink/DecklinkController.h"
#include "libingest/decklink/DecklinkManager.h"
#include "libingest/decklink/DecklinkNotification.h"
#include "libingest/decklink/DecklinkOutput.h"
#include "libingest/tests/DecklinkTestRuntime.h"

#include "libcommon/media/TimeStamp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

using namespace decklink;
using dltest::control;
using dltest::readLog;

namespace {

// Tests the condition before the clock, so one that already holds succeeds even with a limit of 0.
// Between tries it runs the Qt event loop, which lets queued signals arrive on the test thread.
// The condition is called many times, and several tests use that to collect log text or feed
// another frame on each try. A timeout returns false and fails nothing by itself, so callers wrap
// it in ASSERT_TRUE.
bool waitUntil(const std::function<bool()>& cond, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

// Loads the runtime before each test and puts its switches back afterwards, so that an armed
// failure or a stopped clock does not reach the next test.
class DecklinkLayer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dltest::loadRuntime()) << "our DeckLink runtime did not load from " << dltest::runtimeFolder().toStdString(); }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed to load the runtime, so the control functions are
        // looked up and tested for null before use.
        if (auto fail = control<TqDeckLinkFailNextFn>("TqDeckLinkFailNext"))
            fail(0, "", 0);
        // Board 0 is the only board the tests switch to a stepped clock.
        if (auto stepped = control<TqDeckLinkSetSteppedClockFn>("TqDeckLinkSetSteppedClock"))
            stepped(0, 0);
        dltest::removeBoards();
    }
};

// Counts frames and records the format changes it is told of.
class CountingController : public DecklinkController {
public:
    // Frames arrive on a thread other than the test's, so everything recorded here is guarded by
    // the mutex. Picture and sound are handled separately because either pointer may be null.
    HRESULT VideoInputFrameArrived(IDeckLinkVideoInputFrame* video, IDeckLinkAudioInputPacket* audio) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (video) {
            BMDTimeValue t = 0, d = 0;
            // The scale asks for times in units of 100 ns, ten million to the second.
            video->GetStreamTime(&t, &d, 10000000);
            times.push_back(t);
            widths.push_back(int(video->GetWidth()));
            formats.push_back(video->GetPixelFormat());
        }
        if (audio)
            samples += audio->GetSampleFrameCount();
        return S_OK;
    }
    void formatChanged(int mode, unsigned int format) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        changes.push_back({mode, format});
    }
    void connectionChanged(unsigned int video, unsigned int audio) override { connections.push_back({video, audio}); }
    int frames()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(times.size());
    }
    std::mutex mutex;
    std::vector<int64_t> times;
    std::vector<int> widths;
    std::vector<uint32_t> formats;
    std::vector<std::pair<int, unsigned>> changes;
    std::vector<std::pair<unsigned, unsigned>> connections;
    long samples = 0;
};

// Describes a playout for DecklinkOutput::initialize; the mode name travels in text2. In these
// tests format 11 goes with frames of two bytes per pixel and 20 with four-byte BGRA. Keyer 0 asks
// for no keying, 1 for internal and 2 for external.
OutputInfo playout(const char* name, const char* mode, int format = 11, int keyer = 0)
{
    OutputInfo info;
    info.deviceType = 3;
    info.deviceName = name;
    info.text2 = mode;
    info.format = format;
    info.keyer = keyer;
    return info;
}

} // namespace

TEST_F(DecklinkLayer, TheBoardListHoldsInputsAudioAndOutputsAsTheBoardsOfferThem)
{
    DecklinkManager manager;
    // Constructing a manager makes it the one that instance() returns.
    EXPECT_EQ(DecklinkManager::instance(), &manager);
    // Both "Duo (1)" boards have inputs; the output-only board is not an input; the board
    // whose attributes cannot be read is in no list.
    ASSERT_EQ(manager.videoDevices().size(), 2);
    ASSERT_EQ(manager.audioDevices().size(), 3);
    ASSERT_EQ(manager.outputDevices().size(), 3);
    EXPECT_EQ(manager.audioDevices().at(2).name, "Playout Only");
    EXPECT_EQ(manager.outputDevices().at(2).name, "Playout Only");
    for (const auto& d : manager.outputDevices())
        EXPECT_NE(d.name, "Broken");

    const MediaModel::VideoDevice& in = manager.videoDevices().at(0);
    EXPECT_EQ(in.name, "Duo (1)");
    EXPECT_TRUE(in.formatDetection);
    EXPECT_EQ(in.connections, (QList<int>{0, 1}));
    EXPECT_EQ(manager.audioDevices().at(0).connections, (QList<int>{0, 2}));
    ASSERT_EQ(in.formats.size(), 4);
    // Field is 0 for the progressive modes, 1 for Test 160i and 2 for NTSC, whose lower field
    // comes first. Colour is 0 for the standard-definition NTSC mode and 1 for the others. The
    // order matters too, as a capture mode is chosen by its index in this list.
    struct Want {
        const char* name;
        int w, h, field, colour;
        double rate;
    } want[] = {{"Test 160p", 160, 90, 0, 1, 29.97}, {"Test 160i", 160, 90, 1, 1, 29.97}, {"NTSC", 720, 486, 2, 0, 29.97},
                {"1080p59.94", 1920, 1080, 0, 1, 59.94}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(want[i].name);
        const auto& f = in.formats.at(i);
        EXPECT_EQ(f.name, want[i].name);
        EXPECT_EQ(f.pixelFormat, 11);
        EXPECT_EQ(f.width, want[i].w);
        EXPECT_EQ(f.height, want[i].h);
        EXPECT_EQ(f.fieldOrder, want[i].field);
        EXPECT_EQ(f.colorimetry, want[i].colour);
        EXPECT_NEAR(f.frameRate, want[i].rate, 0.01);
        EXPECT_TRUE(f.driverMode) << "a capture mode";
    }
    const MediaModel::VideoDevice& out = manager.outputDevices().at(0);
    EXPECT_TRUE(out.internalKeying);
    EXPECT_FALSE(out.externalKeying);
    EXPECT_TRUE(out.hdKeying);
    // The same board lists seven modes for output but four for input, and an output mode carries
    // neither a pixel format nor the driver mark.
    ASSERT_EQ(out.formats.size(), 7);
    EXPECT_EQ(out.formats.at(0).pixelFormat, 0);
    EXPECT_FALSE(out.formats.at(0).driverMode);
}

TEST_F(DecklinkLayer, BoardsAreFoundByDisplayNameAndIndex)
{
    // An index of -1 takes the first board bearing the name. From 0 upwards the index picks one
    // board, and that board must bear the name as well, so index 2 finds nothing although such a
    // board exists.
    Ref<IDeckLink> first(DecklinkManager::deviceFromName("Duo (1)", -1));
    Ref<IDeckLink> at0(DecklinkManager::deviceFromName("Duo (1)", 0));
    Ref<IDeckLink> at1(DecklinkManager::deviceFromName("Duo (1)", 1));
    ASSERT_TRUE(first && at0 && at1);
    EXPECT_EQ(first.get(), at0.get());
    EXPECT_NE(at1.get(), first.get()) << "index 1 is the second board of that name";
    EXPECT_FALSE(Ref<IDeckLink>(DecklinkManager::deviceFromName("Duo (1)", 2))) << "board 2 has another name";
    EXPECT_FALSE(Ref<IDeckLink>(DecklinkManager::deviceFromName("Duo (1)", -2)));
    EXPECT_FALSE(Ref<IDeckLink>(DecklinkManager::deviceFromName("Nothing", -1)));
}

TEST_F(DecklinkLayer, CaptureStartFailuresGiveTheirTexts)
{
    // The invalid mode is tried on board 1 because board 0 detects formats and would start with
    // mode 0 whatever index is asked. The last case passes -1 for audio, so the start goes from
    // enabling video straight to StartStreams.
    struct Case {
        const char* failing;
        int board;
        int mode;
        int audio;
        const char* text;
    } cases[] = {
        {"", 1, 5, 0, "An invalid display mode was selected."},
        {"EnableVideoInput", 0, 0, 0,
         "This application was unable to select the chosen video mode. Perhaps, the selected device is currently in-use."},
        {"EnableAudioInput", 0, 0, 0,
         "This application was unable to select the chosen audio mode. Perhaps, the selected device is currently in-use."},
        {"StartStreams", 0, 0, -1,
         "This application was unable to start the capture. Perhaps, the selected device is currently in-use."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CountingController controller;
        ASSERT_TRUE(controller.initialize("Duo (1)", c.board));
        // Armed after initialize, so that the failure falls on a call made by startCapture.
        control<TqDeckLinkFailNextFn>("TqDeckLinkFailNext")(c.board, c.failing, 1);
        EXPECT_FALSE(controller.startCapture(c.mode, c.audio, true));
        EXPECT_EQ(controller.lastError(), QString(c.text));
        EXPECT_FALSE(controller.isCapturing());
        // A count of 0 disarms the failure, so nothing left over can hit the next case.
        control<TqDeckLinkFailNextFn>("TqDeckLinkFailNext")(c.board, c.failing, 0);
    }
    CountingController missing;
    EXPECT_FALSE(missing.initialize("Nothing", -1));
    CountingController outputOnly;
    // This board is found by name, unlike the one before, and fails a step later because it has no
    // input interface.
    EXPECT_FALSE(outputOnly.initialize("Playout Only", -1));
    EXPECT_EQ(outputOnly.lastError(), "This application was unable to obtain IDeckLinkInput for the selected device.");
}

TEST_F(DecklinkLayer, CaptureDeliversFramesWithStreamTimesOnTheTenMillionScale)
{
    CountingController controller;
    ASSERT_TRUE(controller.initialize("Duo (1)", 0));
    ASSERT_TRUE(controller.isFormatDetectionEnabled());
    ASSERT_EQ(controller.connections.size(), 1u) << "the configured connectors are reported at once";
    // Reading the log also empties it, so what is read next comes from startCapture alone.
    readLog(0);
    // With format detection the mode index is 0 whatever is asked; -1: no audio.
    ASSERT_TRUE(controller.startCapture(3, -1, true));
    const std::string log = readLog(0);
    EXPECT_NE(log.find("EnableVideoInput Test 160p 2vuy detect"), std::string::npos) << log;
    EXPECT_EQ(log.find("EnableAudioInput"), std::string::npos) << log;
    ASSERT_TRUE(waitUntil([&] { return controller.frames() >= 4; }));
    // Stopped before the mutex is taken: the frame callback needs the same mutex, and holding it
    // during the stop could leave the two waiting for each other.
    controller.stopCapture();
    std::lock_guard<std::mutex> lock(controller.mutex);
    // Multiplying before the one division keeps rounding from adding up: frame 1 is at 333666,
    // frame 2 at 667333 and frame 3 at exactly 1001000. The times start at 0, so the first frame
    // must not be lost.
    for (size_t n = 0; n < controller.times.size(); ++n)
        EXPECT_EQ(controller.times[n], int64_t(n) * 1001 * 10000000 / 30000);
    EXPECT_EQ(controller.samples, 0) << "no audio was asked for";
}

TEST_F(DecklinkLayer, ADetectedFormatChangeRestartsTheStreamsInTheNewMode)
{
    CountingController controller;
    ASSERT_TRUE(controller.initialize("Duo (1)", 0));
    ASSERT_TRUE(controller.startCapture(0, 0, true));
    auto signal = control<TqDeckLinkSetSignalFn>("TqDeckLinkSetSignal");
    // An RGB 4:4:4 signal in a listed mode: reported with its index, frames come as BGRA.
    signal(0, "Test 160i", 1, 0);
    // The report alone does not prove that the streams run again, so the newest frame must also
    // have arrived as BGRA.
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(controller.mutex);
        return !controller.changes.empty() && !controller.formats.empty() && controller.formats.back() == bmdFormat8BitBGRA;
    }));
    {
        std::lock_guard<std::mutex> lock(controller.mutex);
        // Test 160i is the second mode in the board's input list, hence index 1.
        EXPECT_EQ(controller.changes.front().first, 1);
        EXPECT_EQ(controller.changes.front().second, bmdFormat8BitBGRA);
    }
    // A mode the controller does not list: the streams restart in it, nothing is reported.
    readLog(0);
    signal(0, "1080i59.94", 1, 0);
    // The restart of the first change may still be writing its lines: the streams of this one
    // are started after its input is enabled.
    std::string log;
    // Each read empties the log, so the pieces are joined until both lines are there. StartStreams
    // is searched from the matching EnableVideoInput onwards, which skips the start belonging to
    // the earlier change.
    ASSERT_TRUE(waitUntil([&] {
        log += readLog(0);
        const size_t enabled = log.find("EnableVideoInput 1080i59.94");
        return enabled != std::string::npos && log.find("StartStreams", enabled) != std::string::npos;
    })) << log;
    EXPECT_NE(log.find("EnableVideoInput 1080i59.94 BGRA detect"), std::string::npos) << log;
    {
        std::lock_guard<std::mutex> lock(controller.mutex);
        // Still the single report from the first change.
        EXPECT_EQ(controller.changes.size(), 1u);
    }
    signal(0, nullptr, 0, 0);
    controller.stopCapture();
}

TEST_F(DecklinkLayer, HotPlugSignalsTheRemovedBoardsModelName)
{
    auto present = control<TqDeckLinkSetPresentFn>("TqDeckLinkSetPresent");
    auto refs = control<TqDeckLinkBoardRefsFn>("TqDeckLinkBoardRefs");
    // A board pulled before the watching starts is never reported as arrived.
    Ref<IDeckLink> gone(DecklinkManager::deviceFromName("Broken", -1));
    ASSERT_TRUE(gone);
    present(3, 0);

    DecklinkNotification watcher;
    ASSERT_TRUE(watcher.isWatching());
    // With a direct connection the lambda runs on whichever thread emits the signal, so the list
    // needs a lock.
    std::mutex namesMutex;
    QStringList names;
    QObject::connect(&watcher, &DecklinkNotification::deckLinkDeviceRemoved, &watcher, [&](QString name) {
        std::lock_guard<std::mutex> lock(namesMutex);
        names << name;
    }, Qt::DirectConnection);
    auto removedCount = [&] {
        std::lock_guard<std::mutex> lock(namesMutex);
        return names.size();
    };
    // Four boards less the one pulled above leaves three.
    ASSERT_TRUE(waitUntil([&] { return watcher.knownBoards() == 3; })) << "every present board is reported at once";
    // Measured once the arrivals are in, so the count already includes the watcher's own reference
    // to board 1.
    const long held = refs(1);
    // Two boards of the same model: removing one names the model once.
    present(1, 0);
    ASSERT_TRUE(waitUntil([&] { return removedCount() == 1; }));
    // The signal carries the model name, not the display name "Duo (1)" that the lookups use.
    EXPECT_EQ(names.value(0), "DeckLink Duo");
    EXPECT_EQ(watcher.knownBoards(), 2);
    EXPECT_EQ(refs(1), held - 1) << "the arrival's reference is dropped";
    // Removing a board never reported as arrived: nothing emitted, nothing released.
    const long goneRefs = refs(3);
    // Calls the removal callback directly with a board the watcher does not know. Releasing it
    // here would take away a reference the watcher never had, which the unchanged count rules out.
    watcher.DeckLinkDeviceRemoved(gone.get());
    EXPECT_EQ(refs(3), goneRefs);
    EXPECT_EQ(removedCount(), 1);
    // Plugged in again: known again, holding one reference.
    present(1, 1);
    ASSERT_TRUE(waitUntil([&] { return watcher.knownBoards() == 3; }));
    EXPECT_EQ(refs(1), held);
    EXPECT_EQ(removedCount(), 1);
}

TEST_F(DecklinkLayer, WithoutTheRuntimeNothingIsListedOpenedOrWatched)
{
    // The folder is a static setting that outlives this test, so the last line puts it back. The
    // checks in between are EXPECTs, which do not leave the function, so a failed one cannot skip
    // that line.
    DecklinkApi::setLibraryFolder("/nonexistent/decklink");
    DecklinkManager manager;
    EXPECT_TRUE(manager.videoDevices().isEmpty());
    EXPECT_TRUE(manager.outputDevices().isEmpty());
    DecklinkNotification watcher;
    EXPECT_FALSE(watcher.isWatching());
    CountingController controller;
    EXPECT_FALSE(controller.initialize("Duo (1)", -1));
    DecklinkOutput output;
    ProjectPreset preset;
    EXPECT_FALSE(output.initialize(&preset, playout("Duo (1)", "Test 160p")));
    DecklinkApi::setLibraryFolder(dltest::runtimeFolder());
}

TEST_F(DecklinkLayer, PlayoutModesChooseVitcOrRp188AndUnknownModesFailQuietly)
{
    // In the DeckLink API flag 2 puts timecode out as VITC and flag 4 as RP188. The
    // standard-definition modes take the first and the high-definition ones the second.
    struct Case {
        const char* board;
        const char* mode;
        bool starts;
        const char* flags;
    } cases[] = {{"Duo (1)", "NTSC", true, "flags 2"},       {"Duo (1)", "NTSC 23.98", true, "flags 2"},
                 {"Duo (1)", "PAL", true, "flags 2"},        {"Duo (1)", "1080p59.94", true, "flags 4"},
                 {"Duo (1)", "1080i59.94", true, "flags 4"}, {"Duo (1)", "720p50", false, ""}};
    ProjectPreset preset;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        readLog(0);
        DecklinkOutput output;
        // Initialising succeeds even for the mode the board lacks; the mode is first refused by
        // start().
        ASSERT_TRUE(output.initialize(&preset, playout(c.board, c.mode)));
        EXPECT_EQ(output.start(), c.starts);
        EXPECT_TRUE(output.lastError().isEmpty()) << "no text to show for a mode the board lacks";
        const std::string log = readLog(0);
        if (c.starts) {
            EXPECT_NE(log.find(std::string("EnableVideoOutput ") + c.mode + " " + c.flags), std::string::npos) << log;
            EXPECT_NE(log.find("EnableAudioOutput 2"), std::string::npos);
            EXPECT_NE(log.find("BeginAudioPreroll"), std::string::npos);
        }
    }
}

// The return value is what tells a caller that the start failed: when no video frame can be
// created, start() returns false and lastError() stays empty.
TEST_F(DecklinkLayer, FailedPlayoutStartsReturnTheirTextInsteadOfShowingIt)
{
    struct Case {
        const char* failing;
        const char* text;
    } cases[] = {
        {"EnableVideoOutput",
         "This application was unable to select the chosen video mode. Perhaps, the selected device is currently in-use."},
        {"EnableAudioOutput",
         "This application was unable to select the chosen audio mode. Perhaps, the selected device is currently in-use."},
        {"CreateVideoFrame", ""},
    };
    ProjectPreset preset;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        DecklinkOutput output;
        ASSERT_TRUE(output.initialize(&preset, playout("Duo (1)", "Test 160p")));
        // Armed between initialize and start, so the single failure hits a call made by start().
        control<TqDeckLinkFailNextFn>("TqDeckLinkFailNext")(0, c.failing, 1);
        EXPECT_FALSE(output.start());
        EXPECT_EQ(output.lastError(), QString(c.text));
    }
}

TEST_F(DecklinkLayer, KeyingIsSetUpOnlyWhereTheBoardCanKey)
{
    // Keying needs both a format with alpha, 20, and a keyer other than 0; otherwise the keyer is
    // not touched at all. Where external keying is asked for but not offered, the keyer is
    // switched off, not changed to internal.
    struct Case {
        int format, keyer;
        const char* want;
    } cases[] = {{20, 1, "Keyer Enable internal\nKeyer SetLevel 255\n"},
                 {20, 2, "Keyer Disable\nKeyer SetLevel 255\n"}, // no external keying on this board
                 {11, 1, ""},
                 {20, 0, ""}};
    ProjectPreset preset;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyer);
        DecklinkOutput output;
        ASSERT_TRUE(output.initialize(&preset, playout("Duo (1)", "Test 160p", c.format, c.keyer)));
        readLog(0);
        ASSERT_TRUE(output.start());
        std::string keyer;
        std::string log = readLog(0);
        // Gathers each log line from the word Keyer up to and including its line break, so that
        // the text can be compared as a whole and an extra or reordered call shows up.
        for (size_t at = log.find("Keyer"); at != std::string::npos; at = log.find("Keyer", at + 1))
            keyer += log.substr(at, log.find('\n', at) - at + 1);
        EXPECT_EQ(keyer, c.want);
    }
}

TEST_F(DecklinkLayer, PlayoutSchedulesAtCountTimesDurationAndWritesAudioIn256FrameBlocks)
{
    ProjectPreset preset;
    DecklinkOutput output;
    ASSERT_TRUE(output.initialize(&preset, playout("Duo (1)", "Test 160p")));
    ASSERT_TRUE(output.start());
    EXPECT_EQ(output.outputInfo()->width, 160);
    EXPECT_EQ(output.outputInfo()->height, 90);
    readLog(0);
    // A 720x480 BGRA picture is scaled to the mode; frames of phase 1 wait for the start.
    std::vector<unsigned char> frame(720 * 480 * 4, 128);
    // Both stamps are high rate, where only phase 2 may start the playout. The odd frame is
    // therefore ignored and is not counted, so the first even frame is scheduled at 0.
    TimeStamp odd, even;
    odd.phase = 1;
    odd.highRate = even.highRate = true;
    even.phase = 2;
    output.enqueueVideo(frame.data(), 720, 480, 20, &odd);
    EXPECT_FALSE(output.isPlaying());
    // Waiting for each frame to be scheduled before the next is handed over keeps the queue from
    // overflowing and dropping one, which would leave a gap in the expected times.
    for (int i = 0; i < 5; ++i) {
        output.enqueueVideo(frame.data(), 720, 480, 20, &even);
        ASSERT_TRUE(waitUntil([&] { return output.scheduledCount() > i; }));
    }
    EXPECT_TRUE(output.isPlaying());
    // Kept and joined to the later read, as lines about the start may already be in this part.
    const std::string schedule = readLog(0);
    // 4096 bytes of 16-bit stereo at 48 kHz: 1024 sample frames; a block stays buffered.
    std::vector<unsigned char> sound(4096, 1);
    output.enqueueAudio(sound.data(), int(sound.size()));
    output.enqueueAudio(sound.data(), int(sound.size()));
    const std::string log = schedule + readLog(0);
    EXPECT_NE(log.find("EndAudioPreroll"), std::string::npos);
    EXPECT_NE(log.find("StartScheduledPlayback 0 30000"), std::string::npos) << log;
    // Times count in units of 1/30000 s: frame 4 is due at 4 * 1001 = 4004, about 133 ms after the
    // start.
    for (int k = 0; k < 5; ++k)
        EXPECT_NE(log.find("ScheduleVideoFrame " + std::to_string(k * 1001) + " 1001 30000\n"), std::string::npos) << log;
    // Two calls bring 2048 sample frames, of which 1024 are written: 1024 / 256 = 4 writes.
    int writes = 0;
    for (size_t at = log.find("WriteAudioSamplesSync"); at != std::string::npos; at = log.find("WriteAudioSamplesSync", at + 1)) {
        EXPECT_EQ(log.substr(at, log.find('\n', at) - at), "WriteAudioSamplesSync 256");
        ++writes;
    }
    EXPECT_EQ(writes, 4) << "2048 sample frames in, 1024 kept back";
}

TEST_F(DecklinkLayer, APlayoutFedAtTheBoardsRateShowsEveryFrameOnTime)
{
    // Frame by frame on the board's own clock: the engine hands over one frame per frame time,
    // and the board's clock moves one frame time once the output has scheduled it.
    auto stepped = control<TqDeckLinkSetSteppedClockFn>("TqDeckLinkSetSteppedClock");
    auto advance = control<TqDeckLinkAdvanceClockFn>("TqDeckLinkAdvanceClock");
    auto stats = control<TqDeckLinkStatsFn>("TqDeckLinkStats");
    ASSERT_TRUE(stepped && advance && stats);
    stepped(0, 1);
    // The board's counters may hold counts from earlier playouts, so only the differences are
    // compared.
    int64_t in0 = 0, shown0 = 0, dropped0 = 0;
    stats(0, &in0, &shown0, &dropped0);
    ProjectPreset preset;
    DecklinkOutput output;
    ASSERT_TRUE(output.initialize(&preset, playout("Duo (1)", "Test 160p")));
    ASSERT_TRUE(output.start());
    // 0.08 s * 29.97 is about 2.4 frames, which rounds up to 3.
    EXPECT_EQ(output.prerollFrames(), 3) << "80 ms at 29.97, and never under 3 frames";
    readLog(0);
    const int frames = 30; // a second of frames at 29.97
    std::vector<unsigned char> frame(160 * 90 * 2);
    TimeStamp stamp;
    int64_t gone = 0;
    for (int k = 0; k < frames; ++k) {
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = (unsigned char)((k * 7 + int(i % 160)) & 0xff);
        output.enqueueVideo(frame.data(), 160, 90, 11, &stamp);
        // Once the preroll is complete, a scheduled frame is not enough: the clock may be moved
        // only after playback has started, so the wait covers both.
        ASSERT_TRUE(waitUntil([&] {
            return output.scheduledCount() == k + 1 && (k + 1 < output.prerollFrames() || output.hasPlaybackStarted());
        })) << "frame " << k << " was not scheduled";
        EXPECT_EQ(output.hasPlaybackStarted(), k + 1 >= output.prerollFrames()) << "frame " << k;
        if (output.hasPlaybackStarted())
            gone = advance(0, 1);
    }
    int64_t in = 0, shown = 0, dropped = 0;
    stats(0, &in, &shown, &dropped);
    // 30 - 3 + 2 = 29. The clock is advanced after frames 2 to 29, which is 28 times, and the
    // start adds one. So 29 of the 30 frames have been shown and the last still waits.
    const int64_t ticks = frames - output.prerollFrames() + 2; // the start's own frame time included
    EXPECT_EQ(gone, ticks);
    EXPECT_EQ(shown - shown0, ticks) << "a frame at every frame time";
    EXPECT_EQ(dropped - dropped0, 0);
    EXPECT_EQ(output.lateFrames(), 0);
    EXPECT_EQ(output.droppedFrames(), 0);
    EXPECT_EQ(output.sync()->outputDrops, 0);
    // The preroll goes to the board before its playback starts at 0.
    const std::string log = readLog(0);
    const size_t start = log.find("StartScheduledPlayback 0 30000");
    ASSERT_NE(start, std::string::npos) << log;
    // With a preroll of 3, the frame at 2002 has to be logged before the start and the one at 3003
    // after it.
    EXPECT_LT(log.find("ScheduleVideoFrame " + std::to_string((output.prerollFrames() - 1) * 1001) + " 1001 30000\n"), start)
        << log;
    EXPECT_GT(log.find("ScheduleVideoFrame " + std::to_string(output.prerollFrames() * 1001) + " 1001 30000\n"), start)
        << log;
}

TEST_F(DecklinkLayer, AfterTheEngineMissedFrameTimesThePlayoutCatchesUpWithTheBoard)
{
    // Frame by frame: the engine stops for longer than the preroll (the board runs dry), then
    // feeds at the board's rate again. The frames after the gap come late at first; the
    // schedule moves on until they are on time again, and then every frame is shown on time.
    auto stepped = control<TqDeckLinkSetSteppedClockFn>("TqDeckLinkSetSteppedClock");
    auto advance = control<TqDeckLinkAdvanceClockFn>("TqDeckLinkAdvanceClock");
    ASSERT_TRUE(stepped && advance);
    stepped(0, 1);
    ProjectPreset preset;
    DecklinkOutput output;
    ASSERT_TRUE(output.initialize(&preset, playout("Duo (1)", "Test 160p")));
    ASSERT_TRUE(output.start());
    std::vector<unsigned char> frame(160 * 90 * 2, 100);
    TimeStamp stamp;
    // Hands over frame k and moves the board's clock one frame time if playback runs. k must equal
    // the number of frames fed so far, since the wait compares it with the scheduled count; that
    // is why one k runs on through all the loops below.
    auto feedOne = [&](int k) {
        output.enqueueVideo(frame.data(), 160, 90, 11, &stamp);
        if (!waitUntil([&] { return output.scheduledCount() == k + 1 && (k + 1 < output.prerollFrames() || output.hasPlaybackStarted()); }))
            return false;
        if (output.hasPlaybackStarted())
            advance(0, 1);
        return true;
    };
    int k = 0;
    for (; k < 10; ++k)
        ASSERT_TRUE(feedOne(k)) << "frame " << k;
    ASSERT_EQ(output.lateFrames() + output.droppedFrames(), 0);
    // Ten frames are scheduled and nine frame times are gone. Six more bring the clock to 15, so
    // the next frame, due at 10, is already late.
    advance(0, output.prerollFrames() + 3); // the engine misses frame times
    for (int i = 0; i < 10; ++i, ++k)
        ASSERT_TRUE(feedOne(k)) << "frame " << k;
    // A frame that misses its time may be shown late or dropped, so both counters are added up.
    const int64_t lateAfterGap = output.lateFrames() + output.droppedFrames();
    EXPECT_GT(lateAfterGap, 0) << "the frames right after the gap were due already";
    EXPECT_LE(lateAfterGap, output.prerollFrames() + 3);
    for (int i = 0; i < 30; ++i, ++k) // a second of frames
        ASSERT_TRUE(feedOne(k)) << "frame " << k;
    // An unchanged total over 30 more frames shows that the catch-up is complete and not just
    // slower to fall behind.
    EXPECT_EQ(output.lateFrames() + output.droppedFrames(), lateAfterGap) << "on time again after the catch-up";
}

TEST_F(DecklinkLayer, BelowFiftyFramesPerSecondTheFirstFrameStartsPlayout)
{
    ProjectPreset preset;
    DecklinkOutput output;
    ASSERT_TRUE(output.initialize(&preset, playout("Duo (1)", "Test 160p")));
    ASSERT_TRUE(output.start());
    std::vector<unsigned char> frame(160 * 90 * 2, 128);
    TimeStamp plain; // phase 1, as every tick of a 25 or 30 frames-per-second project
    output.enqueueVideo(frame.data(), 160, 90, 11, &plain);
    // Checked without waiting, so enqueueVideo itself must set this state. It means that a first
    // frame was accepted; hasPlaybackStarted() turns true later, when the preroll is full and the
    // board's clock runs.
    EXPECT_TRUE(output.isPlaying());
}

TEST_F(DecklinkLayer, ABoardThatStopsTakingFramesHoldsOnlyAFewAndCountsTheRest)
{
    ProjectPreset preset;
    DecklinkOutput output;
    ASSERT_TRUE(output.initialize(&preset, playout("Duo (1)", "Test 160p", 11)));
    ASSERT_TRUE(output.start());
    // Armed after start(), which creates frames itself, so that the failure falls on the output
    // thread.
    control<TqDeckLinkFailNextFn>("TqDeckLinkFailNext")(0, "CreateVideoFrame", 1);
    std::vector<unsigned char> frame(160 * 90 * 2, 128);
    TimeStamp stamp;
    stamp.phase = 2;
    output.enqueueVideo(frame.data(), 160, 90, 11, &stamp);
    // With the thread gone nothing empties the queue any more, which makes the counts below exact.
    ASSERT_TRUE(waitUntil([&] { return output.hasOutputEnded(); })) << "the board gave no frame: the output thread ends";
    for (int i = 0; i < 100; ++i)
        output.enqueueVideo(frame.data(), 160, 90, 11, &stamp);
    EXPECT_LE(output.queuedFrames(), DecklinkOutput::kQueueFrames);
    // The frame that ended the thread had already left the queue, so the 100 that follow fill it
    // and the rest are counted as drops. The shared sync counter must show the same number.
    EXPECT_EQ(output.queueDrops(), 100 - DecklinkOutput::kQueueFrames);
    EXPECT_EQ(output.sync()->outputDrops, 100 - DecklinkOutput::kQueueFrames);
    EXPECT_EQ(output.scheduledCount(), 0);
}

namespace {
// Keeps the newest captured picture.
class PictureController : public CountingController {
public:
    // Copies the picture, then lets the base class count the frame. The lock is held only inside
    // the inner block because the base method locks the same non-recursive mutex; calling it with
    // the lock held would hang.
    HRESULT VideoInputFrameArrived(IDeckLinkVideoInputFrame* video, IDeckLinkAudioInputPacket* audio) override
    {
        // Frames flagged as having no input source are still counted but do not replace the
        // picture.
        if (video && !(video->GetFlags() & bmdFrameHasNoInputSource)) {
            void* bytes = nullptr;
            video->GetBytes(&bytes);
            std::lock_guard<std::mutex> lock(mutex);
            picture.assign(static_cast<unsigned char*>(bytes),
                           static_cast<unsigned char*>(bytes) + video->GetRowBytes() * video->GetHeight());
            width = int(video->GetWidth());
            height = int(video->GetHeight());
        }
        return CountingController::VideoInputFrameArrived(video, audio);
    }
    std::vector<unsigned char> picture;
    int width = 0, height = 0;
};
} // namespace

TEST_F(DecklinkLayer, AnEngineFrameOfAnySizeIsPlayedAsFourTwoTwoAtTheModeSize)
{
    ProjectPreset preset;
    DecklinkOutput output;
    ASSERT_TRUE(output.initialize(&preset, playout("Duo (1)", "Test 160p", 20)));
    ASSERT_TRUE(output.start());
    PictureController input;
    // Board 0 is also the board that plays: the test relies on its input showing what its output
    // puts out.
    ASSERT_TRUE(input.initialize("Duo (1)", 0));
    // Detection is off and no audio is asked for, so the input stays in mode 0, the same Test 160p
    // that is played.
    ASSERT_TRUE(input.startCapture(0, -1, false));
    // 720x480 BGRA: left half blue, right half red (the runtime's own picture is red on the left).
    const int w = 720, h = 480;
    std::vector<unsigned char> frame(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &frame[(size_t(y) * w + x) * 4];
            const bool left = x < w / 2;
            // Bytes are in the order B, G, R, A, with alpha fully opaque.
            p[0] = left ? 255 : 0, p[1] = 0, p[2] = left ? 0 : 255, p[3] = 255;
        }
    TimeStamp stamp;
    stamp.phase = 2;
    std::vector<unsigned char> got;
    // Each try plays the frame once more, so the output keeps running until the input has caught a
    // played picture.
    ASSERT_TRUE(waitUntil([&] {
        output.enqueueVideo(frame.data(), w, h, 20, &stamp);
        QThread::msleep(10);
        std::lock_guard<std::mutex> lock(input.mutex);
        got = input.picture;
        // Blue in 4:2:2 has U well above 128, red V.
        return got.size() == 160 * 90 * 2 && got[0] > 200 && got[(150 * 2) + 2] > 200;
    })) << "the played picture never arrived: U,Y,V,Y = " << (got.size() > 3 ? int(got[0]) : -1) << ","
        << (got.size() > 3 ? int(got[1]) : -1) << "," << (got.size() > 3 ? int(got[2]) : -1);
    EXPECT_EQ(input.width, 160);
    EXPECT_EQ(input.height, 90);
    // Two pixels share four bytes in the order U, Y, V, Y. An even column x therefore has U at
    // byte x * 2 of its row and V two bytes on: column 150 has V at 302. Columns 10 and 150 lie
    // far from the colour edge at 80, where scaling may blend.
    for (int y : {0, 45, 89}) {
        EXPECT_GT(got[size_t(y * 160 + 10) * 2], 200) << "blue on the left, row " << y;
        EXPECT_GT(got[size_t(y * 160 + 150) * 2 + 2], 200) << "red on the right, row " << y;
    }
    input.stopCapture();
}

TEST_F(DecklinkLayer, AnUpperFieldFirstModeAtFiftyNineNinetyFourPlaysOneFramePerTwoEngineFrames)
{
    ProjectPreset preset;
    DecklinkOutput output;
    ASSERT_TRUE(output.initialize(&preset, playout("Duo (1)", "1080i59.94", 20)));
    ASSERT_TRUE(output.start());
    std::vector<unsigned char> frame(160 * 90 * 4, 100);
    TimeStamp stamp;
    stamp.highRate = true;
    // Frame 0 has phase 1 and is ignored, which leaves 12 frames for 6 pairs.
    for (int i = 0; i < 13; ++i) {
        stamp.phase = (i % 2) ? 2 : 1; // playout starts on the first phase-2 frame
        output.enqueueVideo(frame.data(), 160, 90, 20, &stamp);
        // The queue is emptied before the next frame goes in, so no field is dropped and the
        // pairing stays in step.
        ASSERT_TRUE(waitUntil([&] { return output.queuedFrames() == 0; }));
    }
    // Frames 1..12 (phase 2 first) pair into six woven frames.
    ASSERT_TRUE(waitUntil([&] { return output.scheduledCount() == 6; })) << output.scheduledCount();
    // Gives a surplus seventh frame time to appear, since the wait above ends as soon as the count
    // reaches six.
    QThread::msleep(50);
    EXPECT_EQ(output.scheduledCount(), 6);
}
