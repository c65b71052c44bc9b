// The AJA layer against our own board layer: the board list and stream ownership, the channel
// registry, the capture controller (channels, audio reduction, format flicker, claims), and the
// playout (formats, channels, time code, conversion to the board's format, bounded queue),
// with playout looped back into capture on one board.

#include "libingest/aja/AjaController.h"
#include "libingest/aja/AjaController2.h"
#include "libingest/aja/AjaManager.h"
#include "libingest/aja/AjaOutput.h"
#include "libingest/devices/DeviceManager.h"
#include "libingest/tests/AjaTestSupport.h"
#include "libingest/tests/DecklinkTestRuntime.h"

#include "libcommon/media/TimeStamp.h"
#include "libcommon/presets/ProjectPreset.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

using ajatest::playout;
using ajatest::Receiver;
using ajatest::waitUntil;

namespace {

// A board's position here is the index the ntv2sim calls take: 0 is Card Loop, 1 HDMI Only, 2
// Held. The expected counts and names in the tests below come from these numbers, so a change here
// has to be carried over to them.
const char* kModel = R"JSON({"boards":[
 {"displayName":"Card Loop","deviceId":268435457,"sdiInputs":4,"hdmiInputs":1,"videoChannels":4,"sdiOutputs":4,
  "audioChannels":16,"formats":[2,6,34,35],"taskMode":1},
 {"displayName":"HDMI Only","deviceId":268435458,"sdiInputs":0,"hdmiInputs":2,"videoChannels":2,"sdiOutputs":1,
  "formats":[6,34],"taskMode":1},
 {"displayName":"Held","deviceId":268435459,"heldByAnotherApplication":true,"taskMode":1}
]})JSON";

// Loads the three boards afresh for each test and empties their logs, so that what a test finds in
// a log was caused by the test itself.
class AjaLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ntv2sim::loadModel(kModel), 0);
        for (int b = 0; b < 3; ++b)
            ntv2sim::takeLog(b);
    }
    // The boards go with the test: the next test in this process meets a machine without any.
    void TearDown() override
    {
        ntv2sim::loadModel(R"({"boards":[]})");
        dltest::removeBoards();
    }
};

} // namespace

TEST_F(AjaLayer, TheBoardListHoldsEveryChannelAndTakesOnlyFreeBoards)
{
    {
        // Lives in an inner scope because the checks after it look at what the manager's
        // destructor leaves on the boards.
        AjaManager manager;
        EXPECT_EQ(AjaManager::instance(), &manager);
        // 4 + 2 channels give six inputs and 4 + 1 SDI outputs give five; the held board adds
        // nothing to either list.
        ASSERT_EQ(manager.videoDevices().size(), 6) << "four channels of the first board, two of the second";
        ASSERT_EQ(manager.audioDevices().size(), 6);
        ASSERT_EQ(manager.outputDevices().size(), 5);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(manager.videoDevices().at(c).name, QString("Card Loop Input %1").arg(c + 1));
            EXPECT_EQ(manager.videoDevices().at(c).connections, (QList<int>{0, 1}));
            EXPECT_EQ(manager.audioDevices().at(c).name, manager.videoDevices().at(c).name);
            EXPECT_EQ(manager.audioDevices().at(c).connections, (QList<int>{0}));
            EXPECT_EQ(manager.outputDevices().at(c).name, QString("Card Loop Output %1").arg(c + 1));
        }
        EXPECT_EQ(manager.videoDevices().at(4).name, "HDMI Only Input 1");
        EXPECT_EQ(manager.videoDevices().at(4).connections, (QList<int>{1})) << "HDMI inputs only";
        const auto& formats = manager.videoDevices().at(0).formats;
        ASSERT_EQ(formats.size(), 4);
        EXPECT_EQ(formats.at(0).name, "1080i59.94");
        for (const auto& f : formats) {
            EXPECT_EQ(f.fieldOrder, 1) << "every format, progressive ones too";
            EXPECT_EQ(f.pixelFormat, 11);
        }
        EXPECT_EQ(manager.outputDevices().at(0).formats.at(0).pixelFormat, 0);
        EXPECT_EQ(ntv2sim::taskMode(0), 2) << "the application drives the board";
        const std::string log = ntv2sim::takeLog(0);
        // The stream is claimed under the application's four-character code and the process id, so
        // both have to appear in the board's log.
        EXPECT_NE(log.find("AcquireStream " + std::to_string(NTV2FourCC("TQ4K")) + " " + std::to_string(AJAProcess::GetPid())),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("ClearRouting"), std::string::npos);
    }
    EXPECT_EQ(ntv2sim::taskMode(0), 1) << "the task mode found is put back";
    EXPECT_EQ(ntv2sim::taskMode(2), 1) << "a board another application holds is left alone";
    EXPECT_EQ(ntv2sim::takeLog(2).find("SetEveryFrameServices"), std::string::npos);
}

TEST_F(AjaLayer, TheRegistryKeepsOneUserPerBoardChannel)
{
    AjaManager manager;
    EXPECT_TRUE(manager.registeDeviceChannel({0, 0, false}));
    EXPECT_FALSE(manager.registeDeviceChannel({0, 0, false}));
    EXPECT_TRUE(manager.registeDeviceChannel({1, 0, false}));
    manager.unRegistDeviceChannel({0, 0, false});
    EXPECT_TRUE(manager.registeDeviceChannel({0, 0, false}));
    // Releasing an unknown channel must not lower the count. What remains is {1, 0} and the {0, 0}
    // registered a second time, hence 2 below.
    manager.unRegistDeviceChannel({3, 3, false}); // never registered: nothing changes
    EXPECT_EQ(manager.channelUseCount(), 2);
}

TEST_F(AjaLayer, ChannelsComeFromTheNamesLastNumber)
{
    // The name's number counts from 1 and the channel from 0. The edges are what matter: no number
    // gives 0, "0" gives 0 rather than -1, and 12 gives 8 rather than 11.
    const struct {
        const char* name;
        int channel;
    } cases[] = {{"Card Loop Input 3", 2}, {"Card Loop Input 1", 0}, {"Card Loop Input x", 0},
                 {"Card Loop Input 12", 8}, {"Card Loop Output 2", 1}, {"Card Loop Input 0", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ajaChannelOfName(c.name), c.channel) << c.name;
}

TEST_F(AjaLayer, SixteenBoardChannelsAreReducedToSixteenBitStereo)
{
    std::vector<uint32_t> board(1600 * 16);
    for (int n = 0; n < 1600; ++n)
        for (int c = 0; c < 16; ++c)
            board[size_t(n) * 16 + c] = (uint32_t(uint16_t(n * 2 + c)) << 16) | 0x1234;
    // 1600 sample frames x 16 channels x 4 bytes, the byte count passed to outputAudio below.
    ASSERT_EQ(board.size() * 4, 102400u);
    EXPECT_EQ(AjaController::outputAudio(board.data(), 102400, 16), 1600);
    // The reduction works in place: the stereo pairs are packed at the start of the same buffer,
    // so it is read again as 16-bit values. For n = 97 the pair lies at 194 and 195 and holds
    // those numbers; a step taken from the wrong channel would shift them.
    const auto* out = reinterpret_cast<const uint16_t*>(board.data());
    for (int n = 0; n < 1600; n += 97) {
        EXPECT_EQ(out[n * 2], uint16_t(n * 2));
        EXPECT_EQ(out[n * 2 + 1], uint16_t(n * 2 + 1));
    }
}

TEST_F(AjaLayer, AFormatIsTakenOnlyOnItsSeventhSighting)
{
    Receiver receiver;
    AjaController controller(&receiver);
    // Six sightings change nothing; the seventh makes the format current and tells the caller to
    // restart.
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(controller.watchFormat(2)) << i;
    EXPECT_TRUE(controller.watchFormat(2)) << "the seventh sighting of a new format restarts the input";
    EXPECT_EQ(controller.currentFormat(), 2);
    // A flicker: five sightings of another format, then a third one: no restart.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(controller.watchFormat(6));
    // A third format takes over as the candidate and so throws away the five sightings of format
    // 6.
    EXPECT_FALSE(controller.watchFormat(34));
    EXPECT_FALSE(controller.watchFormat(2)) << "the current format leaves the count alone";
    EXPECT_EQ(controller.currentFormat(), 2);
    // Shows that the count really began again: had the five earlier sightings survived, the second
    // pass here would be the seventh and return true.
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(controller.watchFormat(6)) << i;
    EXPECT_TRUE(controller.watchFormat(6));
    EXPECT_EQ(controller.currentFormat(), 6);
}

TEST_F(AjaLayer, ARestartOnAnotherInputMovesTheClaimWithIt)
{
    AjaManager manager;
    Receiver receiver;
    {
        AjaController controller(&receiver);
        ASSERT_TRUE(controller.startCapture("Card Loop Input 1", 0, 0, 0));
        // Started again without a stop in between: the controller has to trade its claim on
        // channel 0 for one on channel 1, not hold both.
        ASSERT_TRUE(controller.startCapture("Card Loop Input 2", 0, 0, 0));
        EXPECT_EQ(controller.inputChannel(), 1);
        EXPECT_EQ(manager.channelUseCount(), 1) << "the first channel was given back";
        // Claimed by the test itself and not given back, which is the one claim still counted
        // after the scope ends.
        EXPECT_TRUE(manager.registeDeviceChannel({0, 0, false})) << "input 1 is free for others";
        // An output on the channel the capture holds is refused.
        AjaOutput output;
        ProjectPreset preset;
        // Inputs and outputs share one registry by board and channel, so Output 2 collides with
        // the capture on Input 2 although the directions differ.
        EXPECT_FALSE(output.initialize(&preset, playout("Card Loop Output 2", "160x90p29.97")));
        Receiver other;
        AjaController second(&other);
        EXPECT_FALSE(second.startCapture("Card Loop Input 2", 0, 0, 0));
        EXPECT_FALSE(second.isCapturing());
    }
    EXPECT_EQ(manager.channelUseCount(), 1) << "only the claim made above is left";
    // The controller's destructor has released channel 1; the refused output and the refused
    // second capture left no claim behind either.
    EXPECT_TRUE(manager.registeDeviceChannel({0, 1, false}));
}

TEST_F(AjaLayer, PlayoutFindsItsFormatChannelAndDestination)
{
    // The numbers are those of the formats list in kModel; a name that is not known gives 0.
    EXPECT_EQ(AjaOutput::videoFormatFromString("1080i59.94"), 2);
    EXPECT_EQ(AjaOutput::videoFormatFromString("no such format"), 0);
    AjaManager manager;
    ProjectPreset preset;
    AjaOutput output;
    ASSERT_TRUE(output.initialize(&preset, playout("Card Loop Output 2", "160x90p29.97")));
    EXPECT_EQ(output.outputChannel(), 1);
    EXPECT_EQ(output.outputDestination(), 3);
    EXPECT_EQ(output.videoFormat(), 34);
    // Checked as set before start() so that the same check afterwards proves start() is what
    // clears the bit.
    EXPECT_EQ(ntv2sim::registerValue(0, 64) & 0x800000, 0x800000u);
    ASSERT_TRUE(output.start());
    EXPECT_EQ(ntv2sim::registerValue(0, 64) & 0x800000, 0u) << "RP188 bypass switched off";
    EXPECT_EQ(output.outputInfo()->width, 160);
    EXPECT_EQ(output.interlaceMode(), 0);
    // The frame ring of channel 2: s .. s + 7 with s = (frame buffers - audio systems) / frame stores.
    const int s = (64 - 4) / 4 * 1;
    std::string log;
    EXPECT_TRUE(waitUntil([&] {
        // takeLog hands over only what is new since the last call, so the pieces are gathered
        // until the line turns up.
        log += ntv2sim::takeLog(0);
        return log.find("AutoCirculateInitForOutput 1 " + std::to_string(s) + ".." + std::to_string(s + 7)) != std::string::npos;
    })) << log;
    AjaOutput interlaced;
    ASSERT_TRUE(interlaced.initialize(&preset, playout("Card Loop Output 3", "1080i59.94")));
    ASSERT_TRUE(interlaced.start());
    EXPECT_EQ(interlaced.interlaceMode(), 1);
    AjaOutput unknownMode;
    // initialize() accepts the format because the name is known; only start() compares it with the
    // board's list, where 1080p50 is missing.
    ASSERT_TRUE(unknownMode.initialize(&preset, playout("Card Loop Output 4", "1080p50")));
    EXPECT_FALSE(unknownMode.start()) << "the board cannot play a format it does not list";
}

TEST_F(AjaLayer, PlayoutLoopsBackIntoCaptureUprightWithTimeCodeAndSound)
{
    AjaManager manager;
    ProjectPreset preset;
    AjaOutput output;
    // The playout holds channel 0, so the capture below uses Input 2, to which this output is
    // looped back.
    ASSERT_TRUE(output.initialize(&preset, playout("Card Loop Output 1", "160x90p29.97", 20)));
    ASSERT_TRUE(output.start());
    Receiver receiver;
    AjaController capture(&receiver);
    ASSERT_TRUE(capture.startCapture("Card Loop Input 2", 0, 0, 0));
    // A BGRA frame twice the mode's size (what a keyed output or a larger bus delivers):
    // top half blue, bottom half red, so orientation shows.
    const int w = 320, h = 180;
    std::vector<unsigned char> frame = ajatest::blueOverRed(w, h);
    ajatest::Tone tone;
    TimeStamp stamp;
    bool seen = false;
    ASSERT_TRUE(waitUntil([&] {
        // Picture and sound are fed again on every poll, since the capture needs a running signal
        // and may take several frames to settle on the format.
        output.enqueueVideo(frame.data(), w, h, 20, &stamp);
        std::vector<short>& block = tone.next(1600);
        // block.size() counts 16-bit samples while the call takes bytes, hence the factor 2.
        output.enqueueAudio(reinterpret_cast<unsigned char*>(block.data()), int(block.size() * 2));
        QThread::msleep(30);
        // Locked only after the sleep, so the capture thread is free to deliver in the meantime.
        std::lock_guard<std::mutex> lock(receiver.mutex);
        // 57600 bytes is the mode's own size, so the 320x180 input must have been scaled down. The
        // check also keeps the pixel reads below inside the buffer.
        if (receiver.picture.size() != 160 * 90 * 4)
            return false;
        // The capture stores ARGB (B, G, R, A in memory): blue on top, red below.
        const unsigned char* top = &receiver.picture[size_t(10 * 160 + 80) * 4];
        const unsigned char* bottom = &receiver.picture[size_t(80 * 160 + 80) * 4];
        seen = top[0] > 200 && top[2] < 60 && bottom[2] > 200 && bottom[0] < 60;
        // Two samples of one channel, one sample frame apart: a tone may cross zero at one of them
        // but not at both.
        return seen && !receiver.samples.empty() && std::abs(receiver.samples[200]) + std::abs(receiver.samples[202]) > 1000;
    })) << "the played picture and sound never came back";
    const std::vector<RP188> played = ntv2sim::playedTimeCodes(0);
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(CRP188(played.front()).GetRP188Str(), "10:00:00:00") << "the first frame played";
    // Declared after the capture and therefore released before the capture's destructor runs,
    // which could otherwise wait for a thread that wants this mutex.
    std::lock_guard<std::mutex> lock(receiver.mutex);
    EXPECT_EQ(receiver.width, 160);
    EXPECT_EQ(receiver.height, 90);
    EXPECT_EQ(receiver.format, 20) << "captured in the board's ARGB frame store";
    EXPECT_EQ(receiver.name, "160x90p29.97");
    EXPECT_TRUE(receiver.timeCodes.back().startsWith("10:00:")) << receiver.timeCodes.back().toStdString();
    // At 48 kHz a 29.97 frame lasts 1601.6 samples, so whole counts alternate between 1601 and
    // 1602; 0 is a frame that came without sound.
    for (int n : receiver.sampleCounts)
        EXPECT_TRUE(n == 1601 || n == 1602 || n == 0) << n << " sample frames in a 29.97 frame";
}

TEST_F(AjaLayer, AStalledPlayoutKeepsOnlyTheNewestFrames)
{
    AjaManager manager;
    ProjectPreset preset;
    AjaOutput output;
    ASSERT_TRUE(output.initialize(&preset, playout("Card Loop Output 1", "160x90p29.97")));
    ASSERT_TRUE(output.start());
    // Two bytes per pixel, the 4:2:2 layout that goes with the format 11 passed below.
    std::vector<unsigned char> frame(1920 * 1080 * 2, 128);
    TimeStamp stamp;
    // Fifty frames are about 1.7 seconds of playout at 29.97, queued here without a pause, so the
    // queue must overflow.
    for (int i = 0; i < 50; ++i)
        output.enqueueVideo(frame.data(), 1920, 1080, 11, &stamp);
    // An upper bound rather than an exact count, because the playout thread may be taking frames
    // while the test looks.
    EXPECT_LE(output.queuedFrames(), AjaOutput::kQueueFrames);
    EXPECT_GT(output.queueDrops(), 0);
    // The dropped frames are also reported through sync(), and both counters must agree.
    EXPECT_EQ(output.sync()->outputDrops, int(output.queueDrops()));
}

TEST_F(AjaLayer, TheRingBufferControllerCapturesAndRefusesABoardWithoutSignal)
{
    AjaManager manager;
    {
        // Puts a 160x90p29.97 signal on the board directly, so no playout is needed. It is set
        // before the start because this controller refuses a board without a signal.
        ntv2sim::setSignal(0, 34);
        Receiver receiver;
        // Declared after the receiver and so destroyed first: frames cannot arrive at a receiver
        // that is already gone.
        AjaController2 controller(&receiver);
        ASSERT_TRUE(controller.startCapture("Card Loop SDI1", 0, 0, 0));
        EXPECT_TRUE(controller.isCapturing());
        ASSERT_TRUE(waitUntil([&] {
            std::lock_guard<std::mutex> lock(receiver.mutex);
            return receiver.frames >= 3;
        }));
        std::lock_guard<std::mutex> lock(receiver.mutex);
        EXPECT_EQ(receiver.width, 160);
        EXPECT_EQ(receiver.format, 11);
        EXPECT_EQ(receiver.name, "160x90p29.97");
    }
    ntv2sim::setSignal(0, 0);
    Receiver receiver;
    AjaController2 silent(&receiver);
    // Format 0 stands for no signal, which init() reports as -19 and startCapture() below as
    // false.
    EXPECT_EQ(silent.init(), -19);
    AjaController2 controller(&receiver);
    EXPECT_FALSE(controller.startCapture("Card Loop SDI1", 0, 0, 0)) << "no signal: the start fails";
    EXPECT_FALSE(controller.isCapturing());
}

TEST_F(AjaLayer, TheDeviceCatalogueOffersTheBoardsOfBothRuntimes)
{
    ASSERT_TRUE(dltest::loadRuntime());
    // An empty camera list keeps the cameras of the machine running the test out of the catalogue.
    DeviceManager::setCameraLister([] { return QList<DeviceManager::CameraEntry>{}; });
    ProjectPreset project;
    {
        DeviceManager manager;
        manager.initialize(project, true, false);
        // Comes from the DeckLink test runtime and Card Loop from the AJA boards; the differing
        // kinds below show that one catalogue keeps the two apart.
        MediaPreset* duo = manager.itemOfName("Duo (1)");
        ASSERT_NE(duo, nullptr);
        EXPECT_EQ(duo->mediaInfo()->kind, 4);
        MediaPreset* card = manager.itemOfName("Card Loop Input 3");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->mediaInfo()->kind, 0x10000);
        EXPECT_EQ(card->videoDevice()->formats.size(), 4);
        EXPECT_EQ(manager.itemOfName("Held Input 1"), nullptr) << "a board another application holds is not offered";
    }
    // The lister is shared by the whole process, so it is taken out again once the manager that
    // used it is gone.
    DeviceManager::setCameraLister(nullptr);
}
