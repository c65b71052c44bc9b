// The program fades keep the time they are set to on an engine that draws fewer frames than
// the project rate: a source that takes longer than a frame period to decode makes the engine
// draw about one frame in three on its own pulse, and a fade to black, its way back and the
// start's fade-in still last their set time, measured on the engine's program opacity (which
// the mix and the sound both take). A pause in drawing (a project load, a canvas change) is no
// time the program played: the frame after it is one period on, and the time goes on from the
// moment that frame was drawn, so the fade-in after a load starts from black however long its
// first frame took.

#include "libcommon/tests/FakeTimingClock.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/engine/EngineRules.h"
#include "libkinetengine/tests/EngineRunFixture.h"

#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace enginetest;

// A solid source whose every decode takes slowMs: the engine's frame takes as long.
class SlowSource : public SolidSource {
public:
    SlowSource(MediaPreset& preset, int slowMs) : SolidSource(preset, Qt::white, 64, 36), m_slowMs(slowMs) {}
    bool decodeVideo(const TimeStamp* stamp) override
    {
        QThread::msleep(m_slowMs);
        return SolidSource::decodeVideo(stamp);
    }

private:
    int m_slowMs;
};

class FadeTime : public tqtest::GLTest {
protected:
    static constexpr int kKind = 129;
    static constexpr double kRate = 25.0;
    static constexpr int kSlowMs = 110; // about three frame periods
    static constexpr quint64 kWhiteFrames = 5; // recorded before and after the fades
    static constexpr qint64 kReadBackLag = 4;  // drawn frames a picture may wait for its read-back

    void SetUp() override
    {
        tqtest::GLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        preset = runProject(64, 36, kRate);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        QGLWidget* widget = tqtest::GLTestContext::shared()->widget();
        engine = std::make_unique<KinetEngine>();
        ASSERT_TRUE(engine->initialize(preset, widget->format(), *widget));
        tqtest::GLTestContext::shared()->makeCurrent();
        engine->registry()->setCreator(kKind, [](MediaPreset& p) -> Media* { return new SlowSource(p, kSlowMs); });
        engine->addVideoRender(&view);
        engine->startRender(); // on the engine's own pulse
        engine->startPulse();
        MediaPreset p(preset);
        p.mediaInfo()->kind = kKind;
        p.mediaInfo()->url = QStringLiteral("slow");
        Media* media = engine->createMedia(&owner, p, false);
        ASSERT_NE(media, nullptr);
        sources.push_back(media);
        static_cast<SolidSource*>(media)->setPlaying(true);
        engine->setProgram(0, media);
        engine->setInitialize(1);
        // A few frames first: the first ones after a start build the GL state and take longest.
        ASSERT_TRUE(waitFor([&] { return engine->framesRendered() >= 3; }, 20000));
    }

    void TearDown() override
    {
        shutDownEngine(engine, view, owner, sources);
        tqtest::GLTest::TearDown();
    }

    // Polls the program opacity until it reaches `end` (having left it first): the time since
    // `since` was started in seconds, and the frames the engine drew meanwhile.
    bool measure(const QElapsedTimer& since, qint64 framesBefore, double end, double* seconds, qint64* frames)
    {
        const auto atEnd = [&] {
            const double opacity = engine->programOpacity();
            return end <= 0.0 ? opacity <= 0.0 : opacity >= 1.0;
        };
        const bool reached = waitFor([&] { return !atEnd(); }, 20000) && waitFor(atEnd, 20000);
        *seconds = double(since.nsecsElapsed()) / 1e9;
        *frames = engine->framesRendered() - framesBefore;
        return reached;
    }

    ProjectPreset preset;
    std::unique_ptr<KinetEngine> engine;
    ReadBackView view;
    NullOwner owner;
    std::vector<Media*> sources;
};

TEST_F(FadeTime, FadesLastTheirSetTimeWhenTheEngineDrawsFewerFramesThanTheRate)
{
    const struct {
        const char* name;
        bool toBlack; // false: back from black, or the start's fade-in
        double seconds;
    } steps[] = {{"the start's fade-in", false, 2.0}, {"to black", true, 2.0}, {"back from black", false, 2.0}};
    auto dir = tqtest::scratchDir();
    // The frames the recording has taken so far, at the project rate.
    const auto recorded = [&] { return quint64(engine->libEncoder()->syncInfo()->videoFramesIn); };
    double drawnPeriod = 0.0; // the longest mean time between two drawn frames in a fade
    bool first = true;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (!first && !engine->isRecording()) {
            // The fade to black and back recorded: the file keeps the time, frame for frame.
            engine->addRecordingProfile(mp4Profile(dir->path(), 64, 36, "fade %C"));
            ASSERT_TRUE(engine->startRecording());
            ASSERT_TRUE(waitFor([&] { return engine->isRecording(); }, 20000));
            // Some white in the file before the fade: the recording leaves out its first
            // frames and takes each picture once it has been read back, so a slow engine may
            // have none in it yet a while after it started.
            ASSERT_TRUE(waitFor([&] { return recorded() >= kWhiteFrames; }, 20000)) << "the recording takes frames";
        }
        double seconds = 0.0;
        qint64 frames = 0;
        QElapsedTimer since;
        since.start();
        const qint64 framesBefore = engine->framesRendered();
        // The start's fade-in: from the next drawn frame (opacity 0) to 1 over 2 s.
        if (first)
            engine->setInitialize(1);
        else
            engine->fadeToBlack(step.toBlack, step.seconds);
        first = false;
        ASSERT_TRUE(measure(since, framesBefore, step.toBlack ? 0.0 : 1.0, &seconds, &frames));
        ASSERT_GT(frames, 0);
        // The engine drew far fewer frames than the rate asks for, else this shows nothing.
        EXPECT_LT(double(frames) / seconds, 0.6 * kRate) << frames << " frames drawn in " << seconds << " s";
        const double framePeriod = seconds / double(frames);
        drawnPeriod = std::max(drawnPeriod, framePeriod);
        // The fade ends at the first frame drawn after its time: up to one drawn frame late.
        EXPECT_GE(seconds, 0.9 * step.seconds) << "a fade of " << step.seconds << " s over " << frames << " frames";
        EXPECT_LE(seconds, 1.1 * step.seconds + framePeriod)
            << "a fade of " << step.seconds << " s lasted " << seconds << " s over " << frames << " frames";
    }
    // Some white in the file after the fade: frames drawn once it had ended, past the pictures
    // still being read back, then taken by the recording.
    const qint64 endFrame = engine->framesRendered();
    ASSERT_TRUE(waitFor([&] { return engine->framesRendered() >= endFrame + kReadBackLag; }, 20000));
    const quint64 afterEnd = recorded();
    ASSERT_TRUE(waitFor([&] { return recorded() >= afterEnd + kWhiteFrames; }, 20000)) << "the recording takes frames";
    ASSERT_TRUE(engine->stopRecording());

    // The recording decoded, each picture's mean brightness: white, the fade down over 2 s
    // (50 frames at 25 fps), black, the fade up over 2 s, white.
    const QStringList files = QDir(dir->path()).entryList({"fade*.mp4"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString grey = dir->filePath("grey.raw");
    ASSERT_TRUE(tqtest::ffmpeg({"-i", dir->filePath(files.first()), "-vf", "scale=1:1", "-f", "rawvideo", "-pix_fmt",
                                "gray", grey}));
    QFile f(grey);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray luma = f.readAll();
    ASSERT_GT(luma.size(), 100);
    const auto at = [&](int i) { return int(static_cast<unsigned char>(luma.at(i))); };
    int firstBlack = -1;
    for (int i = 0; i < luma.size() && firstBlack < 0; ++i)
        if (at(i) <= 8)
            firstBlack = i;
    ASSERT_GT(firstBlack, 0) << "the recording goes to black";
    int lastWhite = firstBlack;
    while (lastWhite > 0 && at(lastWhite) < 245)
        --lastWhite;
    int lastBlack = firstBlack;
    while (lastBlack + 1 < luma.size() && at(lastBlack + 1) <= 8)
        ++lastBlack;
    int firstWhite = lastBlack;
    while (firstWhite + 1 < luma.size() && at(firstWhite) < 245)
        ++firstWhite;
    const auto levels = [&](int from, int to) {
        std::string told;
        for (int i = std::max(0, from); i < std::min(int(luma.size()), to); ++i)
            told += std::to_string(at(i)) + " ";
        return told;
    };
    ASSERT_GE(at(lastWhite), 245) << "white before the fade; the recording begins " << levels(0, firstBlack + 1);
    ASSERT_GE(at(firstWhite), 245) << "white again after it; the recording ends " << levels(lastBlack, int(luma.size()));
    // Within 10 %, give or take the recorded frames one drawn frame stands for.
    const int drawn = int(std::ceil(drawnPeriod * kRate));
    for (const auto& [name, length] : {std::pair{"down", firstBlack - lastWhite}, std::pair{"up", firstWhite - lastBlack}}) {
        EXPECT_GE(length, 45 - drawn) << "the recorded fade " << name << " is " << length << " frames for 50";
        EXPECT_LE(length, 55 + drawn) << "the recorded fade " << name << " is " << length << " frames for 50";
    }
}

// Hand-driven frames counted by a clock the test moves, 40 ms a frame at 25 fps: a frame that
// comes late while drawing counts the periods that passed; the first frame after a pause in
// drawing, however long, counts one, and after a load the start's fade-in begins there at black
// and is half way 25 periods later.
class FrameClockTest : public EngineRunTest {
protected:
    // One frame `ms` after the one before; the periods it counted.
    int frameAfter(int ms)
    {
        clock.advanceMs(ms);
        EXPECT_TRUE(tick());
        return int(engine->frameStamp().framesPassed);
    }

    FakeTimingClock clock{1000};
};

TEST_F(FrameClockTest, TheFirstFrameAfterAPauseInDrawingCountsOnePeriod)
{
    engine->setPulseClock(&clock);
    programSource(Qt::white);
    frameAfter(40);
    EXPECT_EQ(frameAfter(40), 1) << "on time";
    EXPECT_EQ(frameAfter(200), 5) << "a stall while drawing counts the periods it took";

    const struct {
        const char* name;
        bool fadeIn; // the start's fade-in begins with the first frame after the pause
        std::function<void()> pause;
    } pauses[] = {
        {"a project load", true,
         [&] {
             engine->setInitialize(0);
             clock.advanceMs(3000);
             engine->setInitialize(1);
         }},
        {"a short load", true,
         [&] {
             engine->setInitialize(0);
             clock.advanceMs(400);
             engine->setInitialize(1);
         }},
        {"a canvas change", false,
         [&] {
             engine->canvasChange(preset, false);
             frameAfter(40); // the rebuild follows this frame
             clock.advanceMs(3000);
         }},
    };
    for (const auto& p : pauses) {
        SCOPED_TRACE(p.name);
        frameAfter(40);
        p.pause();
        EXPECT_EQ(frameAfter(0), 1) << "the first frame after the pause";
        if (p.fadeIn) {
            EXPECT_DOUBLE_EQ(engine->programOpacity(), 0.0) << "the fade-in starts from black";
        }
        EXPECT_EQ(frameAfter(40), 1);
        EXPECT_EQ(frameAfter(80), 2) << "and frames count by the clock again";
        if (p.fadeIn) {
            for (int i = 0; i < 22; ++i)
                frameAfter(40);
            // 25 periods of the 50 the 2 s fade-in takes; a retried hand pulse may draw one more.
            EXPECT_NEAR(engine->programOpacity(), 0.5, 0.021);
        }
    }
}

// Advances the frame clock while the engine draws its next frame: that frame took as long.
class SlowFrame : public IVideoRender {
public:
    explicit SlowFrame(FakeTimingClock& clock) : m_clock(clock) {}
    void mixing() override { m_clock.advanceMs(m_nextMs.exchange(0)); }
    void mixingFinished() override {}
    unsigned pictures() const override { return 0; }
    void slowNext(int ms) { m_nextMs.store(ms); }

private:
    FakeTimingClock& m_clock;
    std::atomic<int> m_nextMs{0};
};

TEST_F(FrameClockTest, TheFadeInAfterALoadCountsFromItsFirstFrameDrawn)
{
    engine->setPulseClock(&clock);
    programSource(Qt::white);
    SlowFrame slow(clock);
    engine->addVideoRender(&slow);
    frameAfter(40);
    frameAfter(40);
    engine->setInitialize(0);
    clock.advanceMs(3000);
    engine->setInitialize(1);
    // The first frame after the load takes 300 ms: its sources' first pictures, the rebuilt
    // frame-buffers. It shows black; the fade-in's 2 s begin once it is shown.
    slow.slowNext(300);
    EXPECT_EQ(frameAfter(0), 1);
    EXPECT_DOUBLE_EQ(engine->programOpacity(), 0.0) << "the fade-in starts from black";
    EXPECT_EQ(frameAfter(40), 1) << "one period after the first frame was shown";
    EXPECT_NEAR(engine->programOpacity(), 1.0 / 50.0, 1e-9) << "the next step of the fade, not the load's time";
    EXPECT_EQ(frameAfter(120), 3) << "then frames count by the clock";
    EXPECT_NEAR(engine->programOpacity(), 4.0 / 50.0, 1e-9);
    engine->removeVideoRender(&slow);
}

TEST(FadeRule, TheCounterMovesByThePeriodsThatPassed)
{
    // 1 s at 25 fps: 25 periods. Drawn every `periods` periods, each drawn frame shows the
    // opacity of its own time and the fade ends after 25 periods whatever the step.
    for (int periods : {1, 2, 3, 7, 30}) {
        SCOPED_TRACE(periods);
        EngineRules::Fade down;
        EngineRules::fadeToBlack(down, true, 1.0, 25.0);
        int passed = 0;
        double opacity = 1.0;
        for (int drawn = 0; drawn < 100 && opacity > 0.0; ++drawn) {
            const int step = drawn == 0 ? 1 : periods;
            passed += step;
            opacity = EngineRules::fadeStep(down, 25.0, step);
            EXPECT_NEAR(opacity, std::max(0, 25 - (passed - 1)) / 25.0, 1e-12) << "after " << passed << " periods";
        }
        EXPECT_LE(passed - 1, 25 + periods - 1) << "black at its time, not later";
        EXPECT_GE(passed - 1, 25);

        EngineRules::Fade up;
        EngineRules::fadeToBlack(up, false, 1.0, 25.0);
        passed = 0;
        opacity = 0.0;
        for (int drawn = 0; drawn < 100 && opacity < 1.0; ++drawn) {
            const int step = drawn == 0 ? 1 : periods;
            passed += step;
            opacity = EngineRules::fadeStep(up, 25.0, step);
        }
        EXPECT_LE(passed - 1, 25 + periods - 1);
        for (int i = 0; i < 3; ++i)
            EngineRules::fadeStep(up, 25.0, periods);
        EXPECT_FALSE(up.fading);
        EXPECT_FALSE(up.black) << "the fade back has ended";
    }
}

} // namespace
