// Read-back manager: the choice between the OpenCL and the OpenGL read-back (and the fall-back
// without OpenCL/OpenGL sharing), slots requested and collected, requests dropped, and request
// sizes fitted into the frame buffer.

#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/readback/DownloadGL.h"
#include "libkinetengine/readback/DownloadManager.h"
#include "libkinetengine/tests/ReadbackTestSupport.h"
#include "testsupport/GLTestContext.h"
#include "testsupport/LogCapture.h"

#include "libcommon/presets/ProjectPreset.h"
#include "libkinetengine/opencl/QCLContextGL.h"

#include <memory>
#include <vector>

using rbtest::Mix;

// Each row gives the manager size, the frame buffer size, the request and the size the read-back
// must use. A request is scaled down, keeping its aspect, only when both its sides exceed the
// frame buffer; otherwise it passes through untouched.
TEST(ReadbackManagerSize, FitsLargerRequestsIntoTheFrameBuffer)
{
    struct Case {
        QSize manager, framebuffer, requested, expected;
    };
    // The tighter side sets the scale. 3840x1600 into 1920x1080 allows 0.5 by width and 0.675 by
    // height, so 0.5 gives 1920x800. 1440x1080 into 1280x720 is limited by height, 720/1080, which
    // gives 960x720.
    const Case cases[] = {
        {QSize(1920, 1080), QSize(1920, 1080), QSize(3840, 2160), QSize(1920, 1080)},
        {QSize(1920, 1080), QSize(1920, 1080), QSize(3840, 1600), QSize(1920, 800)},
        {QSize(1920, 1080), QSize(1920, 1080), QSize(2000, 500), QSize(2000, 500)}, // one side only
        {QSize(1920, 1080), QSize(1920, 1080), QSize(1280, 720), QSize(1280, 720)},
        {QSize(1920, 1080), QSize(1920, 1080), QSize(1920, 1080), QSize(1920, 1080)},
        {QSize(1280, 720), QSize(1280, 720), QSize(1440, 1080), QSize(960, 720)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DownloadManager::targetSize(c.manager, c.framebuffer, c.requested), c.expected)
            << c.requested.width() << "x" << c.requested.height();
}

namespace {

// A read-back object that records its calls; initialize() fails from the given creation on.
struct FakeDownloader : BaseDownloader {
    // Objects constructed minus objects destroyed. The tests use it to see whether the manager
    // deleted what it created.
    static int live;
    // Running total that numbers the objects from 1. It must go back to 0 before a run, or
    // failFrom would refer to the wrong creation.
    static int created;
    static int failFrom; // 1-based creation number whose initialize() fails; 0 never
    int number;
    QSize lastSize;
    int enqueues = 0;
    unsigned char frame[4] = {1, 2, 3, 4};

    FakeDownloader() : number(++created) { ++live; }
    ~FakeDownloader() override { --live; }
    // Fails by creation number, so with failFrom 3 objects 1 and 2 initialise and object 3 does
    // not. The size is stored even on failure, and the format becomes 7 whatever was passed.
    bool initialize(int w, int h, int format) override
    {
        m_width = w;
        m_height = h;
        m_format = 7;
        (void)format;
        return failFrom == 0 || number < failFrom;
    }
    // Keeps the size the manager passes, which is the fitted one and not the caller's request. The
    // base size follows it, so that a later download reports what was really enqueued.
    bool enqueue(void*, const QSize& size, int) override
    {
        lastSize = size;
        m_width = size.width();
        m_height = size.height();
        ++enqueues;
        return true;
    }
    // Hands out the same four bytes each time. They serve for comparing the pointer and are far
    // too few to be read as a picture.
    unsigned char* data() override { return frame; }
};
int FakeDownloader::live = 0;
int FakeDownloader::created = 0;
int FakeDownloader::failFrom = 0;

// Replaces only the factory, so the manager's own choice and fall-back logic runs without an
// OpenCL device.
class FakeOpenCLManager : public DownloadManager {
protected:
    BaseDownloader* createOpenCLDownloader() override { return new FakeDownloader; }
};

// Counts slots by their dynamic type. A fake or a null entry fails the cast and adds nothing, so a
// result equal to the slot count means that OpenGL serves every slot.
int glDownloaders(const DownloadManager& manager)
{
    int n = 0;
    for (int i = 0; i < manager.downloaderCount(); ++i)
        n += dynamic_cast<DownloadGL*>(manager.downloader(i)) != nullptr;
    return n;
}

} // namespace

class ReadbackManager : public tqtest::GLTest {
protected:
    void SetUp() override
    {
        tqtest::GLTest::SetUp();
        // The counters are static and outlive a test, so each test starts them from zero.
        FakeDownloader::live = FakeDownloader::created = FakeDownloader::failFrom = 0;
        // The services hold a pointer to the fixture's own preset, which lets a test set the
        // project's choice and see what the manager writes back.
        EngineServices::setProjectPreset(&preset);
    }
    void TearDown() override
    {
        // Taken back before the fixture, and the preset inside it, is destroyed; otherwise the
        // services would keep a dangling pointer.
        EngineServices::setProjectPreset(nullptr);
        tqtest::GLTest::TearDown();
    }
    ProjectPreset preset;
};

TEST_F(ReadbackManager, SlotsAreRequestedAndCollectedOnce)
{
    const int w = 32, h = 8;
    GLFramebufferObject fbo(w, h);
    rbtest::drawMix(fbo, Mix::White);
    DownloadManager manager;
    // Usage 1 selects OpenGL and 4 is the number of slots, followed by the default size and
    // format.
    ASSERT_TRUE(manager.initialize(1, 4, w, h, 7));
    EXPECT_EQ(manager.downloadUsage(), 1);
    EXPECT_EQ(glDownloaders(manager), 4);

    // Values no read-back would produce, so an unwanted write to either output shows.
    QSize size(-7, -7);
    int format = -7;
    // A slot never requested gives nothing and leaves size and format alone.
    EXPECT_EQ(manager.download(1, size, format), nullptr);
    EXPECT_EQ(size, QSize(-7, -7));
    EXPECT_EQ(format, -7);

    manager.enqueue(&fbo, 0, QSize(w, h), 7);
    EXPECT_TRUE(manager.isPending(0));
    const unsigned char* frame = manager.download(0, size, format);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(size, QSize(w, h));
    EXPECT_EQ(format, 7);
    // White in video range has luma 235.
    EXPECT_EQ(frame[0], 235);
    // The luma plane takes w * h = 256 bytes, so index 256 is the first chroma byte, and 128 means
    // no colour.
    EXPECT_EQ(frame[w * h], 128);
    EXPECT_FALSE(manager.isPending(0));
    EXPECT_EQ(manager.download(0, size, format), nullptr); // collected already

    // Two requests on one slot before it is collected are two frames, handed out in turn,
    // each in its own format.
    rbtest::drawMix(fbo, Mix::Black);
    // The formats differ so that the order of delivery can be told: 11 was asked first and must
    // come out first.
    manager.enqueue(&fbo, 2, QSize(w, h), 11);
    manager.enqueue(&fbo, 2, QSize(w, h), 7);
    frame = manager.download(2, size, format);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(format, 11);
    // Format 11 stores chroma before luma, so the first luma byte is at index 1. In format 7 it is
    // at index 0. Black is 16 in both.
    EXPECT_EQ(frame[1], 16);
    // One of the two frames is still waiting, so the slot stays pending until the second download.
    EXPECT_TRUE(manager.isPending(2));
    frame = manager.download(2, size, format);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(format, 7);
    EXPECT_EQ(frame[0], 16);
    EXPECT_FALSE(manager.isPending(2));
    EXPECT_EQ(manager.download(2, size, format), nullptr);
}

TEST_F(ReadbackManager, DropsRequestsForNothing)
{
    GLFramebufferObject fbo(32, 8);
    DownloadManager manager;
    ASSERT_TRUE(manager.initialize(1, 4, 32, 8, 7));
    struct Case {
        const char* what;
        GLFramebufferObject* fbo;
        int slot;
        QSize size;
        int format;
    };
    // Each row spoils one argument and keeps the others valid, so a failure points to a single
    // check. Valid slots are 0 to 3, which makes 4 the first one past the end.
    const Case cases[] = {{"slot past the end", &fbo, 4, QSize(32, 8), 7},
                          {"negative slot", &fbo, -1, QSize(32, 8), 7},
                          {"no width", &fbo, 0, QSize(0, 8), 7},
                          {"no height", &fbo, 1, QSize(32, 0), 7},
                          {"unset size", &fbo, 2, QSize(-1, -1), 7},
                          {"format 0", &fbo, 3, QSize(32, 8), 0},
                          {"no frame buffer", nullptr, 3, QSize(32, 8), 7}};
    for (const Case& c : cases) {
        manager.enqueue(c.fbo, c.slot, c.size, c.format);
        QSize size;
        int format = 0;
        // The download gets the same slot as the request, so slots 4 and -1 must also be refused
        // with null on this side.
        EXPECT_EQ(manager.download(c.slot, size, format), nullptr) << c.what;
        // Looks at all four slots, since a bad index could otherwise mark a different slot than
        // the one asked for.
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_FALSE(manager.isPending(slot)) << c.what;
    }
}

TEST_F(ReadbackManager, ReadsLargerRequestsAtTheFittedSize)
{
    const int w = 64, h = 16;
    GLFramebufferObject fbo(w, h);
    rbtest::drawMix(fbo, Mix::Bars);
    DownloadManager manager;
    ASSERT_TRUE(manager.initialize(1, 4, w, h, 7));
    struct Case {
        QSize requested, delivered;
    };
    // For 128x24 both sides exceed 64x16, and the width's 0.5 is tighter than the height's 0.67,
    // giving 64x12. 80x8 exceeds it in width only and is delivered as asked.
    for (const Case& c : {Case{QSize(128, 32), QSize(64, 16)}, Case{QSize(128, 24), QSize(64, 12)},
                          Case{QSize(80, 8), QSize(80, 8)}, Case{QSize(32, 8), QSize(32, 8)}}) {
        // Slot 0 is reused for every size; each frame is collected before the next request, so one
        // size must not linger into the next.
        manager.enqueue(&fbo, 0, c.requested, 7);
        QSize size;
        int format = 0;
        const unsigned char* frame = manager.download(0, size, format);
        EXPECT_NE(frame, nullptr) << c.requested.width() << "x" << c.requested.height();
        EXPECT_EQ(size, c.delivered) << c.requested.width() << "x" << c.requested.height();
    }
}

TEST_F(ReadbackManager, OtherUsagesMakeNoReadBackObjects)
{
    GLFramebufferObject fbo(32, 8);
    // Initialising with these usages still succeeds, but no slot gets an object. Requests are then
    // dropped and downloads return null.
    for (int usage : {2, 3, -1}) {
        DownloadManager manager;
        ASSERT_TRUE(manager.initialize(usage, 4, 32, 8, 7));
        EXPECT_EQ(manager.downloaderCount(), 0) << usage;
        manager.enqueue(&fbo, 0, QSize(32, 8), 7);
        QSize size;
        int format = 0;
        EXPECT_EQ(manager.download(0, size, format), nullptr) << usage;
    }
}

// Without OpenCL/OpenGL sharing (or without OpenCL) the NV12 manager reads back through OpenGL
// and the project keeps that choice.
TEST_F(ReadbackManager, FallsBackToOpenGLWithoutSharing)
{
    // The test needs a machine where sharing is unavailable. With no device at all it runs on;
    // with one, a probe context must exist before it can be asked about sharing.
    if (!QCLDevice::devices(CL_DEVICE_TYPE_ALL).isEmpty()) {
        QCLContextGL probe;
        if (probe.create() && probe.supportsObjectSharing())
            GTEST_SKIP() << "this device shares objects with OpenGL";
    }
    // Starts at OpenCL, so the 1 found in the preset afterwards can only come from the fall-back.
    preset.processing()->downloadUsage = 0;
    GLFramebufferObject fbo(32, 8);
    rbtest::drawMix(fbo, Mix::White);
    // Must exist before initialize(), which is where the message is logged.
    tqtest::LogCapture log;
    DownloadManager manager;
    ASSERT_TRUE(manager.initialize(0, 4, 32, 8, 7));
    EXPECT_TRUE(tqtest::LogCapture::all().contains("Not Support OpenCL")) << qPrintable(tqtest::LogCapture::all());
    EXPECT_EQ(manager.downloadUsage(), 1);
    EXPECT_EQ(glDownloaders(manager), 4);
    EXPECT_EQ(preset.processing()->downloadUsage, 1);

    manager.enqueue(&fbo, 0, QSize(32, 8), 7);
    QSize size;
    int format = 0;
    const unsigned char* frame = manager.download(0, size, format);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(format, 7);
    EXPECT_EQ(frame[0], 235);
}

// The UYVY manager of an OpenCL project reads back UYVY through OpenGL: its receivers (device
// outputs, the output delay) copy 2 bytes a pixel and must never get NV12.
TEST_F(ReadbackManager, UyvyManagerOfAnOpenCLProjectDeliversUyvy)
{
    preset.processing()->downloadUsage = 0;
    const int w = 32, h = 8;
    GLFramebufferObject fbo(w, h);
    rbtest::drawMix(fbo, Mix::Bars);
    FakeOpenCLManager manager; // an OpenCL read-back that would succeed
    tqtest::LogCapture log;
    ASSERT_TRUE(manager.initialize(0, 4, w, h, 11));
    EXPECT_FALSE(tqtest::LogCapture::all().contains("Not Support OpenCL"));
    // Zero creations show that OpenCL was never tried for this format, as opposed to tried and
    // abandoned.
    EXPECT_EQ(FakeDownloader::created, 0);
    EXPECT_EQ(glDownloaders(manager), 4);
    EXPECT_EQ(manager.downloadUsage(), 1);
    EXPECT_EQ(preset.processing()->downloadUsage, 0); // the NV12 manager may still use OpenCL

    for (int slot = 0; slot < 4; ++slot) {
        manager.enqueue(&fbo, slot, QSize(w, h), 11);
        QSize size;
        int format = 0;
        const unsigned char* frame = manager.download(slot, size, format);
        ASSERT_NE(frame, nullptr) << slot;
        EXPECT_EQ(format, 11);
        // Two bytes a pixel: 2 * 32 * 8 = 512. Format 7 would need only 384.
        EXPECT_EQ(manager.downloader(slot)->frameSize(), 2 * w * h);
        // Compares the whole frame with a tolerance of one code value for rounding.
        EXPECT_EQ(rbtest::compareBytes(frame, rbtest::expectedBytes(Mix::Bars, w, h, 11), 1), "") << slot;
    }
}

TEST_F(ReadbackManager, ChoosesOpenCLAndFallsBackOnAnyFailedSlot)
{
    struct Case {
        int failFrom;
        int usage;
        int fakes;
        int gl;
        int presetUsage;
    };
    // With failFrom 3, two slots initialise and the third fails; all three fakes are deleted and
    // four OpenGL objects take their place. A failure at 4, the last slot, has the same result, so
    // a manager never mixes the two kinds.
    const Case cases[] = {{0, 0, 4, 0, 0}, {3, 1, 0, 4, 1}, {1, 1, 0, 4, 1}, {4, 1, 0, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "failing from creation " << c.failFrom);
        // Creation numbers must restart at 1 for each case, or failFrom would be passed before its
        // slot is reached.
        FakeDownloader::live = FakeDownloader::created = 0;
        FakeDownloader::failFrom = c.failFrom;
        // An earlier case may have left 1 here, which would hide whether this one wrote it.
        preset.processing()->downloadUsage = 0;
        tqtest::LogCapture log;
        {
            // The inner block ends the manager's life before the last check, which expects its
            // destructor to have deleted every fake.
            FakeOpenCLManager manager;
            ASSERT_TRUE(manager.initialize(0, 4, 32, 8, 7));
            EXPECT_EQ(manager.downloadUsage(), c.usage);
            EXPECT_EQ(FakeDownloader::live, c.fakes); // the failed and earlier ones are deleted
            EXPECT_EQ(glDownloaders(manager), c.gl);
            EXPECT_EQ(manager.downloaderCount(), 4);
            EXPECT_EQ(preset.processing()->downloadUsage, c.presetUsage);
            EXPECT_EQ(tqtest::LogCapture::all().contains("Not Support OpenCL"), c.failFrom != 0);
            if (c.fakes) {
                // OpenCL objects get the fitted size and hand out what they report.
                GLFramebufferObject fbo(32, 8);
                // 64x32 into 32x8 allows 0.5 by width and 0.25 by height, so the fake must see
                // 16x8.
                manager.enqueue(&fbo, 1, QSize(64, 32), 7);
                // The static cast is valid only because this branch runs when all slots hold
                // fakes.
                auto* fake = static_cast<FakeDownloader*>(manager.downloader(1));
                EXPECT_EQ(fake->lastSize, QSize(16, 8));
                QSize size;
                int format = 0;
                // The same pointer comes back, so the manager hands out the object's buffer
                // without copying it.
                EXPECT_EQ(manager.download(1, size, format), fake->frame);
                EXPECT_EQ(size, QSize(16, 8));
                EXPECT_EQ(format, 7);
            }
        }
        EXPECT_EQ(FakeDownloader::live, 0);
    }
}

// More slots than the four mixes: every slot has its own pending flag.
TEST_F(ReadbackManager, MoreSlotsThanTheMixes)
{
    GLFramebufferObject fbo(32, 8);
    rbtest::drawMix(fbo, Mix::White);
    DownloadManager manager;
    ASSERT_TRUE(manager.initialize(1, 6, 32, 8, 20));
    // Slot 5 is the last of six, beyond what a table of four flags could hold.
    manager.enqueue(&fbo, 5, QSize(32, 8), 20);
    QSize size;
    int format = 0;
    const unsigned char* frame = manager.download(5, size, format);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(format, 20);
    // White is 255 in this format, not the 235 of the video-range ones.
    EXPECT_EQ(frame[0], 255);
    EXPECT_EQ(manager.download(6, size, format), nullptr);
}
