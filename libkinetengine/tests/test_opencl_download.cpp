// NV12 read-back through OpenCL: the conversion thread and ring on frames handed over from
// client memory (this machine has no OpenCL/OpenGL sharing), NV12 as the only format, frames
// larger than the buffers refused, and the fallback without sharing.

#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/opencl/DownloadCL.h"
#include "libkinetengine/tests/OpenCLTestSupport.h"
#include "testsupport/GLTestContext.h"
#include "testsupport/LogCapture.h"

#include "libcommon/gl/GLWrappers.h"
#include "libcommon/presets/ProjectPreset.h"

#include <QElapsedTimer>
#include <QThread>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// A linear congruential generator fills the frame, taking the top byte of each state, so one seed
// gives the same bytes on every run. The 32-bit wrap of the unsigned state is part of the
// sequence.
Bytes frameRgba(int w, int h, uint32_t seed)
{
    Bytes px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        px[i] = static_cast<unsigned char>(seed >> 24);
    }
    // White and red at the top left, so the first luma and chroma bytes are known.
    const unsigned char known[] = {255, 255, 255, 255, 1, 1, 1, 255, 255, 0, 0, 255};
    // Overwrites the first 12 bytes without a bounds check, so a frame needs at least three
    // pixels. Pixel 1 is near black and sits at an odd column, which the chroma formulas below
    // never sample.
    std::copy(std::begin(known), std::end(known), px.begin());
    return px;
}

// Reference conversion in plain integers: w*h luma bytes, then h/2 rows of w bytes with Cb and Cr
// interleaved. Width and height must be even. The weights keep luma within 16..235 and chroma
// within 16..239, so no clamp is needed.
Bytes nv12Of(const Bytes& rgba, int w, int h)
{
    Bytes out(size_t(w) * h * 3 / 2);
    auto at = [&](int x, int y) { return rgba.data() + (size_t(y) * w + x) * 4; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = at(x, y);
            out[size_t(y) * w + x] = ((47 * p[0] + 157 * p[1] + 16 * p[2]) >> 8) + 16;
        }
    // Chroma comes from the top left pixel of each 2x2 block and is not averaged over the four.
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            const unsigned char* p = at(2 * x, 2 * y);
            // The shift rounds down for negative sums too: red gives -26 * 255 = -6630, which
            // shifts to -26 and ends at 102. A division by 256 would truncate to -25 and give 103.
            out[size_t(w) * h + size_t(y) * w + 2 * x] = ((-26 * p[0] - 86 * p[1] + 112 * p[2]) >> 8) + 128;
            out[size_t(w) * h + size_t(y) * w + 2 * x + 1] = ((112 * p[0] - 102 * p[1] - 10 * p[2]) >> 8) + 128;
        }
    return out;
}

// The next converted frame, waiting (bounded) for the conversion thread.
unsigned char* nextFrame(DownloadCL& download)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        // A non-null result has already used up the frame, so it must be returned at once; asking
        // a second time would lose it. Null only means that nothing is ready yet.
        if (unsigned char* p = download.data())
            return p;
        QThread::msleep(2);
    }
    // After 20 seconds the caller gets null and fails on its own assertion, so a stalled thread
    // cannot hang the test run.
    return nullptr;
}

class OpenCLDownload : public ::testing::Test {
protected:
    void SetUp() override { CL_SKIP_WITHOUT_PLATFORM(); }
};

TEST_F(OpenCLDownload, ConvertsFramesInOrder)
{
    const int w = 32, h = 8;
    DownloadCL download;
    ASSERT_TRUE(download.initializeHost(w, h, DownloadCL::NV12));
    EXPECT_EQ(download.format(), 7);
    EXPECT_EQ(download.frameSize(), w * h * 3 / 2);
    EXPECT_EQ(download.data(), nullptr); // nothing converted yet

    // Each frame is collected before the next one goes in, so stamp and bytes can be matched to a
    // single seed.
    for (uint32_t seed : {1u, 2u, 3u}) {
        const Bytes rgba = frameRgba(w, h, seed);
        TimeStamp stamp;
        stamp.frame = seed;
        // The stamp has to be set before the enqueue, since the frame takes along the one current
        // at that moment.
        download.setRequestStamp(stamp);
        ASSERT_TRUE(download.enqueueHost(rgba.data(), QSize(w, h)));
        unsigned char* p = nextFrame(download);
        ASSERT_NE(p, nullptr) << "seed " << seed;
        EXPECT_EQ(download.handedStamp().frame, qint64(seed)) << "the frame's own stamp comes with it";
        const Bytes got(p, p + download.frameSize());
        // Compared byte for byte, because integer formulas leave no rounding to allow for.
        EXPECT_EQ(got, nv12Of(rgba, w, h)) << "seed " << seed;
        const size_t c = size_t(w) * h;
        // White: 220 * 255 = 56100, shifted to 219, plus 16 is 235. Both sets of chroma weights
        // add up to zero, which leaves 128.
        EXPECT_EQ((Bytes{got[0], got[c], got[c + 1]}), (Bytes{235, 128, 128}));
        // Red is pixel 2, so its luma is byte 2 and its chroma is the second pair, at c + 2. Luma
        // is 47 * 255 = 11985, shifted to 46, plus 16.
        EXPECT_EQ((Bytes{got[2], got[c + 2], got[c + 3]}), (Bytes{62, 102, 239}));
        EXPECT_EQ(download.data(), nullptr); // each frame is handed out once
    }
}

// Frame sizes of the encoders, 960x540 among them (a height that is no multiple of 8).
TEST_F(OpenCLDownload, ConvertsCommonSizes)
{
    struct Case {
        int w, h;
    };
    for (const Case& c : {Case{1920, 1080}, Case{960, 540}, Case{48, 2}, Case{8, 8}, Case{320, 180}}) {
        DownloadCL download;
        ASSERT_TRUE(download.initializeHost(c.w, c.h, DownloadCL::NV12)) << c.w << "x" << c.h;
        EXPECT_EQ(download.frameSize(), c.w * c.h + c.w * c.h / 2);
        if (c.w == 1920) {
            // 1920 * 1080 = 2073600 luma bytes plus half as many for chroma.
            EXPECT_EQ(download.frameSize(), 3110400);
        }
        const Bytes rgba = frameRgba(c.w, c.h, uint32_t(c.w * 7 + c.h));
        ASSERT_TRUE(download.enqueueHost(rgba.data(), QSize(c.w, c.h)));
        unsigned char* p = nextFrame(download);
        ASSERT_NE(p, nullptr) << c.w << "x" << c.h;
        // Comparing inside EXPECT_TRUE keeps a failure down to the frame size instead of printing
        // the contents of two large vectors.
        EXPECT_TRUE(Bytes(p, p + download.frameSize()) == nv12Of(rgba, c.w, c.h)) << c.w << "x" << c.h;
    }
}

// Only NV12 comes out of OpenCL; a caller asking for another format gets a refusal (and uses the
// OpenGL read-back) rather than NV12 bytes under the other format's name.
TEST_F(OpenCLDownload, RefusesFormatsOtherThanNv12)
{
    struct Case {
        int format;
        bool ok;
    };
    const Case cases[] = {{7, true}, {11, false}, {13, false}, {20, false}, {3, false}, {-1, false}};
    for (const Case& c : cases) {
        // A new capture for each case, so that a message logged for an earlier format cannot
        // satisfy the check.
        tqtest::LogCapture log;
        DownloadCL download;
        EXPECT_EQ(download.initializeHost(32, 8, c.format), c.ok) << c.format;
        if (!c.ok) {
            EXPECT_TRUE(log.contains("NV12 only")) << c.format;
        }
    }
}

TEST_F(OpenCLDownload, RefusesFramesLargerThanItsBuffers)
{
    DownloadCL download;
    ASSERT_TRUE(download.initializeHost(32, 8, DownloadCL::NV12));
    // The source holds 64x16 pixels, enough for every size in the table, so the refusals do not
    // depend on the source being short.
    const Bytes big = frameRgba(64, 16, 9);
    struct Case {
        const char* what;
        QSize size;
        bool ok;
    };
    // Most rows break one rule alone: 40 is a multiple of 8 but wider than 32, 28 fits but is not
    // a multiple of 8, and 7 fits but is odd.
    const Case cases[] = {{"wider", QSize(40, 8), false},
                          {"taller", QSize(32, 10), false},
                          {"both", QSize(64, 16), false},
                          {"width not a multiple of 8", QSize(28, 8), false},
                          {"odd height", QSize(32, 7), false},
                          {"empty", QSize(0, 0), false}};
    for (const Case& c : cases) {
        tqtest::LogCapture log;
        EXPECT_EQ(download.enqueueHost(big.data(), c.size), c.ok) << c.what;
        EXPECT_TRUE(log.contains("refused")) << c.what;
    }
    // A refused frame must leave the configured size as it was.
    EXPECT_EQ(download.width(), 32);
    EXPECT_EQ(download.height(), 8);
    EXPECT_EQ(download.frameSize(), 32 * 8 * 3 / 2);

    // A smaller frame is converted at its own size; the ring follows it.
    const Bytes small = frameRgba(16, 4, 5);
    ASSERT_TRUE(download.enqueueHost(small.data(), QSize(16, 4)));
    // The size changes with the enqueue itself, before the frame is collected: 16 * 4 * 3 / 2 = 96
    // bytes.
    EXPECT_EQ(download.frameSize(), 16 * 4 * 3 / 2);
    unsigned char* p = nextFrame(download);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Bytes(p, p + download.frameSize()), nv12Of(small, 16, 4));
}

TEST_F(OpenCLDownload, RingHoldsTheProjectQueueSize)
{
    struct Case {
        int setting;
        int frames;
    };
    // The setting is held within 3..30: 2 is raised to 3, 64 is lowered to 30, and values between
    // pass unchanged.
    const Case cases[] = {{10, 10}, {2, 3}, {3, 3}, {30, 30}, {64, 30}, {12, 12}};
    ProjectPreset preset;
    EngineServices::setProjectPreset(&preset);
    for (const Case& c : cases) {
        preset.processing()->outputVideoQueueSize = c.setting;
        EXPECT_EQ(DownloadCL::queueFrames(), c.frames) << c.setting;
    }
    // The services hold a pointer to the local preset, so it must be cleared before the preset
    // goes out of scope. The loop uses EXPECT, not ASSERT, so a failing case still gets here.
    EngineServices::setProjectPreset(nullptr);
    EXPECT_EQ(DownloadCL::queueFrames(), 10);
}

TEST_F(OpenCLDownload, NothingIsHandedOutBeforeInitialisation)
{
    DownloadCL download;
    const Bytes rgba = frameRgba(32, 8, 1);
    EXPECT_FALSE(download.enqueueHost(rgba.data(), QSize(32, 8)));
    EXPECT_FALSE(download.enqueue(nullptr, QSize(32, 8), 7));
    EXPECT_EQ(download.data(), nullptr);
}

// The read-back manager holds it behind the read-back interface.
TEST_F(OpenCLDownload, WorksBehindTheReadBackInterface)
{
    std::unique_ptr<BaseDownloader> refused = std::make_unique<DownloadCL>();
    EXPECT_FALSE(refused->initialize(32, 8, 11)); // UYVY: refused before any OpenCL set-up
    // The format reads 7 even after a refusal; it does not echo the 11 that was asked for.
    EXPECT_EQ(refused->format(), 7);
    EXPECT_EQ(refused->data(), nullptr);

    auto download = std::make_unique<DownloadCL>();
    ASSERT_TRUE(download->initializeHost(32, 8, DownloadCL::NV12));
    const Bytes rgba = frameRgba(32, 8, 11);
    ASSERT_TRUE(download->enqueueHost(rgba.data(), QSize(32, 8)));
    // Only ownership moves. The object stays at its address, so the frame already enqueued can
    // still be collected through the base pointer.
    std::unique_ptr<BaseDownloader> base = std::move(download);
    EXPECT_EQ(base->width(), 32);
    EXPECT_EQ(base->height(), 8);
    EXPECT_EQ(base->frameSize(), 384);
    unsigned char* p = nextFrame(static_cast<DownloadCL&>(*base));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(Bytes(p, p + base->frameSize()) == nv12Of(rgba, 32, 8));
}

// A separate fixture because these tests need a GL context. It has no platform check of its own,
// so each test body starts with one.
class OpenCLDownloadGL : public tqtest::GLTest {};

// Without OpenCL/OpenGL sharing the OpenCL read-back gives up, so the OpenGL one is used.
TEST_F(OpenCLDownloadGL, GivesUpWithoutSharing)
{
    CL_SKIP_WITHOUT_PLATFORM();
    {
        // The probe lives in its own block, so its context is gone before the downloader sets up
        // its own.
        QCLContextGL probe;
        ASSERT_TRUE(probe.create());
        if (probe.supportsObjectSharing())
            GTEST_SKIP() << "this device shares objects with OpenGL";
    }
    tqtest::LogCapture log;
    DownloadCL download;
    EXPECT_FALSE(download.initialize(64, 32, 7));
    EXPECT_TRUE(log.contains("OpenCL::supportsObjectSharing : false")) << qPrintable(log.all());
    EXPECT_TRUE(log.contains("Using Device :"));
    EXPECT_EQ(download.data(), nullptr);
}

// GL frame -> client memory -> OpenCL NV12: colour bars drawn with GL come back with the levels
// of the conversion formulas, bar by bar.
TEST_F(OpenCLDownloadGL, ColourBarsFromAGLFrame)
{
    CL_SKIP_WITHOUT_PLATFORM();
    const int w = 64, h = 16, bar = w / 8;
    GLFramebufferObject fbo(w, h);
    ASSERT_TRUE(fbo.isValid());
    struct Bar {
        int r, g, b;
        int y, cb, cr; // from the integer formulas of the conversion
    };
    // Yellow, for example: luma 204 * 255 = 52020, shifted to 203, plus 16 is 219; Cb is -112 +
    // 128 = 16; Cr is 2550 shifted to 9, plus 128 is 137.
    const Bar bars[] = {{255, 255, 255, 235, 128, 128}, {255, 255, 0, 219, 16, 137}, {0, 255, 255, 188, 153, 16},
                        {0, 255, 0, 172, 42, 26},       {255, 0, 255, 78, 213, 229}, {255, 0, 0, 62, 102, 239},
                        {0, 0, 255, 31, 239, 118},      {0, 0, 0, 16, 128, 128}};
    fbo.bind();
    glViewport(0, 0, w, h);
    // glClear ignores the viewport but respects the scissor box, so each clear paints just one
    // bar.
    glEnable(GL_SCISSOR_TEST);
    for (int i = 0; i < 8; ++i) {
        glScissor(i * bar, 0, bar, h);
        glClearColor(bars[i].r / 255.f, bars[i].g / 255.f, bars[i].b / 255.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    Bytes rgba(size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Must run while the framebuffer is still bound. GL returns the bottom row first, which does
    // not matter here because the bars look the same in every row.
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    fbo.release();
    expectNoGLError("colour bars");

    DownloadCL download;
    ASSERT_TRUE(download.initializeHost(w, h, DownloadCL::NV12));
    ASSERT_TRUE(download.enqueueHost(rgba.data(), QSize(w, h)));
    unsigned char* p = nextFrame(download);
    ASSERT_NE(p, nullptr);
    const size_t chroma = size_t(w) * h;
    for (int i = 0; i < 8; ++i) {
        for (int row : {0, h - 1}) {
            const int x = i * bar + bar / 2;
            EXPECT_NEAR(p[size_t(row) * w + x], bars[i].y, 1) << "bar " << i << " row " << row;
            // Chroma has one row for two luma rows, and Cb sits at the even offset. Bar 1 in row
            // 15: x = 12, so c = 1024 + 7 * 64 + 12 = 1484.
            const size_t c = chroma + size_t(row / 2) * w + (x & ~1);
            EXPECT_NEAR(p[c], bars[i].cb, 1) << "bar " << i;
            EXPECT_NEAR(p[c + 1], bars[i].cr, 1) << "bar " << i;
        }
    }
}

} // namespace
