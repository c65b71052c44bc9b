// The engine's recording on its own pulse places each picture by the tick of the frame it is
// of: a source shows its own number in every frame it draws (a colour of its own) and logs the
// tick of each, and the recording decoded with the ffmpeg tool shows where each picture went.
// A download thread that collects late, after the processing thread has drawn further frames and
// asked for their read-backs, hands on every one of those pictures, each with its own tick.

#include "libcommon/media/TimeStamp.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/NumberedSource.h"
#include "libkinetengine/tests/PassHold.h"

#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace enginetest;

class RecordingTicks : public tqtest::GLTest {
protected:
    static constexpr int kKind = 130;
    static constexpr int kW = 160;
    static constexpr int kH = 90;
    static constexpr double kRate = 25.0;

    void SetUp() override
    {
        tqtest::GLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        preset = runProject(kW, kH, kRate);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        QGLWidget* widget = tqtest::GLTestContext::shared()->widget();
        engine = std::make_unique<KinetEngine>();
        ASSERT_TRUE(engine->initialize(preset, widget->format(), *widget));
        tqtest::GLTestContext::shared()->makeCurrent();
        engine->registry()->setCreator(kKind, [this](MediaPreset& p) -> Media* {
            return new NumberedSource(p, kW, kH);
        });
        engine->addVideoRender(&view);
        engine->startRender(); // on the engine's own pulse
        engine->startPulse();
        MediaPreset p(preset);
        p.mediaInfo()->kind = kKind;
        p.mediaInfo()->url = QStringLiteral("numbered");
        Media* media = engine->createMedia(&owner, p, false);
        ASSERT_NE(media, nullptr);
        sources.push_back(media);
        source = static_cast<NumberedSource*>(media);
        source->setPlaying(true);
        engine->setProgram(0, media);
        engine->setInitialize(1);
        ASSERT_TRUE(waitFor([&] { return engine->framesRendered() >= 3 && !engine->isFading()
                                         && engine->programOpacity() >= 1.0; },
                            20000))
            << "the start's fade-in ends";
    }

    void TearDown() override
    {
        shutDownEngine(engine, view, owner, sources);
        tqtest::GLTest::TearDown();
    }

    ProjectPreset preset;
    std::unique_ptr<KinetEngine> engine;
    ReadBackView view;
    NullOwner owner;
    std::vector<Media*> sources;
    NumberedSource* source = nullptr;
};

// The download pass held after the processing thread woke it for a frame, while twelve more
// frames are drawn (their read-backs asked for meanwhile): once it goes on, every picture drawn
// during the hold is in the file once, in turn, each at its own tick's place. A picture comes
// twice only where the engine drew late beside it (the recording's clock fills the period with
// the picture before once the frames' ticks have fallen a period behind it).
TEST_F(RecordingTicks, EveryPictureDrawnWhileThePassIsHeldIsInTheFileOnce)
{
    constexpr int kHeldFrames = 12;
    constexpr int kAround = 4; // pictures judged before the hold and after it
    constexpr double kPeriodMicros = 1e6 / kRate;
    auto dir = tqtest::scratchDir();
    auto result = std::make_shared<std::atomic<int>>(-99); // told after the test too, at the engine's end
    QObject::connect(engine.get(), &KinetEngine::recordingResult, engine.get(), [result](int code) { *result = code; },
                     Qt::DirectConnection);
    engine->addRecordingProfile(mp4Profile(dir->path(), kW, kH, "ticks %C"));
    ASSERT_TRUE(engine->startRecording());
    ASSERT_TRUE(waitFor([&] { return engine->isRecording() && result->load() == 0; }, 20000)) << result->load();
    const auto recorded = [&] { return quint64(engine->libEncoder()->syncInfo()->videoFramesIn); };
    ASSERT_TRUE(waitFor([&] { return recorded() >= 25; }, 30000)) << "the recording takes frames";

    int drawnWhenHeld = -1; // frames the source had drawn when the pass was held
    int drawnWhenReleased = -1;
    {
        PassHold hold(*engine, [&] { return source->drawn(); });
        ASSERT_TRUE(hold.holdNext(20000)) << "a pass is held";
        drawnWhenHeld = hold.noted();
        const bool drawnOn = waitFor([&] { return source->drawn() >= drawnWhenHeld + kHeldFrames; }, 30000);
        drawnWhenReleased = source->drawn();
        hold.release();
        ASSERT_TRUE(drawnOn) << "frames are drawn while the pass is held";
    }
    const quint64 afterHold = recorded();
    ASSERT_TRUE(waitFor([&] { return recorded() >= afterHold + 25; }, 30000));
    ASSERT_TRUE(engine->stopRecording());
    const std::vector<qint64> ticks = source->ticks();

    const QStringList files = QDir(dir->path()).entryList({"*.mp4"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString raw = dir->filePath("colours.rgb");
    ASSERT_TRUE(tqtest::ffmpeg({"-i", dir->filePath(files.first()), "-fps_mode", "passthrough", "-vf",
                                "scale=1:1:in_color_matrix=bt709:in_range=tv", "-f", "rawvideo", "-pix_fmt", "rgb24",
                                raw}));
    QFile file(raw);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray rgb = file.readAll();
    // Each decoded picture's number, counted on from the frames drawn before the hold (fewer
    // than kNumbers frames are recorded, so a colour names one frame).
    const int base = drawnWhenHeld - kNumbers / 2;
    std::vector<int> numbers;
    for (int i = 0; i + 2 < rgb.size(); i += 3) {
        const int n = numberOf(uchar(rgb[i]), uchar(rgb[i + 1]), uchar(rgb[i + 2]));
        numbers.push_back(n < 0 ? -1 : base + ((n - base) % kNumbers + kNumbers) % kNumbers);
    }
    const auto gapAfter = [&](int number) {
        return number >= 0 && size_t(number + 1) < ticks.size()
                   ? double(ticks[size_t(number + 1)] - ticks[size_t(number)]) / kPeriodMicros
                   : 0.0;
    };
    // The places from the last picture drawn kAround frames before the hold to the first drawn
    // kAround frames after it: one picture on each, or the same again after a gap.
    const int first = drawnWhenHeld - kAround, last = drawnWhenReleased + kAround;
    QString shown, wrong;
    int previous = -1;
    for (int n : numbers) {
        if (n < first || n > last)
            continue;
        shown += QString(" %1").arg(n);
        // the longest gap between the ticks of the pictures from two before n to two after it
        double late = 0;
        for (int m = n - 2; m <= n + 1; ++m)
            late = std::max(late, gapAfter(m));
        const bool right = previous < 0 ? n == first : n == previous + 1 || (n == previous && late >= 1.25);
        if (!right)
            wrong += QString(" %1->%2 (longest gap beside: %3 periods)").arg(previous).arg(n).arg(late, 0, 'f', 2);
        previous = n;
    }
    std::printf("  held at %d, released at %d; the file there:%s\n", drawnWhenHeld, drawnWhenReleased, qPrintable(shown));
    EXPECT_TRUE(wrong.isEmpty()) << "pictures missing or taken twice:" << wrong.toStdString() << "; the file there:"
                                 << shown.toStdString();
    EXPECT_EQ(previous, last) << "the file goes on past the hold:" << shown.toStdString();
}

// Record clicked at ten moments within a period: every file opens with a frame drawn after its
// click, placed once, and the frames after it step one number a place. A picture comes twice in
// the first places only where the engine drew nothing for three periods or more, which the
// source's ticks show (the clock fills such a gap with the picture before).
TEST_F(RecordingTicks, ARecordingStartedAtAnyMomentOpensWithItsFirstPictureOnce)
{
    constexpr int kPlaces = 5;
    constexpr double kPeriodMicros = 1e6 / kRate;
    QString wrong;
    for (int moment = 0; moment < 10; ++moment) {
        SCOPED_TRACE(moment);
        auto dir = tqtest::scratchDir();
        auto result = std::make_shared<std::atomic<int>>(-99); // told after the test too, at the engine's end
        QObject::connect(engine.get(), &KinetEngine::recordingResult, engine.get(),
                         [result](int code) { *result = code; }, Qt::DirectConnection);
        engine->addRecordingProfile(mp4Profile(dir->path(), kW, kH, "start %C"));
        // the click: a tenth of a period on from the moment before, counted from a frame drawn
        const int drawn = source->drawn();
        ASSERT_TRUE(waitFor([&] { return source->drawn() > drawn; }, 20000));
        QThread::usleep(unsigned(moment * kPeriodMicros / 10));
        const int clicked = source->drawn();
        ASSERT_TRUE(engine->startRecording());
        ASSERT_TRUE(waitFor([&] { return engine->isRecording() && result->load() == 0; }, 20000)) << result->load();
        ASSERT_TRUE(waitFor([&] { return engine->libEncoder()->syncInfo()->videoFramesIn >= 12; }, 30000));
        ASSERT_TRUE(engine->stopRecording());
        QObject::disconnect(engine.get(), &KinetEngine::recordingResult, engine.get(), nullptr);
        const std::vector<qint64> ticks = source->ticks();

        const QStringList files = QDir(dir->path()).entryList({"*.mp4"}, QDir::Files);
        ASSERT_EQ(files.size(), 1);
        const QString raw = dir->filePath("colours.rgb");
        ASSERT_TRUE(tqtest::ffmpeg({"-i", dir->filePath(files.first()), "-fps_mode", "passthrough", "-vf",
                                    "scale=1:1:in_color_matrix=bt709:in_range=tv", "-f", "rawvideo", "-pix_fmt",
                                    "rgb24", raw}));
        QFile file(raw);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray rgb = file.readAll();
        ASSERT_GE(rgb.size(), 3 * kPlaces);
        // the numbers counted on from the frames drawn at the click (fewer than kNumbers are
        // recorded, so a colour names one frame)
        const int base = clicked - kNumbers / 2;
        std::vector<int> n;
        for (int i = 0; i < kPlaces; ++i) {
            const int c = numberOf(uchar(rgb[3 * i]), uchar(rgb[3 * i + 1]), uchar(rgb[3 * i + 2]));
            n.push_back(c < 0 ? -1 : base + ((c - base) % kNumbers + kNumbers) % kNumbers);
        }
        QString shown;
        for (int v : n)
            shown += QString(" %1").arg(v);
        const auto gapAfter = [&](int number) {
            return number >= 0 && size_t(number + 1) < ticks.size()
                       ? double(ticks[size_t(number + 1)] - ticks[size_t(number)]) / kPeriodMicros
                       : 0.0;
        };
        bool right = n[0] >= clicked;
        for (int i = 1; i < kPlaces; ++i) {
            const int step = n[size_t(i)] - n[size_t(i - 1)];
            // a lost read-back may take a number out; a picture comes twice only after a gap
            right = right && n[size_t(i)] >= 0 && (step >= 1 || (step == 0 && gapAfter(n[size_t(i)]) >= 2.5));
        }
        if (!right)
            wrong += QString("\n  moment %1: clicked at frame %2, first places%3 (gaps after them:%4 %5 %6 %7 periods)")
                         .arg(moment)
                         .arg(clicked)
                         .arg(shown)
                         .arg(gapAfter(n[0]), 0, 'f', 1)
                         .arg(gapAfter(n[1]), 0, 'f', 1)
                         .arg(gapAfter(n[2]), 0, 'f', 1)
                         .arg(gapAfter(n[3]), 0, 'f', 1);
    }
    EXPECT_TRUE(wrong.isEmpty()) << "recordings whose first pictures are not one a place:" << wrong.toStdString();
}

} // namespace
