// The engine mixes a frame only when something it draws from changed: an engine with nothing on
// its buses mixes its black picture once and then holds it, and so does one with a still source
// on program. Frames are still counted and dispatched, and a recording takes every frame, the
// held picture repeated. A new picture, a cut, a take, the fade or a snapshot request brings
// the mix back on the very next frame.
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "testsupport/MediaFixtures.h"

#include <QColor>
#include <QFile>
#include <QDir>
#include <QImage>
#include <QMutex>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <vector>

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
    EXPECT_EQ(over(8), std::make_pair(qint64(8), qint64(0))) << "a recording of the held picture mixes nothing";
    ASSERT_TRUE(engine->stopRecording());
    EXPECT_EQ(over(4).second, 0) << "stopped, idle still";
}

// Whatever the program shows through a run of held and changing frames, the recording of it
// has every frame with the picture the program showed at that frame.
class StillSourceRecorded : public StillFrames {
protected:
    SolidSource* makeSource(const QColor& colour)
    {
        nextColour = colour;
        MediaPreset p(preset);
        p.mediaInfo()->kind = kKind;
        p.mediaInfo()->url = QString("solid-%1").arg(sources.size());
        Media* media = engine->createMedia(&owner, p, false);
        EXPECT_NE(media, nullptr);
        sources.push_back(media);
        return static_cast<SolidSource*>(media);
    }

    // One frame; the program's colour it showed is what the recording must have for it.
    qint64 step()
    {
        const qint64 mixed = engine->framesMixed();
        EXPECT_TRUE(tick());
        shown.push_back(centre(view, engine->programFramebuffer()));
        return engine->framesMixed() - mixed;
    }
    qint64 steps(int n)
    {
        qint64 mixed = 0;
        for (int i = 0; i < n; ++i)
            mixed += step();
        return mixed;
    }

    std::vector<QColor> shown; // one per frame taken by the recording
};

bool near(const QColor& a, const QColor& b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST_F(StillSourceRecorded, AStillProgramIsMixedOnceAndRecordedFrameForFrame)
{
    SolidSource* red = programSource(Qt::red);
    SolidSource* blue = makeSource(Qt::blue);
    over(3); // both have a picture, the fade-in is done
    red->setPlaying(false);
    blue->setPlaying(false);
    over(2);
    ASSERT_EQ(over(5), std::make_pair(qint64(5), qint64(0))) << "a still source on program is held";

    auto dir = tqtest::scratchDir();
    std::atomic<int> result{-99};
    QObject::connect(engine.get(), &KinetEngine::recordingResult, engine.get(), [&](int code) { result = code; },
                     Qt::DirectConnection);
    engine->addRecordingProfile(enginetest::mp4Profile(dir->path(), kW, kH, "still %C"));
    ASSERT_TRUE(engine->startRecording());
    ASSERT_TRUE(enginetest::waitFor([&] { return engine->isRecording(); }));
    ASSERT_TRUE(enginetest::waitFor([&] { return result.load() == 0; })) << result.load();

    // The recording puts the direct road's choice on the program source: mixed once more.
    EXPECT_LE(step(), 1);
    EXPECT_EQ(steps(10), 0) << "recorded, the held picture is not mixed again";

    enginetest::FakeTransition effect(3);
    effect.setMedia(blue);
    GfxTransition* bus = engine->transition(0);
    const auto fading = [&] { return engine->isFading(); };
    const auto taking = [&] {
        return bus->state() != GfxTransition::Idle || bus->isStartPending() || bus->isPreparePending();
    };
    const auto never = [] { return false; };
    const struct Change {
        const char* name;
        std::function<void()> make;
        int firstMixed;               // mixes at the next frame
        std::function<bool()> moving; // before a frame: the change moves the picture on
        QColor colour;                // the program once the change is done
    } changes[] = {
        {"a new picture of the source", [&] {
             red->setColour(Qt::green);
             red->setPlaying(true);
         },
         1, never, Qt::green},
        {"a mirror", [&] { red->setFlip(true); }, 1, never, Qt::green},
        {"a quarter turn", [&] { red->setRotate(1); }, 1, never, Qt::green},
        {"a source on preview", [&] { engine->setPreview(0, blue, true); }, 1, never, Qt::green},
        {"a cut", [&] { engine->startProgram(0, true); }, 1, never, Qt::blue},
        {"the fade to black", [&] { engine->fadeToBlack(true, 0.2); }, 1, fading, Qt::black},
        // The fade back's first frame is as black as the frame before.
        {"the fade back", [&] { engine->fadeToBlack(false, 0.2); }, 0, fading, Qt::blue},
        {"an effect set", [&] { ASSERT_TRUE(bus->setTransition(&effect)); }, 1, taking, Qt::blue},
        // The effect shows the outgoing blue source; the incoming one is the green picture.
        {"a take", [&] { engine->startProgram(0, false); }, 1, taking, Qt::green},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.make();
        EXPECT_EQ(step(), change.firstMixed) << "the change is mixed at the next frame";
        red->setPlaying(false);
        for (int i = 0; i < 20 && change.moving(); ++i)
            EXPECT_EQ(step(), 1) << "each frame it moves the picture is mixed";
        EXPECT_LE(step(), 1) << "the settled picture is mixed once";
        EXPECT_EQ(steps(8), 0) << "and then held";
        for (size_t i = shown.size() - 9; i < shown.size(); ++i)
            EXPECT_TRUE(near(shown[i], change.colour)) << "the program " << shown[i].name().toStdString();
    }
    ASSERT_TRUE(engine->stopRecording());
    ASSERT_TRUE(engine->transition(0)->setTransition(nullptr));

    const QStringList files = QDir(dir->path()).entryList({"still*.mp4"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString rgb = dir->filePath("frames.rgb");
    ASSERT_TRUE(tqtest::ffmpeg({"-i", dir->filePath(files.first()), "-vf",
                                // The centre of each frame, as the program's colour was read.
                                "crop=16:16:(iw-16)/2:(ih-16)/2,scale=1:1:flags=area:in_color_matrix=bt709:in_range=tv",
                                "-f", "rawvideo",
                                "-pix_fmt", "rgb24", rgb}));
    QFile file(rgb);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The encoder leaves out the first two frames it is given.
    constexpr int kSkipped = 2;
    ASSERT_EQ(bytes.size() / 3, int(shown.size()) - kSkipped) << "every frame recorded, none missing";
    for (int i = 0; i < bytes.size() / 3; ++i) {
        const auto at = [&](int k) { return int(static_cast<unsigned char>(bytes.at(3 * i + k))); };
        const QColor recorded(at(0), at(1), at(2));
        const QColor program = shown[size_t(i + kSkipped)];
        EXPECT_TRUE(near(recorded, program, 40))
            << "frame " << i << ": recorded " << recorded.name().toStdString() << ", the program showed "
            << program.name().toStdString();
    }
}

} // namespace
