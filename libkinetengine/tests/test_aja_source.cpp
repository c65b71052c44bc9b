// The AJA input source fed frames by hand: a signal of another listed format resizes the source
// and tells its users, the next frame starts it; deinterlacing is chosen for every AJA format;
// a source with no users ignores frames; the audio ring holds four frames.

#include "libcommon/constants/SharedConstants.h"
#include "libingest/aja/AjaManager.h"
#include "libkinetengine/sources/aja/AjaCapture.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "runtimes/aja/ntv2.h"

#include <gtest/gtest.h>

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
        ASSERT_EQ(ntv2sim::loadModel(R"({"boards":[{"displayName":"Kona Hand","formats":[2,4,34],"signal":0}]})"), 0);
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
