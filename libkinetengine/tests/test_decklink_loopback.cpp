// The program played out through a DeckLink board comes back in through the same board's input
// (our runtime's loopback cable) as an engine source: upright, with its sound and stream times,
// and the source follows the board being pulled and plugged in again.

#include "libcommon/constants/SharedConstants.h"
#include "libingest/decklink/DecklinkManager.h"
#include "libingest/decklink/DecklinkNotification.h"
#include "libingest/decklink/DecklinkOutput.h"
#include "libingest/tests/DecklinkTestRuntime.h"
#include "libkinetengine/sources/decklink/DecklinkCapture.h"
#include "libkinetengine/sources/live/DeviceCapture.h"
#include "libkinetengine/tests/BoardLoopbackFixture.h"

#include <atomic>
#include <memory>
#include <vector>

using enginetest::waitFor;

namespace {

class DecklinkLoopback : public boardloop::BoardLoopbackTest<DecklinkOutput, 3> {
protected:
    void SetUp() override
    {
        BoardLoopbackTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(dltest::loadRuntime()) << "our DeckLink runtime did not load";
        manager = std::make_unique<DecklinkManager>();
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
        BoardLoopbackTest::playProgram("Duo (1)", "Test 160p", 0);
    }

    // The board's input as an engine source, as the device catalogue lists it.
    void openInput()
    {
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaDeckLink;
        p.mediaInfo()->live = true;
        *p.videoDevice() = manager->videoDevices().at(0);
        p.videoDevice()->deviceIndex = 0;
        p.audioDevice()->name = p.videoDevice()->name;
        p.audioDevice()->connection = 0;
        capture = engine->createMedia(&owner, p, false);
        ASSERT_NE(capture, nullptr);
        board = dynamic_cast<DecklinkCapture*>(static_cast<DeviceCapture*>(capture)->delegate());
        ASSERT_NE(board, nullptr);
    }

    std::unique_ptr<DecklinkManager> manager;
    DecklinkCapture* board = nullptr;
};

} // namespace

TEST_F(DecklinkLoopback, TheProgramPlayedOutComesBackUprightWithItsSound)
{
    playProgram();
    openInput();
    EXPECT_EQ(capture->playState(), 2);
    ASSERT_TRUE(programComesBackUpright());

    EXPECT_EQ(capture->width(), 160);
    EXPECT_EQ(capture->height(), 90);
    // Stream times on the 10,000,000 scale: whole frames of 1001/30000 s.
    const int64_t t = board->streamTime();
    EXPECT_GT(t, 0);
    const int64_t frame = int64_t(std::llround(double(t) * 30000.0 / 1001.0 / 10000000.0));
    EXPECT_EQ(t, frame * 1001 * 10000000 / 30000);
    expectToneBack([&] { return board->audioRing().count() >= 6400; });
}

TEST_F(DecklinkLoopback, APulledBoardIsReportedAndTheSourceRecoversWhenItComesBack)
{
    playProgram();
    openInput();
    ASSERT_TRUE(run([&] { return board->framesTaken() > 3; }));
    DecklinkNotification watcher;
    std::atomic<int> removed{0};
    QString name;
    QObject::connect(&watcher, &DecklinkNotification::deckLinkDeviceRemoved, &watcher, [&](QString n) {
        name = n;
        ++removed;
    });
    ASSERT_TRUE(waitFor([&] { return watcher.knownBoards() > 0; }));
    auto present = dltest::control<TqDeckLinkSetPresentFn>("TqDeckLinkSetPresent");
    present(0, 0);
    ASSERT_TRUE(waitFor([&] { return removed.load() == 1; }));
    EXPECT_EQ(name, "DeckLink Duo");
    // The input reports no source: no pictures are taken, the picture goes transparent.
    QThread::msleep(100);
    const int64_t before = board->framesTaken();
    run([&] { return false; }, 10);
    EXPECT_EQ(board->framesTaken(), before) << "no frame while the board is gone";
    present(0, 1);
    ASSERT_TRUE(run([&] { return board->framesTaken() > before + 3; })) << "frames resume once the board is back";
    EXPECT_TRUE(programComesBackUpright()) << "the program shows again";
}
