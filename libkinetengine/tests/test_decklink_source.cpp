// The DeckLink input source on its own, fed frames by hand: frames without a user are refused,
// an RGB 4:4:4 frame is uploaded as BGRA, a no-input frame clears the picture to transparent
// black at the next tick, and a format index beyond the list takes the last entry.

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/media/TimeStamp.h"
#include "libingest/decklink/DecklinkManager.h"
#include "libingest/tests/DecklinkTestRuntime.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/sources/decklink/DecklinkCapture.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "testsupport/GLTestContext.h"

#include <gtest/gtest.h>

#include <vector>

using namespace decklink;

namespace {

// A frame made by hand whose whole buffer holds one repeated byte, so a test can predict the
// colour and alpha of any pixel. It lives on the test's stack: AddRef and Release return a
// constant 1 and never delete it, so it must outlive every use of its bytes.
class HandFrame : public IDeckLinkVideoInputFrame {
public:
    // The buffer holds four bytes a pixel for BGRA and two for any other format: 160x90 takes
    // 57,600 bytes as BGRA and 28,800 as YUV.
    HandFrame(int w, int h, BMDPixelFormat f, uint32_t flags, unsigned char fill)
        : width(w), height(h), format(f), frameFlags(flags), bytes(size_t(w) * h * (f == bmdFormat8BitBGRA ? 4 : 2), fill)
    {
    }
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    long GetWidth() override { return width; }
    long GetHeight() override { return height; }
    // Must use the same bytes per pixel as the constructor, or a reader stepping by rows would run
    // past the buffer: 640 for 160 BGRA pixels, 320 otherwise.
    long GetRowBytes() override { return width * (format == bmdFormat8BitBGRA ? 4 : 2); }
    BMDPixelFormat GetPixelFormat() override { return format; }
    uint32_t GetFlags() override { return frameFlags; }
    HRESULT GetBytes(void** b) override
    {
        *b = bytes.data();
        return S_OK;
    }
    // The requested time scale is ignored. The duration is one frame of 1001/30000 s in units of
    // 1/10,000,000 s, rounded to 333667.
    HRESULT GetStreamTime(BMDTimeValue* t, BMDTimeValue* d, BMDTimeScale) override
    {
        *t = 0;
        *d = 333667;
        return S_OK;
    }
    int width, height;
    BMDPixelFormat format;
    uint32_t frameFlags;
    std::vector<unsigned char> bytes;
};

class DecklinkSource : public enginetest::EngineRunTest {
protected:
    void SetUp() override
    {
        enginetest::EngineRunTest::SetUp();
        // A fatal failure or skip in the base SetUp only leaves that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(dltest::loadRuntime());
        manager = std::make_unique<DecklinkManager>();
        ASSERT_FALSE(manager->videoDevices().isEmpty());
        tqtest::GLTestContext::shared()->makeCurrent();
    }
    void TearDown() override
    {
        tqtest::GLTestContext::shared()->makeCurrent();
        enginetest::EngineRunTest::TearDown();
    }
    // Pairs board 1 with the format list of board 0 and passes the index on unchecked, so the
    // source itself has to deal with one out of range.
    MediaPreset boardPreset(int format)
    {
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaDeckLink;
        *p.videoDevice() = manager->videoDevices().at(1); // the board without format detection
        p.videoDevice()->deviceIndex = 1;
        p.videoDevice()->formats = manager->videoDevices().at(0).formats;
        p.videoDevice()->format = format;
        p.audioDevice()->connection = -1;
        return p;
    }
    std::unique_ptr<DecklinkManager> manager;
};

} // namespace

TEST_F(DecklinkSource, FramesFollowTheRulesOfTheSource)
{
    MediaPreset p = boardPreset(99);
    auto holder = std::make_unique<DecklinkCapture>(p);
    DecklinkCapture& source = *holder;
    ASSERT_TRUE(source.loadMedia(true));
    // Index 99 ends up as 3, the last of four entries.
    EXPECT_EQ(source.videoDevice()->format, 3) << "an index beyond the list takes the last entry";
    EXPECT_EQ(source.width(), 1920);
    source.stop(); // frames come by hand from here on

    HandFrame yuv(160, 90, bmdFormat8BitYUV, 0, 128);
    EXPECT_EQ(source.VideoInputFrameArrived(&yuv, nullptr), E_FAIL) << "no user registered";
    source.addRef(&owner);
    HandFrame rgb(160, 90, bmdFormat8BitBGRA, 0, 200);
    EXPECT_EQ(source.VideoInputFrameArrived(&rgb, nullptr), S_OK);
    EXPECT_EQ(source.colorSpace()[0], EnumType::BGRA) << "an RGB 4:4:4 signal is uploaded as BGRA";
    EXPECT_TRUE(source.isReady());
    // The size now follows the frame that arrived, no longer the 1920 of the chosen format.
    EXPECT_EQ(source.width(), 160);
    TimeStamp stamp;
    ASSERT_TRUE(source.decodeVideo(&stamp));
    ASSERT_NE(source.texture(), nullptr);
    // The fill sets all four bytes of a pixel to 200, alpha included; the centre pixel is read,
    // with a margin down to 150.
    const QImage shown = GLTexture::pictureImage(source.texture()->tempTextureFbo(0));
    EXPECT_GT(qAlpha(shown.pixel(80, 45)), 150) << "the uploaded picture (alpha 200)";
    HandFrame none(160, 90, bmdFormat8BitYUV, bmdFrameHasNoInputSource, 0);
    EXPECT_EQ(source.VideoInputFrameArrived(&none, nullptr), S_OK);
    ASSERT_TRUE(source.decodeVideo(&stamp)) << "the clear counts as a new picture";
    const QImage cleared = GLTexture::pictureImage(source.texture()->tempTextureFbo(0));
    EXPECT_EQ(qAlpha(cleared.pixel(80, 45)), 0) << "transparent black";
    // The user is still registered and no flag is set, so the pixel format alone causes the
    // refusal.
    HandFrame other(160, 90, fourcc("v210"), 0, 0);
    EXPECT_EQ(source.VideoInputFrameArrived(&other, nullptr), E_FAIL) << "a pixel format the input was not enabled with";
    source.removeRef(&owner);
    tqtest::GLTestContext::shared()->makeCurrent();
    holder.reset(); // its texture goes with the context current
}
