// The first recording of an engine's run costs as little as a later one: on the engine's own
// pulse, with a source that shows its own number in every frame it draws on program and a
// monitor of program that draws on a display of its own, three recordings one after the other.
// Each file decoded opens with the pictures drawn from its first one on, once each, in order
// (where the engine drew every frame in time); and the engine's frames go on through the first
// start as through a later one (the longest pause between two frames in the second after the
// click).

#include "libcommon/timing/MonotonicClock.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetengine/gpu/ConversionPath.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/FrameTimes.h"
#include "libkinetengine/tests/NumberedSource.h"

#include "testsupport/MediaFixtures.h"

#include <QDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace enginetest;
// A first start may pause the engine this many periods longer than a later one: the costs of a
// first start are tenths of a second, a loaded machine's turns a period or two.
constexpr double kPauseSlack = 2.5;

struct Case {
    const char* name;
    const char* codec; // H264 (in the process) or X264 (the helper)
    bool sound;
};

class FirstRecording : public tqtest::GLTest, public ::testing::WithParamInterface<Case> {
protected:
    static constexpr int kKind = 131;
    static constexpr int kW = 320;
    static constexpr int kH = 180;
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
        engine->registry()->setCreator(kKind, [](MediaPreset& p) -> Media* { return new NumberedSource(p, kW, kH); });
        engine->setConversionPath(ConversionPath::Cpu); // the software renderer's
        engine->addVideoRender(&monitor);
        engine->startRender(); // on the engine's own pulse
        engine->startPulse();
        MediaPreset p(preset);
        p.mediaInfo()->kind = kKind;
        p.mediaInfo()->url = QStringLiteral("numbered");
        Media* media = engine->createMedia(&owner, p, false);
        ASSERT_NE(media, nullptr);
        sources.push_back(media);
        static_cast<NumberedSource*>(media)->setPlaying(true);
        engine->setProgram(0, media);
        engine->setInitialize(1);
        ASSERT_TRUE(waitFor([&] { return engine->framesRendered() >= 50 && !engine->isFading()
                                         && engine->programOpacity() >= 1.0; },
                            30000))
            << "the start's fade-in ends";
    }

    void TearDown() override
    {
        if (engine) {
            engine->setProgram(0, nullptr);
            engine->removeVideoRender(&monitor);
        }
        shutDownEngine(engine, view, owner, sources);
        tqtest::GLTest::TearDown();
    }

    CodecPreset* profile(const QString& folder, const QString& tag) const
    {
        const Case c = GetParam();
        // every frame a key frame at a high rate: each decoded colour is the one drawn
        CodecPreset* p = mp4Profile(folder, kW, kH, tag, 8000);
        p->videoCodec()->keyFrame = 1;
        p->videoCodec()->codec = c.codec;
        p->videoCodec()->preset = "ultrafast";
        if (c.sound) {
            p->audioCodec()->enabled = true;
            p->audioCodec()->codec = "AAC";
            p->audioCodec()->bitRate = 128;
            p->audioCodec()->sampleRate = 48000;
            *p->processing() = *engine->projectPreset()->processing();
            *p->audioOutput() = *engine->projectPreset()->audioOutput();
        }
        return p;
    }

    ProjectPreset preset;
    std::unique_ptr<KinetEngine> engine;
    // a monitor of program that draws on a display of its own: the engine's frame only tells it
    // when each frame was drawn
    FrameTimes monitor{IVideoRender::ProgramPicture};
    ReadBackView view; // for the shut-down only: never added
    NullOwner owner;
    std::vector<Media*> sources;
};

TEST_P(FirstRecording, HoldsEveryPictureOnceAndCostsTheProgramNoMoreThanALaterOne)
{
    constexpr int kStarts = 3;
    constexpr double kPeriodMicros = 1e6 / kRate;
    double pauses[kStarts] = {0, 0, 0};
    for (int s = 0; s < kStarts; ++s) {
        SCOPED_TRACE(s);
        auto files = tqtest::scratchDir();
        auto result = std::make_shared<std::atomic<int>>(-99); // told after the test too, at the engine's end
        QObject::connect(engine.get(), &KinetEngine::recordingResult, engine.get(),
                         [result](int code) { *result = code; }, Qt::DirectConnection);
        engine->addRecordingProfile(profile(files->path(), QString("start%1 %C").arg(s)));
        const qint64 clicked = MonotonicClock::system().nowMicros();
        ASSERT_TRUE(engine->startRecording());
        ASSERT_TRUE(waitFor([&] { return engine->isRecording() && result->load() == 0; }, 20000)) << result->load();
        ASSERT_TRUE(waitFor([&] { return engine->libEncoder()->syncInfo()->videoFramesIn >= 60; }, 30000));
        ASSERT_TRUE(engine->stopRecording());
        QObject::disconnect(engine.get(), &KinetEngine::recordingResult, engine.get(), nullptr);
        pauses[s] = monitor.longestPause(clicked, 1000000, kPeriodMicros);
        const QStringList names = QDir(files->path()).entryList({"*.mp4"}, QDir::Files);
        ASSERT_EQ(names.size(), 1);
        const std::vector<int> numbers = recordedNumbers(files->filePath(names.first()), *files, kNumbers / 2);
        ASSERT_GE(numbers.size(), 50u);
        // The places of the first second each hold the picture after the one before (the colours
        // count round kNumbers), where the engine drew every frame in time meanwhile (the clock
        // fills a pause with the picture before, which the pause judges).
        QString shown, wrong;
        for (size_t i = 0; i < 25; ++i) {
            shown += QString(" %1").arg(numbers[i] % kNumbers);
            if (i > 0 && (numbers[i] < 0 || numbers[i - 1] < 0
                          || (numbers[i] - numbers[i - 1] + kNumbers) % kNumbers != 1))
                wrong += QString(" %1:%2->%3").arg(i).arg(numbers[i - 1] % kNumbers).arg(numbers[i] % kNumbers);
        }
        std::printf("  start %d: first pictures%s, longest pause %.2f periods\n", s, qPrintable(shown), pauses[s]);
        if (pauses[s] < 1.5) {
            EXPECT_TRUE(wrong.isEmpty()) << "places not one picture on (place:before->shown):" << wrong.toStdString()
                                         << "; first pictures" << shown.toStdString();
        }
    }
    const double later = std::max(pauses[1], pauses[2]);
    EXPECT_LE(pauses[0], later + kPauseSlack)
        << "the first start holds the program " << pauses[0] << " periods, a later one " << later;
}

INSTANTIATE_TEST_SUITE_P(Programs, FirstRecording,
                         ::testing::Values(Case{"H264", "H264", false}, Case{"X264WithSound", "X264", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
