// The program fades keep the time they are set to on an engine that draws fewer frames than
// the project rate: a source that takes longer than a frame period to decode makes the engine
// draw about one frame in three on its own pulse, and a fade to black, its way back and the
// start's fade-in each reach their end with the first frame drawn once their time has passed,
// never a frame before, however long the frames around the request and the end take. Each
// drawn frame is logged with its time (the moment its source began decoding, on the engine's
// clock) and the program opacity it was drawn with (which the mix and the sound both take). A
// fade to black or back counts from its request, never from the frame drawn before it; a pause
// in drawing (a project load, a canvas change) is no time the program played: the frame after
// it is one period on, and the time goes on from the moment that frame was drawn, so the
// fade-in after a load starts from black however long its first frame took. The recording of
// the fades holds each for its time, frame for frame.

#include "libcommon/tests/FakeTimingClock.h"
#include "libcommon/timing/MonotonicClock.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/engine/EngineRules.h"
#include "libkinetengine/tests/EngineRunFixture.h"

#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace enginetest;

// The drawn frames: when each began (its source's decode, on the engine's clock) and ended
// (its mix done) in microseconds, and the program opacity it was drawn with. mixing() runs on
// the processing thread, the readers on the test's.
class FrameLog : public IVideoRender {
public:
    struct Frame {
        qint64 began = 0;
        qint64 mixed = 0;
        double opacity = 1.0;
    };
    explicit FrameLog(const KinetEngine*& engine) : m_engine(engine) {}
    void began() { m_began.store(MonotonicClock::system().nowMicros()); }
    void mixing() override
    {
        const Frame f{m_began.load(), MonotonicClock::system().nowMicros(), m_engine ? m_engine->programOpacity() : 1.0};
        QMutexLocker lock(&m_mutex);
        m_frames.push_back(f);
    }
    void mixingFinished() override {}
    unsigned pictures() const override { return 0; }
    std::vector<Frame> frames() const
    {
        QMutexLocker lock(&m_mutex);
        return m_frames;
    }

private:
    const KinetEngine*& m_engine;
    std::atomic<qint64> m_began{0};
    mutable QMutex m_mutex;
    std::vector<Frame> m_frames;
};

// A solid source whose every decode takes slowMs: the engine's frame takes as long.
class SlowSource : public SolidSource {
public:
    SlowSource(MediaPreset& preset, int slowMs, FrameLog& log)
        : SolidSource(preset, Qt::white, 64, 36), m_slowMs(slowMs), m_log(log)
    {
    }
    bool decodeVideo(const TimeStamp* stamp) override
    {
        m_log.began();
        QThread::msleep(m_slowMs);
        return SolidSource::decodeVideo(stamp);
    }

private:
    int m_slowMs;
    FrameLog& m_log;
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
        logged = engine.get();
        ASSERT_TRUE(engine->initialize(preset, widget->format(), *widget));
        tqtest::GLTestContext::shared()->makeCurrent();
        engine->registry()->setCreator(kKind,
                                       [this](MediaPreset& p) -> Media* { return new SlowSource(p, kSlowMs, log); });
        engine->addVideoRender(&view);
        engine->addVideoRender(&log);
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
        if (engine)
            engine->removeVideoRender(&log);
        logged = nullptr;
        shutDownEngine(engine, view, owner, sources);
        tqtest::GLTest::TearDown();
    }

    ProjectPreset preset;
    std::unique_ptr<KinetEngine> engine;
    const KinetEngine* logged = nullptr;
    FrameLog log{logged};
    ReadBackView view;
    NullOwner owner;
    std::vector<Media*> sources;
};

TEST_F(FadeTime, FadesLastTheirSetTimeWhenTheEngineDrawsFewerFramesThanTheRate)
{
    const struct {
        const char* name;
        bool fadeIn; // the start's fade-in, else a fade to black or back
        bool toBlack;
        double seconds;
    } steps[] = {
        {"the start's fade-in", true, false, 2.0}, {"to black", false, true, 2.0}, {"back from black", false, false, 2.0}};
    auto dir = tqtest::scratchDir();
    // The frames the recording has taken so far, at the project rate.
    const auto recorded = [&] { return quint64(engine->libEncoder()->syncInfo()->videoFramesIn); };
    double drawnPeriod = 0.0; // the longest mean time between two drawn frames in a fade
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (!step.fadeIn && !engine->isRecording()) {
            // The fade to black and back recorded: the file keeps the time, frame for frame.
            engine->addRecordingProfile(mp4Profile(dir->path(), 64, 36, "fade %C"));
            ASSERT_TRUE(engine->startRecording());
            ASSERT_TRUE(waitFor([&] { return engine->isRecording(); }, 20000));
            // Some white in the file before the fade: the recording leaves out its first
            // frames and takes each picture once it has been read back, so a slow engine may
            // have none in it yet a while after it started.
            ASSERT_TRUE(waitFor([&] { return recorded() >= kWhiteFrames; }, 20000)) << "the recording takes frames";
        }
        const size_t logBefore = log.frames().size();
        const qint64 asked = MonotonicClock::system().nowMicros();
        if (step.fadeIn)
            engine->setInitialize(1);
        else
            engine->fadeToBlack(step.toBlack, step.seconds);
        const double end = step.toBlack ? 0.0 : 1.0;
        const auto atEnd = [&](const FrameLog::Frame& f) { return step.toBlack ? f.opacity <= 0.0 : f.opacity >= 1.0; };
        // The frames drawn since the request, up to the one that shows the fade's end.
        std::vector<FrameLog::Frame> frames;
        const auto ended = [&] {
            const std::vector<FrameLog::Frame> all = log.frames();
            frames.assign(all.begin() + std::ptrdiff_t(std::min(logBefore, all.size())), all.end());
            bool moved = false;
            for (size_t i = 0; i < frames.size(); ++i) {
                moved = moved || !atEnd(frames[i]);
                if (moved && atEnd(frames[i])) {
                    frames.resize(i + 1);
                    return true;
                }
            }
            return false;
        };
        ASSERT_TRUE(waitFor(ended, 20000)) << "the fade to " << end << " ends";
        // The fade's time: from the request, or for the start's fade-in from the moment its
        // first frame (drawn from black) was done.
        const auto from = std::find_if(frames.begin(), frames.end(), [&](const FrameLog::Frame& f) { return f.began >= asked; });
        ASSERT_NE(from, frames.end());
        const qint64 origin = step.fadeIn ? from->mixed : asked;
        const FrameLog::Frame& last = frames.back();
        const FrameLog::Frame& before = frames[frames.size() - 2];
        const double lastAt = double(last.began - origin) / 1e6, beforeAt = double(before.began - origin) / 1e6;
        const qint64 drawn = qint64(frames.end() - from);
        const double framePeriod = double(last.began - from->began) / 1e6 / double(std::max<qint64>(1, drawn - 1));
        drawnPeriod = std::max(drawnPeriod, framePeriod);
        std::printf("%s: its end drawn %.3f s on, the frame before %.3f s on, %lld frames drawn\n", step.name, lastAt,
                    beforeAt, (long long)drawn);
        // The engine drew far fewer frames than the rate asks for, else this shows nothing.
        EXPECT_GT(framePeriod, 1.6 / kRate) << drawn << " frames drawn over " << lastAt << " s";
        // The end comes with the first frame drawn once the fade's time has passed: not before
        // (give or take two frame periods: a frame counts its periods to the nearest one), and
        // the frame before it began within the time (give or take a tenth of it: the moment a
        // frame is logged follows its start).
        EXPECT_GE(lastAt, step.seconds - 2.0 / kRate) << "a fade of " << step.seconds << " s ended early";
        EXPECT_LT(beforeAt, 1.1 * step.seconds) << "a fade of " << step.seconds << " s was not over " << lastAt
                                                << " s on";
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
    std::printf("recorded: the fade down %d frames, up %d frames, a drawn frame standing for up to %d\n",
                firstBlack - lastWhite, firstWhite - lastBlack, drawn);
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
