// The AJA input source fed frames by hand: a signal of another listed format resizes the source
// and tells its users, the next frame starts it; deinterlacing is chosen for every AJA format;
// a source with no users ignores frames; the audio ring holds four frames. A UHD signal over
// four SDI links or HDMI shows upright with its quadrants in place.

#include "libcommon/constants/SharedConstants.h"
#include "libingest/aja/AjaManager.h"
#include "libkinetengine/sources/aja/AjaCapture.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "runtimes/aja/ntv2.h"

#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class CountingOwner : public enginetest::NullOwner {
public:
    void initializeCallback() override { ++initialized; }
    void formatChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override { ++changed; }
    int initialized = 0, changed = 0;
};

class AjaSource : public enginetest::EngineRunTest {
protected:
    void SetUp() override
    {
        enginetest::EngineRunTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(ntv2sim::loadModel(R"({"boards":[{"displayName":"Card Hand","formats":[2,4,34],"signal":0}]})"), 0);
        manager = std::make_unique<AjaManager>();
    }
    std::unique_ptr<AjaManager> manager;
};

AjaVideoFrame frameOf(const char* name, int w, int h, std::vector<unsigned char>& bytes)
{
    bytes.assign(size_t(w) * h * 2, 128);
    AjaVideoFrame f;
    f.width = w;
    f.height = h;
    f.linePitch = w * 2;
    f.size = w * h * 2;
    f.formatName = name;
    f.pixelFormat = 11;
    f.data = bytes.data();
    return f;
}

} // namespace

TEST_F(AjaSource, AnotherFormatResizesTheSourceAndTheNextFrameStartsIt)
{
    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaAja;
    *p.videoDevice() = manager->videoDevices().at(0);
    p.videoDevice()->format = 1; // 720p59.94
    AjaCapture source(p);
    ASSERT_TRUE(source.loadMedia(true));
    EXPECT_EQ(source.width(), 1280);
    std::vector<unsigned char> bytes;
    AjaVideoFrame hd = frameOf("1080i59.94", 1920, 1080, bytes);
    source.inputFrameArrived(&hd, nullptr);
    EXPECT_FALSE(source.isRunning()) << "no users: the frame is ignored";
    CountingOwner owner;
    source.addRef(&owner);
    source.inputFrameArrived(&hd, nullptr);
    EXPECT_EQ(owner.changed, 1);
    EXPECT_EQ(source.videoDevice()->format, 0);
    EXPECT_EQ(source.width(), 1920);
    EXPECT_EQ(source.mediaInfo()->height, 1080);
    EXPECT_TRUE(source.isRunning());
    EXPECT_EQ(owner.initialized, 1);
    EXPECT_EQ(source.mediaInfo()->deinterlace, 2) << "every AJA format has field order 1";
    // Sound: 1601 sample frames a frame at 29.97: four frames of ring.
    std::vector<short> sound(1601 * 2, 1000);
    AjaAudioFrame audio;
    audio.samples = 1601;
    audio.data = sound.data();
    source.inputFrameArrived(&hd, &audio);
    EXPECT_EQ(source.audioQueueCapacity(), 16 * 1601);
    for (int i = 0; i < 6; ++i)
        source.inputFrameArrived(&hd, &audio);
    EXPECT_LE(source.audioQueued(), 16 * 1601) << "blocks that do not fit are dropped";
    source.decodeAudio(6400);
    EXPECT_EQ(reinterpret_cast<short*>(source.audioBuffer())[10], 1000);
    // No signal, then frames again: no new initialisation for the same size.
    source.inputFrameArrived(nullptr, nullptr);
    source.inputFrameArrived(&hd, nullptr);
    EXPECT_EQ(owner.initialized, 1);
    source.removeRef(&owner);
    tqtest::GLTestContext::shared()->makeCurrent();
}

namespace {

// A board with a UHD signal on its four SDI links (square division) and its HDMI input; the
// HDMI input is taken interleaved (no quad raster on this board).
class AjaUhdSource : public enginetest::EngineRunTest {
protected:
    void SetUp() override
    {
        enginetest::EngineRunTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(ntv2sim::loadModel(R"({"boards":[{"displayName":"Card UHD","sdiInputs":8,"sdiOutputs":8,"hdmiInputs":1,
            "videoChannels":8,"frameStores":8,"audioSystems":8,"argb":false,"twoSampleInterleave":true,
            "signal":201,"formats":[6,201]}]})"), 0);
        manager = std::make_unique<AjaManager>();
    }
    void TearDown() override
    {
        if (engine && capture)
            engine->deleteMedia(&owner, capture);
        enginetest::EngineRunTest::TearDown();
        manager.reset();
    }
    std::unique_ptr<AjaManager> manager;
    Media* capture = nullptr;
};

// The board's own picture: red, green / blue, white. Which of them each quarter shows.
std::vector<QString> quartersOf(const QImage& picture)
{
    std::vector<QString> shows;
    const int w = picture.width(), h = picture.height();
    for (const QPoint& c : {QPoint(w / 4, h / 4), QPoint(3 * w / 4, h / 4), QPoint(w / 4, 3 * h / 4), QPoint(3 * w / 4, 3 * h / 4)}) {
        const QRgb px = picture.pixel(c);
        const bool r = qRed(px) > 180, g = qGreen(px) > 180, b = qBlue(px) > 180;
        shows.push_back(r && g && b ? "white" : r && !g && !b ? "red" : g && !r && !b ? "green" : b && !r && !g ? "blue" : "?");
    }
    return shows;
}

} // namespace

TEST_F(AjaUhdSource, AUhdSignalShowsUprightWithItsQuadrantsInPlaceOverSdiAndHdmi)
{
    const std::vector<QString> upright = {"red", "green", "blue", "white"};
    for (int connection : {0, 1}) {
        SCOPED_TRACE(connection ? "HDMI, interleaved" : "four SDI links, square division");
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaAja;
        p.mediaInfo()->live = true;
        *p.videoDevice() = manager->videoDevices().at(0);
        p.videoDevice()->connection = connection;
        p.videoDevice()->format = 1; // 2160p29.97
        *p.audioDevice() = manager->audioDevices().at(0);
        capture = engine->createMedia(&owner, p, false);
        ASSERT_NE(capture, nullptr);
        std::vector<QString> shows;
        bool seen = false;
        for (int i = 0; i < 200 && !seen; ++i) {
            ASSERT_TRUE(tick());
            shows = quartersOf(capture->snapshot(QSize(160, 90)).toImage());
            seen = shows == upright;
            QThread::msleep(10);
        }
        EXPECT_TRUE(seen) << ::testing::PrintToString(shows);
        EXPECT_EQ(capture->width(), 3840);
        EXPECT_EQ(capture->height(), 2160);
        engine->deleteMedia(&owner, capture);
        capture = nullptr;
    }
}
