// The program played out through an AJA board's output comes back in through an input of the
// same board (our board layer's loopback) as an engine source: upright, with its sound and the
// playout's time code; a capture whose channel is taken leaves the source stopped. In UHD the
// program goes out over four links and comes back upright.

#include "libcommon/constants/SharedConstants.h"
#include "libingest/aja/AjaManager.h"
#include "libingest/aja/AjaOutput.h"
#include "libkinetengine/sources/aja/AjaCapture.h"
#include "libkinetengine/sources/live/DeviceCapture.h"
#include "libkinetengine/tests/BoardLoopbackFixture.h"

#include <memory>
#include <vector>


namespace {

class AjaLoopback : public boardloop::BoardLoopbackTest<AjaOutput, 6> {
protected:
    void SetUp() override
    {
        BoardLoopbackTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(ntv2sim::loadModel(R"JSON({"boards":[{"displayName":"Card Loop","sdiInputs":4,"hdmiInputs":1,
            "videoChannels":4,"sdiOutputs":4,"audioChannels":16,"formats":[2,6,34]}]})JSON"), 0);
        manager = std::make_unique<AjaManager>();
        ASSERT_FALSE(manager->videoDevices().isEmpty());
    }
    void TearDown() override
    {
        BoardLoopbackTest::TearDown();
        manager.reset();
    }

    // The camera as program, played out of board 0 in the 160x90 test mode.
    void playProgram()
    {
        BoardLoopbackTest::playProgram("Card Loop Output 1", "160x90p29.97");
    }

    // The board's input as an engine source, as the device catalogue lists it.
    void openInput()
    {
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaAja;
        p.mediaInfo()->live = true;
        *p.videoDevice() = manager->videoDevices().at(1);
        p.videoDevice()->format = 2; // 160x90p29.97
        *p.audioDevice() = manager->audioDevices().at(1);
        capture = engine->createMedia(&owner, p, false);
        ASSERT_NE(capture, nullptr);
        board = dynamic_cast<AjaCapture*>(static_cast<DeviceCapture*>(capture)->delegate());
        ASSERT_NE(board, nullptr);
    }

    std::unique_ptr<AjaManager> manager;
    AjaCapture* board = nullptr;
};

} // namespace

TEST_F(AjaLoopback, TheProgramPlayedOutComesBackUprightWithItsSoundAndTimeCode)
{
    playProgram();
    openInput();
    EXPECT_EQ(capture->playState(), 2);
    ASSERT_TRUE(programComesBackUpright());
    EXPECT_EQ(capture->width(), 160);
    EXPECT_EQ(capture->height(), 90);
    EXPECT_TRUE(board->lastTimeCode().startsWith("10:00:")) << board->lastTimeCode().toStdString();
    // Four frames of sound in the ring: 16 x 1601 or 1602 sample frames at 29.97.
    ASSERT_TRUE(run([&] { return board->audioQueueCapacity() > 0; }));
    EXPECT_TRUE(board->audioQueueCapacity() == 16 * 1601 || board->audioQueueCapacity() == 16 * 1602)
        << board->audioQueueCapacity();
    expectToneBack([&] { return board->audioQueued() >= 6400; });
}

TEST_F(AjaLoopback, ACaptureThatCannotStartLeavesTheSourceStopped)
{
    ASSERT_TRUE(manager->registeDeviceChannel({0, 1, false})) << "someone else holds input 2";
    openInput();
    EXPECT_EQ(capture->playState(), 0) << "not playing: no frame would ever come";
    EXPECT_FALSE(board->controller()->isCapturing());
}

TEST_F(AjaLoopback, AnInputTheBoardListDoesNotHoldDoesNotLoad)
{
    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaAja;
    p.videoDevice()->name = "Card Gone Input 1";
    EXPECT_EQ(engine->createMedia(&owner, p, false), nullptr);
}

namespace {

// A UHD board: the program goes out of frame stores 5 and 6 interleaved, through the mux onto
// four SDI links, and comes back in by square division into frame stores 1-4.
class AjaUhdLoopback : public boardloop::BoardLoopbackTest<AjaOutput, 6> {
protected:
    void SetUp() override
    {
        BoardLoopbackTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(ntv2sim::loadModel(R"JSON({"boards":[{"displayName":"Card UHD Loop","sdiInputs":8,"sdiOutputs":8,
            "hdmiInputs":0,"hdmiOutputs":0,"videoChannels":8,"frameStores":8,"audioSystems":8,"argb":false,
            "twoSampleInterleave":true,"formats":[6,201]}]})JSON"), 0);
        manager = std::make_unique<AjaManager>();
        ASSERT_FALSE(manager->videoDevices().isEmpty());
    }
    void TearDown() override
    {
        BoardLoopbackTest::TearDown();
        manager.reset();
    }
    std::unique_ptr<AjaManager> manager;
};

} // namespace

TEST_F(AjaUhdLoopback, TheProgramPlayedOutInUhdOverFourLinksComesBackUpright)
{
    playProgram("Card UHD Loop Output 5", "2160p29.97");
    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaAja;
    p.mediaInfo()->live = true;
    *p.videoDevice() = manager->videoDevices().at(0);
    p.videoDevice()->format = 1; // 2160p29.97
    *p.audioDevice() = manager->audioDevices().at(0);
    capture = engine->createMedia(&owner, p, false);
    ASSERT_NE(capture, nullptr);
    ASSERT_TRUE(programComesBackUpright());
    EXPECT_EQ(capture->width(), 3840);
    EXPECT_EQ(capture->height(), 2160);
}
