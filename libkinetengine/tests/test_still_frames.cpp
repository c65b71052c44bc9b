// An engine with nothing on its buses, no source playing and no output running mixes its black
// picture once and then holds it: frames are still counted and dispatched, the mix count stands
// still. A source on program, a snapshot request or a recording brings the mix back on the very
// next frame.
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libencoder/core/LibEncoder.h"
#include "testsupport/MediaFixtures.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QMutex>

namespace {

using enginetest::EngineRunTest;
using enginetest::SolidSource;

// The colour at the centre of mix frame-buffer index as the view read it in its last mixing().
QColor centre(const enginetest::ReadBackView& view, int index)
{
    const QImage image = view.image(index);
    return image.isNull() ? QColor(1, 2, 3) : image.pixelColor(image.width() / 2, image.height() / 2);
}

bool black(const QColor& c) { return c.red() < 8 && c.green() < 8 && c.blue() < 8; }

class StillFrames : public EngineRunTest {
protected:
    // Frames counted and mixed over n frames.
    std::pair<qint64, qint64> over(int n)
    {
        const qint64 rendered = engine->framesRendered();
        const qint64 mixed = engine->framesMixed();
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(tick());
        return {engine->framesRendered() - rendered, engine->framesMixed() - mixed};
    }
};

TEST_F(StillFrames, AnIdleEngineHoldsItsPictureUntilASourceAppears)
{
    over(3);
    const int finished = view.finished();
    const int mixings = view.mixings();
    EXPECT_EQ(over(10), std::make_pair(qint64(10), qint64(0))) << "idle: counted, not mixed";
    EXPECT_EQ(view.finished(), finished + 10) << "views hear every frame";
    EXPECT_EQ(view.mixings(), mixings + 10);
    EXPECT_TRUE(black(centre(view, 1)));

    SolidSource* red = programSource(Qt::red);
    red->setAlways(true); // decoded every frame, as a camera is
    EXPECT_EQ(over(1), std::make_pair(qint64(1), qint64(1))) << "the first frame with a source is mixed";
    EXPECT_EQ(over(6), std::make_pair(qint64(6), qint64(6))) << "and every one after it";
    const QColor shown = centre(view, engine->programFramebuffer());
    EXPECT_GT(shown.red(), 200) << "the program shows the source";
    EXPECT_LT(shown.green(), 40);

    // A source that is not live and not playing, still on program: its picture is mixed.
    red->setAlways(false);
    EXPECT_EQ(over(3).second, 3) << "a picture on a bus is mixed every frame";

    engine->setProgram(0, nullptr);
    red->setPlaying(false); // a playing source keeps its own picture moving
    over(2);
    EXPECT_TRUE(black(centre(view, engine->programFramebuffer()))) << "taken off, the program is black";
    EXPECT_EQ(over(5).second, 0) << "idle again";
}

TEST_F(StillFrames, SnapshotsAndRecordingsMixAtOnce)
{
    over(3);
    ASSERT_EQ(over(3).second, 0);

    QMutex mutex;
    QList<QImage> grabs;
    QObject::connect(engine.get(), &KinetEngine::grabChanged, engine.get(),
                     [&](Snapshot, QImage image) {
                         QMutexLocker lock(&mutex);
                         grabs.append(image);
                     },
                     Qt::DirectConnection);
    Snapshot program;
    program.type = Snapshot::Program;
    engine->snapshots({program});
    EXPECT_EQ(over(1).second, 1) << "a snapshot request is served by a mixed frame";
    {
        QMutexLocker lock(&mutex);
        ASSERT_EQ(grabs.size(), 1);
        EXPECT_TRUE(black(grabs[0].pixelColor(grabs[0].width() / 2, grabs[0].height() / 2)));
    }
    EXPECT_EQ(over(2).second, 0);

    auto dir = tqtest::scratchDir();
    engine->addRecordingProfile(enginetest::mp4Profile(dir->path(), kW, kH, "idle %C"));
    ASSERT_TRUE(engine->startRecording());
    ASSERT_TRUE(enginetest::waitFor([&] { return engine->isRecording(); }));
    EXPECT_EQ(over(8), std::make_pair(qint64(8), qint64(8))) << "a running recording mixes every frame";
    ASSERT_TRUE(engine->stopRecording());
    over(1);
    EXPECT_EQ(over(4).second, 0) << "stopped, idle again";
}

} // namespace
