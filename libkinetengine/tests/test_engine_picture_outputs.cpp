// What the engine's consumers receive of a four-colour program picture: the peer bridge's
// read-back frames, the output delay's picture (read back in UYVY, as the device outputs get
// it, and uploaded again), a recording of the delayed program decoded back with the ffmpeg
// tool, and the output delay across canvas changes.

#include "libcommon/presets/CodecPreset.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/sources/OutputDelay.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "librtcpeer/peer/PeerConnection.h"
#include "librtcpeer/peer/WebrtcManager.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QMutex>

#include <vector>

using enginetest::EngineRunTest;
using enginetest::SolidSource;
using enginetest::runProject;
using enginetest::waitFor;

namespace {

// A guest-call connection that keeps the last frame it was sent.
class FramePeer : public PeerConnection {
public:
    void sendVideo(const unsigned char* data, int width, int height, int format) override
    {
        QMutexLocker lock(&mutex);
        last.assign(data, data + width * height * 3 / 2);
        w = width;
        h = height;
        f = format;
        ++frames;
    }
    void sendAudio(const unsigned char*, int) override {}
    QMutex mutex;
    std::vector<unsigned char> last;
    int w = 0, h = 0, f = -1, frames = 0;
};

class EnginePictureOutputs : public EngineRunTest {
protected:
    bool tickAndSettle()
    {
        return tick(60000) && waitFor([&] { return engine->isCanvasChinging() == 0; }, 60000);
    }
    // Ticks until the delayed program (mix frame-buffer 3) passes check, at most limit frames.
    bool tickUntilDelayed(const std::function<bool(const QImage&)>& check, int limit = 40)
    {
        for (int i = 0; i < limit; ++i) {
            if (!tick())
                return false;
            if (check(view.image(3)))
                return true;
        }
        return false;
    }
    static bool isSolid(const QImage& image, const QColor& colour)
    {
        if (image.isNull())
            return false;
        for (const QPoint& at : {QPoint(image.width() / 4, image.height() / 4),
                                 QPoint(image.width() * 3 / 4, image.height() * 3 / 4)}) {
            const QColor c = image.pixelColor(at);
            if (std::abs(c.red() - colour.red()) > 30 || std::abs(c.green() - colour.green()) > 30
                || std::abs(c.blue() - colour.blue()) > 30)
                return false;
        }
        return true;
    }
    static bool upright(const QImage& image, const QSize& size)
    {
        return image.size() == size && enginetest::quadrantsUpright(image, nullptr);
    }
    // What mix frame-buffer 3 last showed, for failure messages.
    std::string delayed() const
    {
        const QImage image = view.image(3);
        QString why;
        enginetest::quadrantsUpright(image, &why);
        return QString("%1x%2: %3").arg(image.width()).arg(image.height()).arg(why).toStdString();
    }
};

CodecPreset* fileProfile(const QString& folder, int width, int height)
{
    return enginetest::mp4Profile(folder, width, height, "delayed %C");
}

} // namespace

TEST_F(EnginePictureOutputs, PeerBridgeGetsTheProgramUpright)
{
    programSource(Qt::red)->setQuadrants(true);
    FramePeer peer;
    ASSERT_NE(engine->webrtcManager(), nullptr);
    engine->webrtcManager()->addConnection(&peer);
    EXPECT_TRUE(engine->isWebrtcStream());
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(tick());
    engine->webrtcManager()->removeConnection(&peer);

    QMutexLocker lock(&peer.mutex);
    ASSERT_GT(peer.frames, 0);
    EXPECT_EQ(peer.w, kW);
    EXPECT_EQ(peer.h, kH);
    EXPECT_EQ(peer.f, 7) << "NV12";
    QString why;
    EXPECT_TRUE(enginetest::quadrantsUprightNv12(peer.last.data(), peer.w, peer.h, &why)) << why.toStdString();
}

TEST_F(EnginePictureOutputs, DelayedProgramIsRecordedUpright)
{
    // The delay takes the program in UYVY, as the device outputs do, and the encoders get the
    // delayed picture from mix frame-buffer 3.
    auto dir = tqtest::scratchDir();
    programSource(Qt::red)->setQuadrants(true);
    OutputDelay* delay = engine->outputDelay();
    ASSERT_NE(delay, nullptr);
    delay->setDuration(0.2);
    ASSERT_TRUE(tickUntilDelayed([&](const QImage& i) { return upright(i, QSize(kW, kH)); }))
        << "the delayed picture, read back and uploaded again, is upright";
    {
        // The UYVY frame as the read-back handed it over, the frame device outputs receive.
        QString why;
        EXPECT_TRUE(enginetest::quadrantsUprightUyvy(delay->videoData(), kW, kH, &why)) << why.toStdString();
    }

    engine->addRecordingProfile(fileProfile(dir->path(), kW, kH));
    ASSERT_TRUE(engine->startRecording());
    ASSERT_TRUE(waitFor([&] { return engine->isRecording(); }));
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(tick());
        waitFor([&] { return engine->libEncoder()->queuedVideoFrames(0) == 0; }, 5000);
    }
    ASSERT_TRUE(engine->stopRecording());
    delay->setDuration(0);

    const QStringList files = QDir(dir->path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString raw = dir->filePath("frame.rgb");
    ASSERT_TRUE(tqtest::ffmpeg({"-i", dir->filePath(files[0]), "-vf",
                                "select=eq(n\\,8),scale=in_color_matrix=bt709:in_range=tv", "-frames:v", "1", "-f",
                                "rawvideo", "-pix_fmt", "rgb24", raw}));
    QFile file(raw);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString why;
    EXPECT_TRUE(enginetest::quadrantsUpright(file.readAll(), kW, kH, &why, 24)) << why.toStdString();
}

TEST_F(EnginePictureOutputs, OutputDelayFollowsACanvasChangeWhileItRuns)
{
    SolidSource* source = programSource(Qt::red);
    source->setQuadrants(true);
    OutputDelay* delay = engine->outputDelay();
    delay->setDuration(0.2);
    ASSERT_TRUE(tickUntilDelayed([&](const QImage& i) { return upright(i, QSize(kW, kH)); })) << delayed();

    struct Case {
        int width, height;
        double rate;
    } cases[] = {{256, 144, 50.0}, {256, 144, 25.0}, {kW, kH, 25.0}};
    bool quadrants = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1x%2@%3").arg(c.width).arg(c.height).arg(c.rate).toStdString());
        ASSERT_TRUE(engine->canvasChange(runProject(c.width, c.height, c.rate), false));
        ASSERT_TRUE(tickAndSettle());
        engine->setProgram(0, source); // a canvas change empties the buses
        EXPECT_EQ(delay->canvasWidth(), c.width);
        EXPECT_EQ(delay->canvasHeight(), c.height);
        EXPECT_EQ(delay->frameSize(), c.width * c.height * 2);
        EXPECT_EQ(delay->canvasFrameRate(), c.rate);
        // A new picture goes in after the change and comes out delayed at the new size, never
        // a frozen or black one.
        quadrants = !quadrants;
        source->setQuadrants(quadrants);
        source->setColour(Qt::green);
        const QSize size(c.width, c.height);
        EXPECT_TRUE(tickUntilDelayed([&](const QImage& i) {
            return quadrants ? upright(i, size) : i.size() == size && isSolid(i, Qt::green);
        })) << delayed();
        EXPECT_TRUE(delay->isBufferFull());
    }
    delay->setDuration(0);
}

TEST_F(EnginePictureOutputs, OutputDelaySwitchedOnAfterACanvasChange)
{
    SolidSource* source = programSource(Qt::red);
    source->setQuadrants(true);
    ASSERT_TRUE(tick());
    ASSERT_TRUE(engine->canvasChange(runProject(256, 144, 50.0), false));
    ASSERT_TRUE(tickAndSettle());
    engine->setProgram(0, source); // a canvas change empties the buses
    OutputDelay* delay = engine->outputDelay();
    delay->setDuration(0.1);
    EXPECT_TRUE(tickUntilDelayed([&](const QImage& i) { return upright(i, QSize(256, 144)); })) << delayed();
    EXPECT_TRUE(delay->lastError().isEmpty()) << delay->lastError().toStdString();
    delay->setDuration(0);
}
