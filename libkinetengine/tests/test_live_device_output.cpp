// A program picture from a live source reaches a device output through the engine: upright, at
// the size and in the pixel format the output asked for.

#include "libcommon/constants/SharedConstants.h"
#include "libingest/output/DeviceOutputManager.h"
#include "libingest/output/IOutputDevice.h"
#include "libkinetengine/sources/live/AVCapture.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/FedCamera.h"

#include <QMutex>
#include <QMutexLocker>
#include <QVideoFrame>
#include <QVideoSurfaceFormat>

#include <cstdlib>
#include <cstring>
#include <vector>

using enginetest::FedCamera;
using enginetest::EngineRunTest;
using enginetest::waitFor;

namespace {

// The consumer side of a board output: keeps a copy of the last frame it was given.
class RecordingOutput : public IOutputDevice {
public:
    bool initialize(ProjectPreset*, const OutputInfo& i) override
    {
        // Kept so that outputInfo() hands back the settings this output was started with.
        info = i;
        return true;
    }
    bool start() override { return true; }
    bool stop() override { return true; }
    // Frames sent through this overload are dropped; just the one with a time stamp records and
    // counts.
    void enqueueVideo(unsigned char*, int, int, int) override {}
    void enqueueVideo(unsigned char* data, int w, int h, int f, TimeStamp*) override
    {
        QMutexLocker lock(&mutex);
        // A picture in another format is not counted, so it shows up in the test as a missing
        // frame, not as a wrong format.
        if (!data || w <= 0 || h <= 0 || f != EnumType::BGRA)
            return;
        // Copies the pixels so the test can read them after this call returns. Rows are taken as
        // packed with no padding: 160 by 90 gives 57,600 bytes.
        last.assign(data, data + size_t(w) * size_t(h) * 4);
        width = w;
        height = h;
        format = f;
        ++frames;
    }
    void enqueueAudio(unsigned char*, int) override {}
    const AVSync* sync() const override { return &stats; }
    const OutputInfo* outputInfo() const override { return &info; }

    OutputInfo info;
    AVSync stats;
    QMutex mutex;
    std::vector<unsigned char> last;
    int width = 0, height = 0, format = 0, frames = 0;
};

// The recorder is created by the maker during startOutput, so this pointer is the test's way to
// reach it.
RecordingOutput* g_output = nullptr;
IOutputDevice* makeRecording(int)
{
    g_output = new RecordingOutput;
    return g_output;
}


// Four quadrants, top-left red, top-right green, bottom-left blue, bottom-right white.
QVideoFrame quadrants(int w, int h)
{
    QVideoFrame frame(w * h * 4, QSize(w, h), w * 4, QVideoFrame::Format_RGB32);
    frame.map(QAbstractVideoBuffer::WriteOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Row half times two plus column half: a pixel at the top right gives 0 * 2 + 1 = 1,
            // green, and one at the bottom left gives 2, blue.
            const int q = (y >= h / 2) * 2 + (x >= w / 2);
            const unsigned char bgr[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
            unsigned char* p = frame.bits() + (y * w + x) * 4;
            p[0] = bgr[q][0], p[1] = bgr[q][1], p[2] = bgr[q][2], p[3] = 255;
        }
    frame.unmap();
    return frame;
}

class LiveDeviceOutput : public EngineRunTest {
protected:
    void TearDown() override
    {
        // The output is stopped before the camera feeding the program is deleted, and both happen
        // before the base fixture's own teardown.
        if (engine) {
            engine->stopOutput();
            if (camera)
                engine->deleteMedia(&owner, camera);
        }
        DeviceOutputManager::setDeviceMaker(nullptr);
        EngineRunTest::TearDown();
    }
    Media* camera = nullptr;
};

} // namespace

TEST_F(LiveDeviceOutput, AProgramCameraReachesABoardOutputUprightAtItsSizeAndFormat)
{
    // Camera media now come out as FedCamera, which is what makes the static_cast below valid.
    engine->registry()->setCreator(EnumType::MediaCapture, [](MediaPreset& p) -> Media* { return new FedCamera(p); });
    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaCapture;
    p.mediaInfo()->id = "Fed Camera";
    camera = engine->createMedia(&owner, p, false);
    ASSERT_NE(camera, nullptr);
    auto* fed = static_cast<FedCamera*>(camera);
    ASSERT_TRUE(fed->start(QVideoSurfaceFormat(QSize(kW, kH), QVideoFrame::Format_RGB32)));
    engine->setProgram(0, camera);
    engine->fadeToBlack(false, 0.04);

    // Has to be in place before startOutput, which asks for the device.
    DeviceOutputManager::setDeviceMaker(&makeRecording);
    OutputInfo info;
    info.deviceType = 3;
    info.deviceName = "board";
    info.usage = 7;
    info.index = -1;
    info.width = 160;
    info.height = 90;
    info.format = EnumType::BGRA;
    ASSERT_TRUE(engine->startOutput({info}));
    ASSERT_NE(g_output, nullptr);

    // The lock is released on return, so it is not held across tick(), where enqueueVideo needs
    // the same mutex.
    auto received = [&] {
        QMutexLocker lock(&g_output->mutex);
        return g_output->frames;
    };
    // Each round presents a new picture and runs one tick, ending at three recorded frames or
    // after 40 rounds; a single frame is enough for the checks that follow.
    for (int i = 0; i < 40 && received() < 3; ++i) {
        fed->present(quadrants(kW, kH));
        ASSERT_TRUE(tick());
    }
    ASSERT_GE(received(), 1) << "the device output got no program frame";
    QMutexLocker lock(&g_output->mutex);
    EXPECT_EQ(g_output->width, 160);
    EXPECT_EQ(g_output->height, 90);
    EXPECT_EQ(g_output->format, EnumType::BGRA);
    const int w = g_output->width, h = g_output->height;
    const int want[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // Quadrant middles, far from the borders where scaling may blend colours: for 160 by 90 they
    // are (40,22), (120,22), (40,67) and (120,67).
    const QPoint centres[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    // Which painted quadrant each corner of the received frame shows (-1: none).
    int shows[4];
    for (int q = 0; q < 4; ++q) {
        const unsigned char* px = g_output->last.data() + (centres[q].y() * w + centres[q].x()) * 4;
        shows[q] = -1;
        // The frame is B, G, R in memory while want is R, G, B, hence the crossed indices. The
        // wanted colours differ by 255 in some channel, so a tolerance of 48 lets at most one
        // match.
        for (int k = 0; k < 4; ++k)
            if (std::abs(px[2] - want[k][0]) < 48 && std::abs(px[1] - want[k][1]) < 48 && std::abs(px[0] - want[k][2]) < 48)
                shows[q] = k;
    }
    // The printed digits tell the kind of error: an upside-down picture reads 2301, swapped red
    // and blue 2103.
    EXPECT_TRUE(shows[0] == 0 && shows[1] == 1 && shows[2] == 2 && shows[3] == 3)
        << "corners show " << shows[0] << shows[1] << shows[2] << shows[3];
}
