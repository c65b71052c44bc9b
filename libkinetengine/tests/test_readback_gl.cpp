// OpenGL read-back: packed byte layouts of known pictures drawn with GL (NV12, UYVY, UYVA,
// BGRA at BT.709 video range), frame sizes whose NV12 packing target holds more than one frame,
// format and size changes, the ring of handed-out frames and refused input.

#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/gpu/ConversionPath.h"
#include "libkinetengine/readback/DownloadBuffer.h"
#include "libkinetengine/readback/DownloadGL.h"
#include "libkinetengine/readback/QGLSync.h"
#include "libkinetengine/readback/ReadbackLayout.h"
#include "libkinetengine/tests/ReadbackTestSupport.h"
#include "testsupport/GLTestContext.h"
#include "testsupport/LogCapture.h"

#include "libcommon/presets/ProjectPreset.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>
#include <QOpenGLExtraFunctions>
#include <functional>
#include <memory>

using rbtest::Bytes;
using rbtest::Mix;

namespace {

const char* formatLabel(int format)
{
    switch (format) {
    case 7:
        return "NV12";
    case 11:
        return "UYVY";
    case 13:
        return "UYVA";
    case 20:
        return "BGRA";
    default:
        return "other";
    }
}

} // namespace

TEST(ReadbackLayout, SizesOfEachFormat)
{
    struct Case {
        int w, h, format;
        QSize target;
        QSize chroma;
        int frame;
        int targetBytes;
    };
    const Case cases[] = {
        // NV12: luma at the frame's size (one byte a pixel), Cb/Cr at half of it (two bytes).
        {1920, 1080, 7, QSize(1920, 1080), QSize(960, 540), 3110400, 3110400},
        {1280, 720, 11, QSize(640, 720), QSize(), 1843200, 1843200},
        {1920, 1080, 13, QSize(960, 1620), QSize(), 6220800, 6220800},
        {1920, 1080, 20, QSize(1920, 1080), QSize(), 8294400, 8294400},
        // Heights that are no multiple of 8, half widths and heights that are odd.
        {960, 540, 7, QSize(960, 540), QSize(480, 270), 777600, 777600},
        {1600, 900, 7, QSize(1600, 900), QSize(800, 450), 2160000, 2160000},
        {64, 18, 7, QSize(64, 18), QSize(32, 9), 1728, 1728},
        {162, 94, 7, QSize(162, 94), QSize(81, 47), 22842, 22842},
        {64, 16, 7, QSize(64, 16), QSize(32, 8), 1536, 1536},
        {30, 7, 20, QSize(30, 7), QSize(), 840, 840},
        {0, 16, 7, QSize(), QSize(), 0, 0},
        {64, -2, 11, QSize(), QSize(), 0, 0},
        {64, 16, 12, QSize(), QSize(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " format " << c.format);
        EXPECT_EQ(ReadbackLayout::targetSize(c.w, c.h, c.format), c.target);
        EXPECT_EQ(ReadbackLayout::chromaTargetSize(c.w, c.h, c.format), c.chroma);
        EXPECT_EQ(ReadbackLayout::frameSize(c.w, c.h, c.format), c.frame);
        EXPECT_EQ(ReadbackLayout::targetBytes(c.w, c.h, c.format), c.targetBytes);
    }
}

TEST(ReadbackLayout, FormatsAndSizesThePackersTake)
{
    struct FormatCase {
        int requested, packed;
    };
    for (const FormatCase& c : {FormatCase{7, 7}, FormatCase{11, 11}, FormatCase{13, 13}, FormatCase{20, 20},
                                FormatCase{3, 11}, FormatCase{12, 7}, FormatCase{0, 7}, FormatCase{1, 7},
                                FormatCase{-5, 7}, FormatCase{99, 7}})
        EXPECT_EQ(ReadbackLayout::packedFormat(c.requested), c.packed) << c.requested;

    struct SizeCase {
        int w, h, format;
        bool ok;
    };
    const SizeCase sizes[] = {{64, 16, 7, true},  {960, 540, 7, true}, {62, 16, 7, true}, {61, 16, 7, false}, {854, 480, 7, true}, {64, 15, 7, false},
                              {30, 7, 11, true},  {31, 8, 11, false},  {64, 16, 13, true}, {66, 16, 13, false},
                              {64, 9, 13, false}, {31, 7, 20, true},   {0, 8, 20, false},  {64, 16, 3, false},
                              {100000, 100000, 20, false}};
    for (const SizeCase& c : sizes)
        EXPECT_EQ(ReadbackLayout::sizeSupported(c.w, c.h, c.format), c.ok) << c.w << "x" << c.h << " " << c.format;
}

TEST(ReadbackLayout, PackMatrixIsTheVideoRangeInverse)
{
    const QMatrix4x4 m = DownloadGL::packMatrix();
    struct Row {
        int row;
        float r, g, b, offset;
    };
    const Row rows[] = {{0, 0.182508f, 0.614399f, 0.061917f, 16.f / 255},
                        {1, -0.100601f, -0.338665f, 0.439266f, 128.f / 255},
                        {2, 0.440581f, -0.400246f, -0.040335f, 128.f / 255}};
    for (const Row& r : rows) {
        EXPECT_NEAR(m(r.row, 0), r.r, 1e-4) << r.row;
        EXPECT_NEAR(m(r.row, 1), r.g, 1e-4) << r.row;
        EXPECT_NEAR(m(r.row, 2), r.b, 1e-4) << r.row;
        EXPECT_NEAR(m(r.row, 3), r.offset, 1e-4) << r.row;
    }
}

class ReadbackGL : public tqtest::GLTest {
protected:
    // These tests read what the GPU packers make, whatever path an engine chose before.
    void SetUp() override
    {
        tqtest::GLTest::SetUp();
        ConversionPaths::setCurrent(ConversionPath::Gpu);
    }
    void TearDown() override
    {
        EngineServices::setProjectPreset(nullptr);
        tqtest::GLTest::TearDown();
    }
    // Packs the frame-buffer and hands out its frame.
    static unsigned char* readBack(DownloadGL& download, GLFramebufferObject& fbo, int format)
    {
        if (!download.enqueue(&fbo, fbo.size(), format))
            return nullptr;
        return download.data();
    }
};

TEST_F(ReadbackGL, ByteLayoutsOfKnownMixes)
{
    struct Case {
        int format, w, h;
        Mix mix;
    };
    const Case cases[] = {
        {7, 64, 16, Mix::White},   {7, 64, 16, Mix::Black},   {7, 64, 16, Mix::Bars},  {7, 64, 16, Mix::Cells},
        {7, 64, 18, Mix::Cells},   {7, 960, 540, Mix::Bars},  {7, 30, 10, Mix::Cells}, {7, 18, 6, Mix::Bars},  {11, 64, 16, Mix::White}, {11, 64, 16, Mix::Black},
        {11, 64, 16, Mix::Bars},   {11, 30, 10, Mix::Cells},  {11, 960, 540, Mix::Bars}, {13, 64, 16, Mix::Bars},
        {13, 32, 6, Mix::Cells},   {13, 64, 16, Mix::White},  {20, 64, 16, Mix::Cells}, {20, 30, 7, Mix::Bars},
        {20, 64, 16, Mix::Black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << formatLabel(c.format) << " " << c.w << "x" << c.h << " "
                                        << rbtest::mixName(c.mix));
        GLFramebufferObject fbo(c.w, c.h);
        ASSERT_TRUE(fbo.isValid());
        rbtest::drawMix(fbo, c.mix);
        DownloadGL download;
        ASSERT_TRUE(download.initialize(c.w, c.h, c.format));
        unsigned char* frame = readBack(download, fbo, c.format);
        expectNoGLError("read-back");
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(download.format(), c.format);
        EXPECT_EQ(download.width(), c.w);
        EXPECT_EQ(download.height(), c.h);
        const Bytes want = rbtest::expectedBytes(c.mix, c.w, c.h, c.format);
        ASSERT_EQ(download.frameSize(), int(want.size()));
        // Y/Cb/Cr within one level; BGRA and alpha exactly.
        const int tolerance = c.format == 20 ? 0 : 1;
        EXPECT_EQ(rbtest::compareBytes(frame, want, tolerance), "");
        if (c.format == 13) {
            const size_t alpha = size_t(2 * c.w * c.h);
            EXPECT_EQ(rbtest::compareBytes(frame + alpha, Bytes(want.begin() + alpha, want.end()), 0), "");
        }
    }
}

// White is Y 235 and black Y 16, both with neutral chroma, at the layout's offsets.
TEST_F(ReadbackGL, WhiteAndBlackLevels)
{
    struct Case {
        int format;
        Mix mix;
        int luma;
    };
    const Case cases[] = {{7, Mix::White, 235}, {7, Mix::Black, 16}, {11, Mix::White, 235},
                          {11, Mix::Black, 16}, {13, Mix::White, 235}, {13, Mix::Black, 16}};
    const int w = 32, h = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << formatLabel(c.format) << " " << rbtest::mixName(c.mix));
        GLFramebufferObject fbo(w, h);
        rbtest::drawMix(fbo, c.mix);
        DownloadGL download;
        ASSERT_TRUE(download.initialize(w, h, c.format));
        const unsigned char* p = readBack(download, fbo, c.format);
        ASSERT_NE(p, nullptr);
        if (c.format == 7) {
            EXPECT_EQ(p[0], c.luma);
            EXPECT_EQ(p[w * h - 1], c.luma);
            EXPECT_EQ(p[w * h], 128);     // Cb of the first 2x2 block
            EXPECT_EQ(p[w * h + 1], 128); // its Cr
        } else {
            EXPECT_EQ(p[0], 128);
            EXPECT_EQ(p[1], c.luma);
            EXPECT_EQ(p[2], 128);
            EXPECT_EQ(p[3], c.luma);
        }
        if (c.format == 13) {
            EXPECT_EQ(p[2 * w * h], 255); // opaque alpha plane
        }
    }
}

// Heights that are no multiple of 8 and chroma planes of an odd row count: every frame must
// read back as itself, never as the frame before it.
TEST_F(ReadbackGL, Nv12AtHeightsThatAreNoMultipleOfEight)
{
    struct Case {
        int w, h;
    };
    for (const Case& c : {Case{64, 18}, Case{64, 10}, Case{960, 540}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        GLFramebufferObject fbo(c.w, c.h);
        DownloadGL download;
        ASSERT_TRUE(download.initialize(c.w, c.h, 7));
        for (Mix mix : {Mix::White, Mix::Black, Mix::Bars, Mix::White}) {
            rbtest::drawMix(fbo, mix);
            const unsigned char* frame = readBack(download, fbo, 7);
            expectNoGLError("NV12 read-back");
            EXPECT_EQ(rbtest::compareBytes(frame, rbtest::expectedBytes(mix, c.w, c.h, 7), 1), "")
                << rbtest::mixName(mix);
        }
    }
}

TEST_F(ReadbackGL, FormatAndSizeChangesRebuildAndLog)
{
    const int w = 32, h = 8;
    GLFramebufferObject fbo(w, h);
    rbtest::drawMix(fbo, Mix::Bars);
    GLFramebufferObject small(16, 4);
    rbtest::drawMix(small, Mix::Bars);
    DownloadGL download;
    ASSERT_TRUE(download.initialize(w, h, 7));

    struct Step {
        GLFramebufferObject* fbo;
        int requested;
        int packed;
        const char* log; // expected information line, or null for none
    };
    const Step steps[] = {
        {&fbo, 7, 7, nullptr},
        {&fbo, 3, 11, "format changed : old(NV12) new(UYVY)"},
        {&fbo, 12, 7, "format changed : old(UYVY) new(NV12)"},
        {&fbo, 13, 13, "format changed : old(NV12) new(UYVA)"},
        {&fbo, 20, 20, "format changed : old(UYVA) new(BGRA)"},
        {&small, 20, 20, "size changed : old(32x8) new(16x4)"},
        {&fbo, 7, 7, "size changed : old(16x4) new(32x8)"},
        {&fbo, 7, 7, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "format " << s.requested << " at " << s.fbo->width());
        tqtest::LogCapture log;
        ASSERT_TRUE(download.enqueue(s.fbo, s.fbo->size(), s.requested));
        const QString lines = tqtest::LogCapture::all();
        if (s.log)
            EXPECT_TRUE(lines.contains(s.log)) << qPrintable(lines);
        else
            EXPECT_FALSE(lines.contains("changed")) << qPrintable(lines);
        EXPECT_EQ(download.format(), s.packed);
        EXPECT_EQ(download.frameSize(), ReadbackLayout::frameSize(s.fbo->width(), s.fbo->height(), s.packed));
        const unsigned char* frame = download.data();
        EXPECT_EQ(rbtest::compareBytes(frame, rbtest::expectedBytes(Mix::Bars, s.fbo->width(), s.fbo->height(), s.packed),
                                       s.packed == 20 ? 0 : 1),
                  "");
    }
}

// A frame packed at another size than its frame-buffer is scaled into that size.
TEST_F(ReadbackGL, PacksAtTheRequestedSize)
{
    struct Case {
        int format;
        QSize target;
    };
    for (const Case& c : {Case{11, QSize(16, 8)}, Case{7, QSize(32, 8)}}) {
        SCOPED_TRACE(formatLabel(c.format));
        GLFramebufferObject fbo(64, 16);
        rbtest::drawMix(fbo, Mix::Bars);
        DownloadGL download;
        ASSERT_TRUE(download.initialize(64, 16, c.format));
        ASSERT_TRUE(download.enqueue(&fbo, QSize(32, 8), c.format));
        EXPECT_EQ(download.targetSize(), c.target);
        EXPECT_EQ(rbtest::compareBytes(download.data(), rbtest::expectedBytes(Mix::Bars, 32, 8, c.format), 1), "");
    }
}

// Every frame read is handed out once, in the order read, however many were read before the
// first is collected; the bytes of one stay intact for the ring's queue size - 1 further frames.
TEST_F(ReadbackGL, RingHandsOutFramesInTurn)
{
    ProjectPreset preset;
    preset.processing()->outputVideoQueueSize = 3;
    EngineServices::setProjectPreset(&preset);
    const int w = 32, h = 8;
    GLFramebufferObject fbo(w, h);
    DownloadGL download;
    ASSERT_TRUE(download.initialize(w, h, 11));
    EXPECT_EQ(download.data(), nullptr); // nothing read yet

    rbtest::drawMix(fbo, Mix::White);
    ASSERT_TRUE(download.enqueue(&fbo, fbo.size(), 11));
    unsigned char* first = download.data();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[1], 235);
    EXPECT_EQ(download.data(), nullptr) << "a frame is handed out once";

    // Four frames read before the first of them is collected: more than the first pack buffers.
    const Mix mixes[] = {Mix::Black, Mix::White, Mix::Black, Mix::White};
    for (Mix mix : mixes) {
        rbtest::drawMix(fbo, mix);
        ASSERT_TRUE(download.enqueue(&fbo, fbo.size(), 11));
    }
    EXPECT_EQ(download.waiting(), 4);
    std::vector<unsigned char*> handed;
    for (Mix mix : mixes) {
        SCOPED_TRACE(rbtest::mixName(mix));
        unsigned char* frame = download.data();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame[1], mix == Mix::White ? 235 : 16);
        handed.push_back(frame);
    }
    EXPECT_EQ(download.data(), nullptr);
    // Three frames in the ring: the one before the last is still intact, then it wraps.
    EXPECT_EQ(handed[2][1], 16);
    EXPECT_EQ(handed[3], handed[0]);
}

// The bytes handed out come with the stamp of the frame they were read for: reads started for
// later frames before an earlier one was collected hand out each picture with its own stamp, in
// turn, and so does a picture enqueued whole.
TEST_F(ReadbackGL, BytesComeWithTheStampOfTheirFrame)
{
    const int w = 32, h = 8;
    GLFramebufferObject fbo(w, h);
    DownloadGL download;
    ASSERT_TRUE(download.initialize(w, h, 11));
    const auto stamped = [](qint64 frame) {
        TimeStamp stamp;
        stamp.frame = frame;
        stamp.tickMicros = 1000000 + frame * 40000;
        return stamp;
    };
    rbtest::drawMix(fbo, Mix::White);
    download.setRequestStamp(stamped(1));
    ASSERT_TRUE(download.enqueue(&fbo, fbo.size(), 11));
    rbtest::drawMix(fbo, Mix::Black);
    download.setRequestStamp(stamped(2));
    ASSERT_TRUE(download.enqueue(&fbo, fbo.size(), 11));
    const FrameBytes picture = std::make_shared<const PictureBytes>(size_t(w) * h * 3 / 2, 77);
    download.setRequestStamp(stamped(3));
    ASSERT_TRUE(download.enqueuePicture(picture, QSize(w, h), 7));

    TimeStamp next;
    ASSERT_TRUE(download.nextStamp(&next));
    EXPECT_EQ(next.frame, 1);
    unsigned char* frame = download.data();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame[1], 235) << "the earlier frame's picture first";
    EXPECT_EQ(download.handedStamp().frame, 1);
    EXPECT_EQ(download.handedStamp().tickMicros, stamped(1).tickMicros);
    EXPECT_EQ(download.handedFormat(), 11);
    frame = download.data();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame[1], 16) << "then the later one";
    EXPECT_EQ(download.handedStamp().frame, 2);
    EXPECT_EQ(download.data(), picture->data());
    EXPECT_EQ(download.handedShare(), picture);
    EXPECT_EQ(download.handedStamp().frame, 3);
    EXPECT_EQ(download.handedFormat(), 7);
    EXPECT_FALSE(download.nextStamp(&next));
}

// Frames wait for the download thread up to a bound: past it a read is refused and logged,
// never read over a frame that waits, and once the frames are collected reads go on.
TEST_F(ReadbackGL, FramesWaitUpToTheBound)
{
    const int w = 32, h = 8;
    GLFramebufferObject fbo(w, h);
    rbtest::drawMix(fbo, Mix::Cells);
    DownloadGL download;
    ASSERT_TRUE(download.initialize(w, h, 7));
    for (int i = 0; i < DownloadGL::kMostWaiting; ++i) {
        download.setRequestStamp([&] { TimeStamp s; s.frame = i; return s; }());
        ASSERT_TRUE(download.enqueue(&fbo, fbo.size(), 7)) << i;
    }
    {
        tqtest::LogCapture log;
        EXPECT_FALSE(download.enqueue(&fbo, fbo.size(), 7));
        EXPECT_TRUE(tqtest::LogCapture::all().contains("wait for the download thread")) << qPrintable(tqtest::LogCapture::all());
    }
    for (int i = 0; i < DownloadGL::kMostWaiting; ++i) {
        const unsigned char* frame = download.data();
        ASSERT_NE(frame, nullptr) << i;
        EXPECT_EQ(download.handedStamp().frame, i);
        if (i == 0 || i + 1 == DownloadGL::kMostWaiting) {
            EXPECT_EQ(rbtest::compareBytes(frame, rbtest::expectedBytes(Mix::Cells, w, h, 7), 1), "") << i;
        }
    }
    EXPECT_EQ(download.data(), nullptr);
    ASSERT_TRUE(download.enqueue(&fbo, fbo.size(), 7));
    EXPECT_NE(download.data(), nullptr);
    expectNoGLError("waiting frames");
}

// A frame handed out before a size change stays readable while its receivers use it.
TEST_F(ReadbackGL, FrameHandedOutBeforeARebuildStaysReadable)
{
    GLFramebufferObject fbo(32, 8);
    rbtest::drawMix(fbo, Mix::White);
    GLFramebufferObject other(16, 8);
    rbtest::drawMix(other, Mix::Black);
    DownloadGL download;
    ASSERT_TRUE(download.initialize(32, 8, 7));
    ASSERT_TRUE(download.enqueue(&fbo, fbo.size(), 7));
    const unsigned char* frame = download.data();
    ASSERT_NE(frame, nullptr);
    const Bytes before(frame, frame + 32 * 8 * 3 / 2);
    ASSERT_TRUE(download.enqueue(&other, other.size(), 20)); // rebuilds the ring
    EXPECT_EQ(Bytes(frame, frame + before.size()), before);
    EXPECT_EQ(rbtest::compareBytes(download.data(), rbtest::expectedBytes(Mix::Black, 16, 8, 20), 0), "");
}

TEST_F(ReadbackGL, RefusesWhatItCannotPack)
{
    GLFramebufferObject fbo(32, 8);
    rbtest::drawMix(fbo, Mix::White);
    {
        DownloadGL uninitialised;
        tqtest::LogCapture log;
        EXPECT_FALSE(uninitialised.enqueue(&fbo, fbo.size(), 7));
        EXPECT_TRUE(tqtest::LogCapture::all().contains("not initialised"));
        EXPECT_EQ(uninitialised.data(), nullptr);
    }
    struct Case {
        const char* what;
        bool nullFbo;
        QSize size;
        int format;
    };
    const Case cases[] = {
        {"no frame buffer", true, QSize(32, 8), 7},
        {"empty size", false, QSize(0, 8), 7},
        {"negative size", false, QSize(32, -8), 11},
        {"NV12 odd width", false, QSize(31, 8), 7},
        {"NV12 odd height", false, QSize(32, 7), 7},
        {"UYVY odd width", false, QSize(31, 8), 11},
        {"UYVA odd height", false, QSize(32, 7), 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DownloadGL download;
        ASSERT_TRUE(download.initialize(32, 8, c.format));
        for (bool afterAFrame : {false, true}) {
            if (afterAFrame) {
                ASSERT_TRUE(download.enqueue(&fbo, fbo.size(), c.format));
                ASSERT_NE(download.data(), nullptr);
            }
            tqtest::LogCapture log;
            EXPECT_FALSE(download.enqueue(c.nullFbo ? nullptr : &fbo, c.size, c.format));
            EXPECT_TRUE(tqtest::LogCapture::all().contains("DownloadGL::enqueue")) << qPrintable(tqtest::LogCapture::all());
            // Nothing new was read: the frame before is not handed out again.
            EXPECT_EQ(download.data(), nullptr) << afterAFrame;
        }
        // A refused frame leaves the downloader usable.
        ASSERT_TRUE(download.enqueue(&fbo, fbo.size(), c.format));
        EXPECT_NE(download.data(), nullptr);
    }
}

// The caller's blending, scissor and viewport do not leak into the packing pass, and come back.
TEST_F(ReadbackGL, KeepsTheCallersState)
{
    GLFramebufferObject fbo(32, 8);
    rbtest::drawMix(fbo, Mix::Bars);
    DownloadGL download;
    ASSERT_TRUE(download.initialize(32, 8, 7));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glViewport(1, 2, 3, 4);
    ASSERT_TRUE(download.enqueue(&fbo, fbo.size(), 7));
    EXPECT_EQ(rbtest::compareBytes(download.data(), rbtest::expectedBytes(Mix::Bars, 32, 8, 7), 1), "");
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::vector<GLint>(viewport, viewport + 4)), (std::vector<GLint>{1, 2, 3, 4}));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    expectNoGLError("state");
}

TEST_F(ReadbackGL, FenceWaitsForIssuedCommands)
{
    QGLSync fence;
    EXPECT_EQ(fence.getSync(), nullptr);
    fence.wait(); // no fence: returns at once
    EXPECT_EQ(fence.timeouts(), 0);
    fence.init();
    ASSERT_NE(fence.getSync(), nullptr);
    fence.setStepNanoseconds(1000);
    fence.wait();
    GLint status = 0;
    QOpenGLContext::currentContext()->extraFunctions()->glGetSynciv(fence.getSync(), GL_SYNC_STATUS, 1, nullptr, &status);
    EXPECT_EQ(status, GL_SIGNALED);
    fence.init(); // replaces the fence
    fence.enqueueWait();
    EXPECT_EQ(fence.getSync(), nullptr);
    fence.init();
    fence.cleanup();
    EXPECT_EQ(fence.getSync(), nullptr);
    expectNoGLError("fence");
}

// A context of the test's share group, current on threads of its own, as the engine's download
// thread's is.
class SharedThread {
public:
    SharedThread()
    {
        QOpenGLContext* mine = QOpenGLContext::currentContext();
        if (!mine)
            return;
        surface.setFormat(mine->format());
        surface.create();
        context.setFormat(mine->format());
        context.setShareContext(mine);
        made = context.create();
    }
    ~SharedThread() { tqtest::GLTestContext::shared()->makeCurrent(); }
    // Runs work on a thread of its own with the context current; false where it could not.
    bool run(const std::function<void()>& work)
    {
        bool ran = false;
        QThread* testThread = QThread::currentThread();
        std::unique_ptr<QThread> thread(QThread::create([&] {
            if (made && context.makeCurrent(&surface)) {
                work();
                ran = true;
                context.doneCurrent();
            }
            context.moveToThread(testThread);
        }));
        context.moveToThread(thread.get());
        thread->start();
        return thread->wait(20000) && ran;
    }

private:
    QOffscreenSurface surface;
    QOpenGLContext context;
    bool made = false;
};

// The engine packs on its processing thread and collects on its download thread, each with its
// own context of one share group.
TEST_F(ReadbackGL, CollectsOnAnotherThreadWithASharedContext)
{
    SharedThread download;
    const int w = 64, h = 18;
    GLFramebufferObject fbo(w, h);
    DownloadGL reader;
    ASSERT_TRUE(reader.initialize(w, h, 7));
    for (Mix mix : {Mix::Bars, Mix::White, Mix::Cells}) {
        SCOPED_TRACE(rbtest::mixName(mix));
        rbtest::drawMix(fbo, mix);
        ASSERT_TRUE(reader.enqueue(&fbo, fbo.size(), 7));
        Bytes got;
        ASSERT_TRUE(download.run([&] {
            if (const unsigned char* p = reader.data())
                got.assign(p, p + reader.frameSize());
        }));
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(rbtest::compareBytes(got.data(), rbtest::expectedBytes(mix, w, h, 7), 1), "");
    }
}

// Spare pack buffers made on another thread's context of the share group (as the download
// thread makes them for an output about to start) are read into by the frames of this one,
// several frames read before the first is collected, each handed out with its own picture; spares
// made for another shape than the frames are read in are not read into.
TEST_F(ReadbackGL, ReadsIntoPackBuffersMadeOnAnotherContext)
{
    SharedThread other;
    struct Case {
        const char* name;
        QSize spares; // the frames' shape the spares are made for
        int format;
    };
    const int w = 64, h = 18;
    for (const Case& c : {Case{"NV12, the frames' own shape", QSize(w, h), 7},
                          Case{"UYVY, the frames' own shape", QSize(w, h), 11},
                          Case{"NV12, spares of another size", QSize(32, 8), 7}}) {
        SCOPED_TRACE(c.name);
        GLFramebufferObject fbo(w, h);
        DownloadGL reader;
        ASSERT_TRUE(reader.initialize(w, h, c.format));
        const PackShape shape = DownloadGL::packShape(c.spares, c.format);
        const int lacking = reader.sparesShort(shape);
        ASSERT_EQ(lacking, DownloadGL::kStockedPacks);
        int given = 0;
        ASSERT_TRUE(other.run([&] {
            std::vector<std::unique_ptr<DownloadBuffer>> packs;
            for (int i = 0; i < lacking; ++i)
                if (std::unique_ptr<DownloadBuffer> pack = DownloadGL::makePack(shape))
                    packs.push_back(std::move(pack));
            QOpenGLContext::currentContext()->functions()->glFinish();
            given = int(packs.size());
            reader.addSpares(packs);
            given -= int(packs.size());
        }));
        ASSERT_EQ(given, lacking) << "the spares are taken";
        EXPECT_EQ(reader.sparesShort(shape), 0);

        ASSERT_TRUE(reader.prepare(fbo.size(), c.format, fbo.size()));
        const Mix mixes[] = {Mix::Bars, Mix::White, Mix::Cells};
        for (Mix mix : mixes) {
            rbtest::drawMix(fbo, mix);
            ASSERT_TRUE(reader.enqueue(&fbo, fbo.size(), c.format));
        }
        for (Mix mix : mixes) {
            SCOPED_TRACE(rbtest::mixName(mix));
            const unsigned char* got = reader.data();
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(rbtest::compareBytes(got, rbtest::expectedBytes(mix, w, h, c.format), 1), "");
        }
    }
}

// On the CPU path a frame read at its frame buffer's own size and one scaled from a larger frame
// buffer both hand out the picture, whether the read-back was prepared for them first or not.
TEST_F(ReadbackGL, TheCpuPathReadsAtTheFramesOwnSizeAndScaled)
{
    ConversionPaths::setCurrent(ConversionPath::Cpu);
    struct Case {
        const char* name;
        QSize read;
        bool prepared;
    };
    for (const Case& c : {Case{"own size, prepared", QSize(64, 16), true}, Case{"own size", QSize(64, 16), false},
                          Case{"scaled, prepared", QSize(32, 8), true}, Case{"scaled", QSize(32, 8), false}}) {
        SCOPED_TRACE(c.name);
        GLFramebufferObject fbo(64, 16);
        DownloadGL download;
        ASSERT_TRUE(download.initialize(64, 16, 7));
        if (c.prepared) {
            ASSERT_TRUE(download.prepare(c.read, 7, fbo.size()));
        }
        for (Mix mix : {Mix::Bars, Mix::White}) {
            SCOPED_TRACE(rbtest::mixName(mix));
            rbtest::drawMix(fbo, mix);
            ASSERT_TRUE(download.enqueue(&fbo, c.read, 7));
            const Bytes want = rbtest::expectedBytes(mix, c.read.width(), c.read.height(), 7);
            EXPECT_EQ(rbtest::compareBytes(download.data(), want, 1), "");
        }
    }
}

TEST_F(ReadbackGL, PackBufferSizesAndBgrReads)
{
    struct Case {
        int w, h, format, minimum;
        int size;
        bool bgr; // room for a BGR read of the whole frame
    };
    const Case cases[] = {{32, 8, 20, 0, 1024, true}, {32, 8, 7, 0, 384, false}, {64, 18, 7, 1792, 1792, false},
                          {32, 8, 11, 0, 512, false}, {32, 8, 13, 0, 768, true}};
    GLFramebufferObject fbo(32, 8);
    rbtest::drawMix(fbo, Mix::Bars);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " format " << c.format);
        DownloadBuffer buffer;
        ASSERT_TRUE(buffer.initialize(c.w, c.h, c.format, c.minimum));
        EXPECT_EQ(buffer.size(), c.size);
        ASSERT_NE(buffer.currentBuffer(), nullptr);
        tqtest::LogCapture log;
        EXPECT_EQ(buffer.fboToPbo(&fbo), c.bgr);
        if (!c.bgr)
            continue;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(buffer.map());
        ASSERT_NE(p, nullptr);
        for (int x = 0; x < 32; ++x) {
            const rbtest::Rgba want = rbtest::mixColour(Mix::Bars, x, 0, 32);
            EXPECT_EQ((Bytes{p[3 * x], p[3 * x + 1], p[3 * x + 2]}),
                      (Bytes{uchar(want.b), uchar(want.g), uchar(want.r)}))
                << x;
        }
        buffer.unmap();
    }
    DownloadBuffer refused;
    EXPECT_FALSE(refused.initialize(0, 8, 7));
    EXPECT_FALSE(refused.initialize(32, 8, 12));
    EXPECT_EQ(refused.map(), nullptr);
    expectNoGLError("pack buffers");
}
