// The engine mixes a frame only when something it draws from changed: an engine with nothing on
// its buses mixes its black picture once and then holds it, and so does one with a still source
// on program. Frames are still counted and dispatched, and a recording takes every frame, the
// held picture repeated. A new picture, a cut, a take, the fade or a snapshot request brings
// the mix back on the very next frame.
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/gpu/TextureManager.h"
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

// A frame mixed for a moving preview draws the program again as it was: that is no new picture of
// the program, and its stamp stays (a reader that copies a mix only when it has a new picture
// takes none); the preview's moves on. A new picture of the program's source, or a cut, is one.
TEST_F(StillFrames, AMixDrawnAgainAsItWasIsNoNewPicture)
{
    SolidSource* red = programSource(Qt::red);
    over(4);
    red->setPlaying(false); // its picture stands from now on
    SolidSource* blue = solidSource(Qt::blue); // a playing clip's, a new picture every frame
    engine->setPreview(0, blue, true);
    over(4);
    TextureManager* textures = engine->textureManager();
    ASSERT_NE(textures, nullptr);
    const quint64 program = textures->mixDraws(engine->programFramebuffer());
    const quint64 clean = textures->mixDraws(1);
    const quint64 preview = textures->mixDraws(2);
    EXPECT_EQ(over(6), std::make_pair(qint64(6), qint64(6))) << "the moving preview is mixed every frame";
    EXPECT_EQ(textures->mixDraws(engine->programFramebuffer()), program) << "the program is no new picture";
    EXPECT_EQ(textures->mixDraws(1), clean);
    EXPECT_GT(textures->mixDraws(2), preview) << "the preview is";
    EXPECT_GT(centre(view, engine->programFramebuffer()).red(), 200) << "the program still shows its source";

    red->setPlaying(true); // new pictures on program
    over(1);
    EXPECT_GT(textures->mixDraws(1), clean) << "a new picture of the program's source is a new program";
    red->setPlaying(false);
    over(2);
    const quint64 held = textures->mixDraws(1);
    over(3);
    EXPECT_EQ(textures->mixDraws(1), held);
    engine->setProgram(0, nullptr);
    over(1);
    EXPECT_GT(textures->mixDraws(1), held) << "a cut is a new program";
    engine->setPreview(0, nullptr, false);
    blue->setPlaying(false);
}

// Whatever the program shows through a run of held and changing frames, the recording of it
// has every frame with the picture the program showed at that frame.
class StillSourceRecorded : public StillFrames {
protected:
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
    SolidSource* blue = solidSource(Qt::blue);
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
        return bus->isTaking() || bus->isPreparePending();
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

// A bus armed by the T-bar at rest (BKGD selected: the lever's position 0 sent to the bus) holds
// its effect without a take: the program is mixed once and then held, mixed again at the frame
// after each move of the lever, each new picture of a source or of the effect, and shows what
// it showed before it was armed.
TEST_F(StillSourceRecorded, ABusArmedAtRestIsMixedOnlyWhenTheLeverOrAPictureMoves)
{
    SolidSource* red = programSource(Qt::red);
    SolidSource* blue = solidSource(Qt::blue);
    SolidSource* green = solidSource(Qt::green); // the effect's picture
    engine->setPreview(0, blue, true);
    over(3);
    for (SolidSource* source : {red, blue, green})
        source->setPlaying(false);
    over(2);
    ASSERT_EQ(over(5).second, 0) << "a still program is held";
    const QColor before = centre(view, engine->programFramebuffer());
    ASSERT_TRUE(near(before, Qt::red));

    enginetest::FakeTransition effect(10);
    effect.setMedia(green);
    GfxTransition* bus = engine->transition(0);
    ASSERT_TRUE(bus->setTransition(&effect));
    over(2);
    ASSERT_EQ(over(5).second, 0) << "an effect set, not armed: held";

    engine->seekingTransition(false, 0, 0.0, 0); // armed at rest
    ASSERT_TRUE(bus->isSeekingActive());
    EXPECT_LE(step(), 1) << "armed: mixed at most once";
    const int decodes = effect.decodes;
    EXPECT_EQ(steps(10), 0) << "armed at rest, nothing changing: no frame mixed";
    EXPECT_EQ(effect.decodes, decodes + 10) << "the effect is asked for its position at every frame";
    EXPECT_TRUE(near(centre(view, engine->programFramebuffer()), before)) << "the program as before the arming";
    for (size_t i = shown.size() - 10; i < shown.size(); ++i)
        EXPECT_TRUE(near(shown[i], before)) << "frame " << i << ": " << shown[i].name().toStdString();

    // Each move of the lever is mixed at the next frame; the effect's picture then shows.
    for (int percent : {20, 21, 45, 60}) {
        SCOPED_TRACE(percent);
        engine->seekingTransition(false, 0, percent / 100.0 * 0.4, percent);
        EXPECT_EQ(step(), 1) << "the lever moved";
        EXPECT_TRUE(near(shown.back(), Qt::green)) << shown.back().name().toStdString();
        EXPECT_EQ(steps(4), 0) << "the lever held";
    }
    const struct Change {
        const char* name;
        SolidSource* source;
        QColor colour;
    } changes[] = {
        {"a new picture of the effect", green, Qt::yellow},
        {"a new picture of the program source", red, Qt::magenta},
        {"a new picture of the preview source", blue, Qt::cyan},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.source->setColour(change.colour);
        change.source->setPlaying(true);
        EXPECT_EQ(step(), 1) << "mixed at the next frame";
        change.source->setPlaying(false);
        EXPECT_LE(step(), 1);
        EXPECT_EQ(steps(4), 0) << "and then held";
    }
    EXPECT_TRUE(near(shown.back(), Qt::yellow)) << "the effect's new picture shows";

    // The lever back at rest and the arming cleared: the program source's new picture, held.
    engine->seekingTransition(false, 0, 0.0, 0);
    EXPECT_EQ(step(), 1);
    EXPECT_TRUE(near(shown.back(), Qt::magenta)) << shown.back().name().toStdString();
    engine->seekingTransitionClear(0);
    EXPECT_EQ(step(), 1) << "the arming cleared";
    EXPECT_EQ(steps(4), 0);

    // Two held effects drawing into one texture draw in their turn: mixed at every frame.
    enginetest::FakeTransition keyEffect(10);
    keyEffect.setMedia(green);
    GfxTransition* keyer = engine->transition(1);
    ASSERT_NE(keyer, nullptr);
    ASSERT_TRUE(keyer->setTransition(&keyEffect));
    engine->seekingTransition(false, 0, 0.0, 0);
    engine->seekingTransition(false, 1, 0.0, 0);
    over(2);
    EXPECT_EQ(steps(5), 5) << "two held effects on one texture";
    engine->seekingTransitionClear(1);
    ASSERT_TRUE(keyer->setTransition(nullptr));
    over(2);
    EXPECT_EQ(steps(5), 0) << "one held effect again";

    engine->seekingTransitionClear(0);
    ASSERT_TRUE(bus->setTransition(nullptr));
}

} // namespace
