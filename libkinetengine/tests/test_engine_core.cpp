// The engine object on this machine's GL: start-up facts, shutdown order, and frames driven
// by hand through the processing and download threads, read back from the mix frame-buffers.

#include "libcommon/module/BuildVersion.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libcommon/timing/PulseTimer.h"
#include "libkinetengine/audio/AudioMixer.h"
#include "libkinetengine/engine/EngineRules.h"
#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/sources/OutputDelay.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/sources/SourceCallbacks.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/EngineTestSupport.h"
#include "testsupport/GLTestContext.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/LogCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>
#include <memory>

using enginetest::FakeTransition;
using enginetest::ReadBackView;
using enginetest::SolidSource;

namespace {

// Sources of exactly this size fill the canvas, so a test may probe a pixel anywhere in the
// picture and expect the source's colour there.
constexpr int kW = 320;
constexpr int kH = 180;
// The media kind that start() registers its factory under and addSource() writes into the preset;
// the two must agree, or createMedia would not reach the SolidSource factory.
constexpr int kTestKind = 128;

// The values are tied to expectations further down: the start-up test wants five buses with
// meCount 4, and a sample count of the smaller of multiSamples and what the GPU offers. Change
// them here and that test has to follow.
ProjectPreset smallProject(double rate = 25.0)
{
    ProjectPreset preset;
    preset.videoOutput()->width = kW;
    preset.videoOutput()->height = kH;
    preset.videoOutput()->frameRate = rate;
    preset.processing()->meCount = 4;
    preset.processing()->multiSamples = 4;
    return preset;
}

// Red, green and blue of one pixel of a read-back picture (top-down).
QColor pixel(const QImage& image, int x, int y)
{
    // A null image gives an invalid QColor, whose channels read as 0,0,0, so a check for black has
    // to make sure first that there is a picture. QColor(QRgb) also drops alpha; tests about
    // opacity read the QRgb itself.
    return image.isNull() ? QColor() : QColor(image.pixel(x, y));
}

// Compares channel by channel and leaves alpha out. The default tolerance of 3 allows for rounding
// in blending and read-back: red 252 passes for 255, 251 does not.
bool near(const QColor& c, int r, int g, int b, int tolerance = 3)
{
    return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance &&
           std::abs(c.blue() - b) <= tolerance;
}

std::string text(const QColor& c)
{
    return QString("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString();
}

// Gives each test a running engine whose pulse is not started, so a frame is rendered only when
// the test asks for one and frame counts are exact. A test may reset or rebuild the engine itself,
// as long as it keeps engine and sources in step for TearDown().
class EngineTest : public tqtest::GLTest {
protected:
    // A fatal failure or a skip in the base SetUp() only returns from that function, so it is
    // checked here before any GL object is touched. TearDown() still runs after the early return,
    // with engine null.
    void SetUp() override
    {
        tqtest::GLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        widget = tqtest::GLTestContext::shared()->widget();
        preset = smallProject();
        start();
    }

    // The engine for preset, its sources made by addSource.
    void start()
    {
        // The factory reads nextColour, nextW and nextH when it is called, not when it is
        // registered. That is how one registration serves sources of different colours and sizes.
        enginetest::startEngine(engine, preset, kTestKind, [this](MediaPreset& p) -> Media* {
            return new SolidSource(p, nextColour, nextW, nextH);
        }, view);
    }

    // The engine goes first, while the GL context of the base fixture still exists. It may already
    // be null here, since some tests destroy it themselves.
    void TearDown() override
    {
        enginetest::shutDownEngine(engine, view, owner, sources);
        tqtest::GLTest::TearDown();
    }

    // The engine's factory receives only a MediaPreset, so colour and size travel through the
    // next* members and must be set before createMedia(). The url takes the current number of
    // sources, giving solid-0, solid-1 and so on, so two sources of one test differ.
    SolidSource* addSource(const QColor& colour, int w, int h)
    {
        nextColour = colour;
        nextW = w;
        nextH = h;
        MediaPreset p(preset);
        p.mediaInfo()->kind = kTestKind;
        p.mediaInfo()->url = QString("solid-%1").arg(sources.size());
        Media* media = engine->createMedia(&owner, p, false);
        EXPECT_NE(media, nullptr);
        sources.push_back(media);
        // The cast relies on the factory in start() making nothing but SolidSource for kTestKind.
        return static_cast<SolidSource*>(media);
    }

    // One pulse by hand: the frame is rendered, read back by the view and its download pass done.
    bool tick() { return enginetest::tickEngine(*engine, view); }

    // Belongs to the shared GL test context, not to the fixture; the engine's contexts share with
    // this widget's.
    QGLWidget* widget = nullptr;
    // Start-up writes the GPU's facts into its deviceInfo(), which the start-up test compares with
    // the engine's own copy of the project.
    ProjectPreset preset;
    std::unique_ptr<KinetEngine> engine;
    // Read-back pictures by index: 0 is the program with its keyers, 1 the clean program without
    // keyers, 2 the preview.
    ReadBackView view;
    enginetest::NullOwner owner;
    // What addSource() made, in order of creation, for the shut-down to release. A test that
    // deletes media itself must clear this list as well, or they would be released twice.
    std::vector<Media*> sources;
    QColor nextColour = Qt::red;
    int nextW = kW;
    int nextH = kH;
};

} // namespace

// The vendor match is case-sensitive and AMD is tried ahead of Intel: "AMD ... Intel" gives 1,
// while "amd" matches nothing and keeps the previous class 5. With a first argument of 0 the
// effect level depends on the class (10 for class 1, otherwise 0 here); with 1 it is 100 for every
// vendor in the table.
TEST(EngineRulesTest, VendorClassesAndEffectLevels)
{
    struct Case {
        const char* vendor;
        int previous, expected, level;
    } cases[] = {
        {"ATI Technologies Inc.", 0, 1, 10}, {"NVIDIA Corporation", 2, 0, 0}, {"Intel", 0, 2, 0},
        {"AMD ... Intel", 0, 1, 10},         {"amd", 5, 5, 0},               {"Mesa/X.org", 7, 7, 0},
    };
    for (const Case& c : cases) {
        const int vendor = EngineRules::vendorClass(QString::fromLatin1(c.vendor), c.previous);
        EXPECT_EQ(vendor, c.expected) << c.vendor;
        EXPECT_EQ(EngineRules::effectLevel(0, vendor), c.level) << c.vendor;
        EXPECT_EQ(EngineRules::effectLevel(1, vendor), 100) << "studio engine, " << c.vendor;
    }
}

// The period is 10,000,000 / fps with the fraction cut off: 59.94 gives 166833.5 and so 166833, 60
// gives 166666.67 and so 166666. A rate of 0 gives 0 instead of a division.
TEST(EngineRulesTest, PulsePeriodsSamplesAndQueueSizes)
{
    struct Rate {
        double fps;
        unsigned int period;
        bool high;
    } rates[] = {{25, 400000, false}, {29.97, 333667, false}, {50, 200000, true},
                 {59.94, 166833, true}, {60, 166666, true},   {0, 0, false}};
    for (const Rate& r : rates) {
        EXPECT_EQ(EngineRules::pulsePeriod(r.fps), r.period) << r.fps;
        EXPECT_EQ(EngineRules::isHighFrameRate(r.fps), r.high) << r.fps;
    }
    // The smaller of the two numbers wins whichever side it is on, and 0 on one side gives 0.
    EXPECT_EQ(EngineRules::sampleCount(8, 4), 4);
    EXPECT_EQ(EngineRules::sampleCount(4, 8), 4);
    EXPECT_EQ(EngineRules::sampleCount(8, 0), 0);
    // Sizes are held within 3 to 30, so a negative request ends at 3 like any other that is too
    // small.
    const int queues[][2] = {{1, 3}, {3, 3}, {10, 10}, {30, 30}, {100, 30}, {-5, 3}};
    for (const auto& q : queues)
        EXPECT_EQ(EngineRules::clampOutputQueueSize(q[0]), q[1]) << q[0];
}

TEST(EngineRulesTest, FadeCountsDownAndTurnsRoundSmoothly)
{
    EngineRules::Fade fade;
    fade.seconds = 1.0;
    fade.toBlack = true;
    fade.frames = 25;
    // fadeStep() returns the opacity for the current counter and then moves it: the first call
    // gives 25/25, the 25th gives 1/25 and the 26th gives 0. The extra calls up to 30 show that
    // the counter stops at 0 and does not go negative.
    for (int i = 0; i < 30; ++i) {
        const double opacity = EngineRules::fadeStep(fade, 25.0);
        EXPECT_NEAR(opacity, i < 25 ? (25 - i) / 25.0 : 0.0, 1e-12) << i;
    }
    EXPECT_FALSE(fade.fading);

    EngineRules::Fade turn;
    EngineRules::fadeToBlack(turn, true, 2.0, 25.0);
    EXPECT_EQ(turn.frames, 50);
    // Takes the counter from 50 down to 25, half way. Turning round there must go on from 25/50;
    // starting again from 0 or 50 would make the picture jump.
    for (int i = 0; i < 25; ++i)
        EngineRules::fadeStep(turn, 25.0);
    EngineRules::fadeToBlack(turn, false, 2.0, 25.0);
    EXPECT_EQ(turn.frames, 25) << "a moving fade keeps its counter";
    EngineRules::fadeStep(turn, 25.0);
    EXPECT_EQ(turn.frames, 26) << "and counts back up";

    // Fade-in after a reset: 0/50, 1/50, ... 50/50.
    EngineRules::Fade in;
    // Runs two steps past the end, so i = 51 and 52 must still give 50/50 and not an opacity above
    // 1. The 50 frames are the default 2 seconds at 25 fps.
    for (int i = 0; i <= 52; ++i)
        EXPECT_NEAR(EngineRules::fadeStep(in, 25.0), std::min(i, 50) / 50.0, 1e-12) << i;
}

TEST_F(EngineTest, InitializesContextsBusesAndClockOnThisGpu)
{
    EXPECT_EQ(KinetEngine::instance(), engine.get());
    QOpenGLContext* contexts[] = {engine->sharedContext(), engine->offscreenContext(), engine->downloadContext()};
    // Sharing with the widget's context lets textures made in one context be used in the others.
    for (QOpenGLContext* c : contexts) {
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(QOpenGLContext::areSharing(c, widget->context()->contextHandle()));
    }
    // A GL context can be current in only one thread at a time, so the processing and download
    // threads each need one of their own.
    EXPECT_NE(contexts[0], contexts[1]);
    EXPECT_NE(contexts[1], contexts[2]);
    EXPECT_NE(engine->offscreenContext()->thread(), QThread::currentThread()) << "moved to the processing thread";
    EXPECT_NE(engine->downloadContext()->thread(), QThread::currentThread()) << "moved to the download thread";

    const ProjectModel::DeviceInfo* device = preset.deviceInfo();
    EXPECT_FALSE(device->vendor.isEmpty());
    EXPECT_FALSE(device->renderer.isEmpty());
    EXPECT_GT(device->maxTextureSize, 0);
    // Class 0 is the previous value here, so on a GPU whose vendor matches none of the names both
    // sides come out as 0.
    EXPECT_EQ(device->gpuVendor, EngineRules::vendorClass(device->vendor, 0));
    EXPECT_EQ(engine->projectPreset()->deviceInfo()->vendor, device->vendor);
    EXPECT_GT(engine->projectPreset()->deviceInfo()->maxSamples, 0);
    EXPECT_EQ(engine->samples(), std::min(engine->projectPreset()->deviceInfo()->maxSamples, 4));
    EXPECT_EQ(engine->pulsePeriod(), 400000u);
    EXPECT_FALSE(engine->frameStamp().highRate);
    EXPECT_DOUBLE_EQ(engine->frameStamp().frameRate, 25.0);

    const QList<GfxTransition*> buses = engine->transitions();
    ASSERT_EQ(buses.size(), 5);
    // The position in the list is the bus number used by setPreview(), setProgram() and
    // startProgram(); bus 0 is the background and the higher ones are keyers.
    for (int i = 0; i < buses.size(); ++i)
        EXPECT_EQ(buses.at(i)->busIndex(), i);
    // An index outside the list gives null at either end, so callers can test the result instead
    // of the range.
    EXPECT_EQ(engine->transition(5), nullptr);
    EXPECT_EQ(engine->transition(-1), nullptr);
    engine->startProgram(9, true); // outside the list: nothing happens

    EXPECT_EQ(EngineServices::textureManager(), engine->textureManager());
    EXPECT_EQ(EngineServices::libEffect(), engine->libEffect());
    ASSERT_NE(engine->textureManager()->tempFbos(0), nullptr);
    EXPECT_GE(engine->textureManager()->tempFbos(0)->width(), kW) << "the clear source covers the canvas";
    EXPECT_TRUE(engine->hasProcessingThread());
    engine->startRender(); // a second start makes nothing new
    // A running timer would add frames between the ticks of a test and upset its decode, fade and
    // state counts.
    EXPECT_FALSE(engine->pulseTimer()->isRunning()) << "the pulse is driven by hand here";
    EXPECT_EQ(KinetEngine::moduleVersion(), QString("libkinetengine " TQ_VERSION " " TQ_BUILD_ID));
    // The clamped size is what gets stored in the engine's project: 1 is kept as 3 and 100 as 30.
    engine->outputVideoQueueSizeChange(1);
    EXPECT_EQ(engine->projectPreset()->processing()->outputVideoQueueSize, 3);
    engine->outputVideoQueueSizeChange(100);
    EXPECT_EQ(engine->projectPreset()->processing()->outputVideoQueueSize, 30);
}

TEST_F(EngineTest, HighFrameRateProjectsPulseFaster)
{
    // The fixture's engine has to be gone before a second one is made, because
    // KinetEngine::instance() and EngineServices refer to a single engine. The test context is
    // then made current again, as initialize() works with GL on this thread.
    engine->setInitialize(0);
    engine.reset();
    tqtest::GLTestContext::shared()->makeCurrent();
    ProjectPreset fast = smallProject(59.94);
    // A local, so it is destroyed at the end of the test, before TearDown() finds the fixture's
    // own engine already null.
    KinetEngine other;
    ASSERT_TRUE(other.initialize(fast, widget->format(), *widget));
    EXPECT_EQ(other.pulsePeriod(), 166833u);
    EXPECT_TRUE(other.frameStamp().highRate);
}

TEST_F(EngineTest, ShutsDownInOrderWithDestroyPairs)
{
    // The capture has to exist before the engine is destroyed, since the lines to check are logged
    // during destruction.
    tqtest::LogCapture log;
    engine.reset();
    EXPECT_EQ(KinetEngine::instance(), nullptr);
    EXPECT_EQ(EngineServices::textureManager(), nullptr);
    const QString all = tqtest::LogCapture::all();
    const char* order[] = {"destroy Start KinetEngine", "destroy Start Thread",      "destroy pulseTimer",
                           "destroy processingThread",  "destroy downloadThread",    "destroy End Thread",
                           "destroy End KinetEngine"};
    // A line that is missing gives indexOf() of -1, which fails against the current position.
    // Keeping the maximum means such a miss does not lower the mark: after 120 and then -1, the
    // next line must still lie beyond 120.
    int at = -1;
    for (const char* line : order) {
        const int found = all.indexOf(QLatin1String(line));
        EXPECT_GT(found, at) << line << " in order";
        at = std::max(at, found);
    }
}

// Uses TEST rather than the fixture, so no initialised engine exists beside this one. The inner
// block ends the engine's life before the log is read.
TEST(EngineStartup, EngineWithoutInitializeShutsDownCleanly)
{
    tqtest::LogCapture log;
    {
        KinetEngine engine;
        engine.startRender(); // not initialised: nothing starts
        EXPECT_FALSE(engine.hasProcessingThread());
        engine.setInitialize(0);
    }
    const QString all = tqtest::LogCapture::all();
    EXPECT_TRUE(all.contains("destroy Start KinetEngine"));
    EXPECT_TRUE(all.contains("destroy End Thread"));
    EXPECT_TRUE(all.contains("destroy End KinetEngine"));
}

TEST_F(EngineTest, CutPutsTheSourceOnProgramAndPreviewShowsTheOther)
{
    SolidSource* red = addSource(QColor(255, 0, 0), kW, kH);
    SolidSource* blue = addSource(QColor(0, 0, 255), kW, kH);
    engine->setPreview(0, red, true);
    engine->setProgram(0, blue);
    // At 25 fps 0.04 s is one frame, so the opacity is 0/1 on the first tick and 1/1 on the
    // second. Tests that use this call need the second tick before they can expect full colour.
    engine->fadeToBlack(false, 0.04); // one frame of fade-in
    ASSERT_TRUE(tick());
    ASSERT_TRUE(tick());
    EXPECT_TRUE(near(pixel(view.image(0), kW / 2, kH / 2), 0, 0, 255)) << text(pixel(view.image(0), kW / 2, kH / 2));
    EXPECT_TRUE(near(pixel(view.image(2), kW / 2, kH / 2), 255, 0, 0));

    // A cut swaps the two sides of the bus: red goes to program and blue back to preview. With the
    // fade already finished one tick shows it.
    engine->startProgram(0, true);
    EXPECT_TRUE(engine->containsProgram(0, red));
    EXPECT_TRUE(engine->containsPreview(blue));
    ASSERT_TRUE(tick());
    const QImage program = view.image(0);
    ASSERT_EQ(program.size(), QSize(kW, kH));
    EXPECT_TRUE(tqtest::imagesClose(program, tqtest::solidImage(kW, kH, 255, 0, 0, 255), 3));
    EXPECT_TRUE(tqtest::imagesClose(view.image(1), tqtest::solidImage(kW, kH, 255, 0, 0, 255), 3));
    EXPECT_TRUE(tqtest::imagesClose(view.image(2), tqtest::solidImage(kW, kH, 0, 0, 255, 255), 3));
    // Red was decoded in each of the three ticks, on preview as well as on program, so its picture
    // is current at the moment of the cut.
    EXPECT_GE(red->decodes(), 3);
    EXPECT_TRUE(engine->isFrameMixed());
}

TEST_F(EngineTest, ProgramFadesInFromBlackAfterStart)
{
    SolidSource* white = addSource(QColor(255, 255, 255), kW, kH);
    engine->setProgram(0, white);
    engine->setInitialize(1); // counter 0, 2.0 s: 50 frames at 25 fps
    for (int frame = 0; frame < 4; ++frame) {
        ASSERT_TRUE(tick());
        // Frame 0 is black, frame 1 is 255 / 50 = 5.1, rounded to 5, and frame 3 is 15.3, rounded
        // to 15. Only 4 of 50 frames are run, so the fade must still be moving at the end.
        const int expected = int(std::lround(255.0 * frame / 50.0));
        const QColor c = pixel(view.image(1), 10, 10);
        EXPECT_NEAR(c.red(), expected, 3) << "frame " << frame;
        EXPECT_NEAR(engine->programOpacity(), frame / 50.0, 1e-9);
    }
    EXPECT_TRUE(engine->isFading());
}

TEST_F(EngineTest, FadeToBlackFadesProgramsButNotThePreview)
{
    SolidSource* white = addSource(QColor(255, 255, 255), kW, kH);
    SolidSource* green = addSource(QColor(0, 255, 0), kW, kH);
    engine->setProgram(0, white);
    engine->setPreview(0, green, true);
    engine->fadeToBlack(false, 0.04);
    ASSERT_TRUE(tick());
    ASSERT_TRUE(tick());
    engine->fadeToBlack(true, 0.2); // 5 frames
    EXPECT_EQ(engine->fadeFrames(), 5);
    for (int frame = 0; frame < 7; ++frame) {
        ASSERT_TRUE(tick());
        // Red falls in steps of a fifth: 255, 204, 153, 102, 51, then 0. The seventh frame shows
        // that black holds, and that the fade has ended by then.
        const int expected = frame < 5 ? int(std::lround(255.0 * (5 - frame) / 5.0)) : 0;
        EXPECT_NEAR(pixel(view.image(0), 20, 20).red(), expected, 3) << "program, frame " << frame;
        EXPECT_NEAR(pixel(view.image(1), 20, 20).red(), expected, 3) << "clean program, frame " << frame;
        EXPECT_TRUE(near(pixel(view.image(2), 20, 20), 0, 255, 0)) << "preview, frame " << frame;
    }
    EXPECT_FALSE(engine->isFading());
}

TEST_F(EngineTest, FadeToBlackEndsOnOpaqueBlackOnProgramWhateverIsOnAir)
{
    // What is on air: a white background; the background with a narrow green keyer; nothing.
    const struct {
        const char* name;
        bool background;
        bool keyer;
    } cases[] = {{"background", true, false}, {"background and keyer", true, true}, {"nothing on air", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One engine serves all three cases, so both sides of every bus are emptied first;
        // otherwise the keyer of the second case would still be on air in the third.
        for (int bus = 0; bus < engine->transitions().size(); ++bus) {
            engine->setPreview(bus, nullptr, false);
            engine->setProgram(bus, nullptr);
        }
        if (c.background)
            engine->setProgram(0, addSource(QColor(255, 255, 255), kW, kH));
        if (c.keyer) {
            // The 60 pixel keyer is centred, covering x 130 to 190. Of the points probed below,
            // the canvas centre lies inside it and the other two outside.
            engine->setPreview(1, addSource(QColor(0, 255, 0), 60, 180), true);
            engine->startProgram(1, true);
        }
        engine->fadeToBlack(false, 0.04);
        ASSERT_TRUE(tick());
        ASSERT_TRUE(tick());
        engine->fadeToBlack(true, 0.2); // 5 frames
        for (int frame = 0; frame < 7; ++frame) {
            ASSERT_TRUE(tick());
            // On frame 2 the counter stands at 3 of 5, which gives 255 * 3 / 5 = 153.
            if (frame == 2 && c.background) {
                // Half way the picture is darker, and still opaque.
                const QRgb px = view.image(1).pixel(20, 20);
                EXPECT_NEAR(qRed(px), 255 * 3 / 5, 3);
                EXPECT_EQ(qAlpha(px), 255) << "half way to black, not half transparent";
            }
        }
        for (int image : {0, 1}) {
            const QImage program = view.image(image);
            ASSERT_FALSE(program.isNull());
            for (const QPoint& at : {QPoint(20, 20), QPoint(kW / 2, kH / 2), QPoint(kW - 3, kH - 3)}) {
                const QRgb px = program.pixel(at);
                // Compared exactly, alpha included: at the end of the fade even a remainder of 1,
                // or a pixel left transparent, is a failure.
                EXPECT_EQ(px, qRgba(0, 0, 0, 255)) << "image " << image << " at " << at.x() << "," << at.y() << ": "
                                                   << qRed(px) << "," << qGreen(px) << "," << qBlue(px) << " alpha "
                                                   << qAlpha(px);
            }
        }
        // Coming back gives the picture as it was.
        engine->fadeToBlack(false, 0.2);
        // Six steps lead from 0/5 to 5/5 and the seventh shows the restored picture holding.
        for (int frame = 0; frame < 7; ++frame)
            ASSERT_TRUE(tick());
        const QRgb back = view.image(1).pixel(20, 20);
        if (c.background)
            EXPECT_EQ(back, qRgba(255, 255, 255, 255));
        else
            EXPECT_EQ(qAlpha(back), 0) << "an empty program is transparent again";
        if (c.keyer) {
            EXPECT_TRUE(near(pixel(view.image(0), kW / 2, kH / 2), 0, 255, 0));
        }
    }
}

TEST_F(EngineTest, KeyersCompositeOverTheBackgroundInOrder)
{
    // Background red over the whole canvas; keyer 2 blue, square; keyer 1 green, narrow: both
    // are fitted to the canvas height and centred, keyer 1 on top.
    SolidSource* red = addSource(QColor(255, 0, 0), kW, kH);
    SolidSource* blue = addSource(QColor(0, 0, 255), 180, 180);
    SolidSource* green = addSource(QColor(0, 255, 0), 60, 180);
    engine->setProgram(0, red);
    // Keyer 2 is started before keyer 1 on purpose: the stacking follows the bus number, not the
    // order in which the keyers went on air.
    engine->setPreview(2, blue, true);
    engine->startProgram(2, true);
    engine->setPreview(1, green, true);
    engine->startProgram(1, true);
    ASSERT_EQ(engine->transition(1)->programMedia(), green);
    engine->fadeToBlack(false, 0.04);
    ASSERT_TRUE(tick());
    ASSERT_TRUE(tick());
    const QImage program = view.image(0);
    struct Probe {
        int x;
        int r, g, b;
    } probes[] = {{10, 255, 0, 0}, {100, 0, 0, 255}, {kW / 2, 0, 255, 0}, {220, 0, 0, 255}, {310, 255, 0, 0}};
    for (const Probe& p : probes) {
        const QColor c = pixel(program, p.x, kH / 2);
        EXPECT_TRUE(near(c, p.r, p.g, p.b)) << "x " << p.x << " " << text(c);
    }
    EXPECT_TRUE(tqtest::imagesClose(view.image(1), tqtest::solidImage(kW, kH, 255, 0, 0, 255), 3))
        << "the clean program has no keyers";

    // Arming keyer 3 with a visible preview puts it on the preview only.
    SolidSource* armed = addSource(QColor(255, 255, 0), 60, 180);
    engine->setPreview(3, armed, true);
    ASSERT_TRUE(tick());
    EXPECT_TRUE(near(pixel(view.image(2), kW / 2, kH / 2), 255, 255, 0));
    EXPECT_TRUE(near(pixel(view.image(0), kW / 2, kH / 2), 0, 255, 0));
}

TEST_F(EngineTest, AutoTransitionReportsItsStatesThroughTheEngine)
{
    SolidSource* a = addSource(QColor(255, 0, 0), kW, kH);
    SolidSource* b = addSource(QColor(0, 0, 255), kW, kH);
    // Lives on the stack of this test while the bus holds a pointer to it, so clearTransition()
    // has to run before the test ends; the engine outlives this scope and is shut down in
    // TearDown().
    FakeTransition effect(3);
    effect.setMedia(a); // the effect's picture: the incoming source
    ASSERT_TRUE(engine->transition(0)->setTransition(&effect));
    engine->setPreview(0, a, true);
    engine->setProgram(0, b);
    engine->fadeToBlack(false, 0.04);
    auto spy = enginetest::recordStates(engine.get(), Qt::AutoConnection);
    engine->startProgram(0, false);
    std::vector<std::pair<int, int>> volumes;
    // Five ticks for an effect of three frames: three progress reports, then the report of the
    // end, with one tick to spare to show that nothing more follows.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(tick());
        volumes.push_back({b->volume(), a->volume()});
    }
    QCoreApplication::processEvents(); // the relay is queued from the processing thread
    ASSERT_EQ(spy->size(), 4u);
    // Elapsed time of each progress report: one, two and three frames at 25 fps, starting from one
    // frame and not from 0.
    const double seconds[] = {1 / 25.0, 2 / 25.0, 3 / 25.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ((*spy)[i].state, 0) << i;
        EXPECT_NEAR((*spy)[i].seconds, seconds[i], 1e-9) << i;
    }
    EXPECT_EQ((*spy)[3].state, 2);
    EXPECT_EQ(engine->transition(0)->programMedia(), a);
    EXPECT_EQ(volumes[0], std::make_pair(128, 0));
    // One third through the effect: 128 * 2 / 3 = 85.3 gives 85 going out and 128 / 3 = 42.7 gives
    // 42 coming in. The fractions are cut, so the sum is 127.
    EXPECT_EQ(volumes[1], std::make_pair(85, 42));
    EXPECT_TRUE(near(pixel(view.image(0), 5, 5), 255, 0, 0));
    engine->clearTransition();
    EXPECT_EQ(engine->transition(0)->transition(), nullptr);
}

TEST_F(EngineTest, GrabRequestsAreServedOnceAtTheirSize)
{
    SolidSource* red = addSource(QColor(255, 0, 0), kW, kH);
    // A plain colour looks the same when flipped or mirrored; the quadrants make orientation
    // visible.
    red->setQuadrants(true);
    engine->setProgram(0, red);
    engine->fadeToBlack(false, 0.04);
    ASSERT_TRUE(tick());
    // The slot is connected directly and runs in the thread that emits the signal, so the list is
    // shared between threads and is touched only under this mutex.
    QMutex mutex;
    QList<QPair<Snapshot, QImage>> grabs;
    QObject::connect(
        engine.get(), &KinetEngine::grabChanged, engine.get(),
        [&](Snapshot s, QImage image) {
            QMutexLocker lock(&mutex);
            grabs.append({s, image});
        },
        Qt::DirectConnection);
    // Without a size the clean program is grabbed at canvas size, 320x180.
    Snapshot clean;
    clean.type = Snapshot::CleanProgram;
    Snapshot scaled = clean;
    scaled.size = QSize(64, 36);
    scaled.fileTag = "tag";
    Snapshot none;
    none.type = Snapshot::CleanPreview;
    engine->snapshots({clean, scaled, none});
    ASSERT_TRUE(tick());
    // The second frame would deliver a request again if it had not been removed when first served.
    ASSERT_TRUE(tick());
    QMutexLocker lock(&mutex);
    ASSERT_EQ(grabs.size(), 2) << "each request once; clean preview without a size gives nothing";
    EXPECT_EQ(grabs[0].second.size(), QSize(kW, kH));
    EXPECT_EQ(grabs[1].second.size(), QSize(64, 36));
    EXPECT_EQ(grabs[1].first.fileTag, QString("tag"));
    // Both pictures are upright and unmirrored, at either size.
    for (const auto& grab : grabs) {
        QString why;
        EXPECT_TRUE(enginetest::quadrantsUpright(grab.second, &why)) << grab.second.width() << " " << why.toStdString();
    }
}

TEST_F(EngineTest, SourcesOfEverySizeReachTheProgramUpright)
{
    // Smaller than the canvas (its picture sits in part of the temporary frame-buffer), the
    // canvas's size, and larger (the temporary frame-buffer grows).
    const QSize sizes[] = {{160, 90}, {kW, kH}, {480, 270}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        SolidSource* source = addSource(Qt::red, size.width(), size.height());
        source->setQuadrants(true);
        engine->setProgram(0, source);
        engine->fadeToBlack(false, 0.04);
        ASSERT_TRUE(tick());
        ASSERT_TRUE(tick());
        QString why;
        EXPECT_TRUE(enginetest::quadrantsUpright(view.image(0), &why)) << why.toStdString();
    }
}

TEST_F(EngineTest, StoppedEngineRendersNothingAndPausedSourcesKeepTheirTexture)
{
    SolidSource* paused = addSource(QColor(255, 0, 0), kW, kH);
    paused->setPlaying(false);
    engine->setProgram(0, paused);
    ASSERT_TRUE(tick());
    EXPECT_EQ(paused->decodes(), 0) << "paused without an update request";
    // The request makes a paused source decode one picture, so its texture has something to show
    // without playing.
    paused->mediaPreset()->updateRequest()[0] = 1;
    ASSERT_TRUE(tick());
    EXPECT_EQ(paused->decodes(), 1);

    engine->setInitialize(0);
    // The counts are taken after the engine is stopped, so frames rendered before that do not
    // disturb the comparison.
    const int mixings = view.mixings();
    const int decodes = paused->decodes();
    // The pulse is sent directly, because tick() succeeds only when a frame has been rendered and
    // read back. As there is no event to wait for, the pause gives the threads time to show a
    // frame that should not come.
    for (int i = 0; i < 3; ++i)
        engine->timerCallback();
    QThread::msleep(100);
    EXPECT_EQ(view.mixings(), mixings);
    EXPECT_EQ(paused->decodes(), decodes);
}

TEST_F(EngineTest, ProgramAudioFollowsTheCutAndTheFade)
{
    SolidSource* a = addSource(QColor(255, 0, 0), kW, kH);
    SolidSource* b = addSource(QColor(0, 0, 255), kW, kH);
    engine->setPreview(0, a, true);
    engine->setProgram(0, b);
    b->setVolume(64);
    engine->fadeToBlack(false, 0.04);
    ASSERT_TRUE(tick());
    ASSERT_TRUE(tick());
    ASSERT_NE(engine->audioMixer(), nullptr);
    // In bytes: 2048 samples of 16 bits, or 1024 stereo pairs.
    const int size = 4096;
    std::vector<unsigned char> block(size);

    struct Step {
        const char* name;
        // An expectedVolume of -1 selects the branch below that expects b's tone instead, at 64 of
        // 128.
        bool cut;
        int expectedVolume; // level of a's tone in the program mix
    } steps[] = {{"before the cut: only b, at half level", false, -1}, {"after the cut: a at full level", true, 128}};
    for (const Step& step : steps) {
        if (step.cut) {
            engine->startProgram(0, true);
            ASSERT_TRUE(tick());
        }
        // Read before the callback, which makes both sources produce more samples; pair n of the
        // block is then tone sample aBefore + n or bBefore + n.
        const long long aBefore = a->samplesMade();
        const long long bBefore = b->samplesMade();
        KinetEngine::audioMixerCallback(engine.get(), block.data(), size);
        auto lock = engine->audioMixer()->lock();
        // The clean program: bus 0's program sound before the program monitor's gain.
        const auto* program = reinterpret_cast<const short*>(engine->audioMixer()->cleanBuffer());
        for (int n = 1; n < 8; ++n) {
            int expected = 0;
            if (step.expectedVolume > 0)
                expected = tqtest::GeneratedSource::toneSample(aBefore + n) * step.expectedVolume / 128;
            else
                expected = tqtest::GeneratedSource::toneSample(bBefore + n) * 64 / 128;
            // Index 2 * n is the first channel of pair n. The tolerance of 1 covers the rounding
            // of the volume scaling.
            EXPECT_NEAR(program[2 * n], expected, 1) << step.name << ", sample " << n;
        }
    }

    engine->fadeToBlack(true, 0.04); // one frame to black
    ASSERT_TRUE(tick());
    ASSERT_TRUE(tick());
    EXPECT_DOUBLE_EQ(engine->programOpacity(), 0.0);
    KinetEngine::audioMixerCallback(engine.get(), block.data(), size);
    auto lock = engine->audioMixer()->lock();
    const auto* program = reinterpret_cast<const short*>(engine->audioMixer()->programBuffer());
    int loudest = 0;
    // Both channels are scanned over the whole block. Widening to int first gives -32768 a
    // positive counterpart.
    for (int i = 0; i < size / 2; ++i)
        loudest = std::max(loudest, std::abs(int(program[i])));
    EXPECT_EQ(loudest, 0) << "the faded program is silent";
}

TEST_F(EngineTest, MixBuffersAreBlackBeforeTheFirstFrame)
{
    // toImage() reads back through GL on this thread, so a context must be current here.
    tqtest::GLTestContext::shared()->makeCurrent();
    for (int i = 0; i < TextureManager::MixCount; ++i) {
        GLFramebufferObject* fbo = engine->textureManager()->fbos(i);
        ASSERT_NE(fbo, nullptr) << i;
        const QImage image = fbo->toImage();
        ASSERT_EQ(image.size(), QSize(kW, kH)) << i;
        // Tolerance 0 and alpha 0: newly allocated texture memory has undefined contents, so this
        // passes only if the buffers were cleared.
        EXPECT_TRUE(tqtest::imagesClose(image, tqtest::solidImage(kW, kH, 0, 0, 0, 0), 0)) << "mix buffer " << i;
    }
}

TEST_F(EngineTest, EffectChainsOfEveryLengthKeepThePicture)
{
    // The default colour effects at their neutral settings leave the picture as it is, whether
    // the chain ends in the first or the second temporary buffer.
    SolidSource* source = addSource(QColor(200, 100, 50), kW, kH);
    ASSERT_GE(source->effectModels().size(), 3);
    engine->setProgram(0, source);
    engine->fadeToBlack(false, 0.04);
    // The chain passes its picture back and forth between the two buffers, so odd and even lengths
    // end in different ones; 0 to 3 effects cover both, and the case without a chain.
    for (int enabled = 0; enabled <= 3; ++enabled) {
        {
            // The processing thread reads the effect models while it renders, so they are changed
            // under the engine's lock. The inner block releases it before tick() waits for a
            // frame.
            QMutexLocker lock(engine->canvasChangeMutex());
            for (int i = 0; i < source->effectModels().size(); ++i)
                source->effectModels()[i].setEnabled(i < enabled);
        }
        ASSERT_TRUE(tick());
        ASSERT_TRUE(tick());
        const QColor c = pixel(view.image(1), kW / 2, kH / 2);
        EXPECT_TRUE(near(c, 200, 100, 50, 4)) << enabled << " effects: " << text(c);
    }
}

TEST_F(EngineTest, UserInterfaceChangesWhileFramesRender)
{
    SolidSource* a = addSource(QColor(255, 0, 0), kW, kH);
    SolidSource* b = addSource(QColor(0, 0, 255), kW, kH);
    engine->setPreview(0, a, true);
    engine->setProgram(0, b);
    std::atomic<bool> stop{false};
    // Pulses come about every 2 ms, far more often than the project's 40 ms period, so that
    // changes from this thread meet frames being rendered. No ASSERT may stand before the join:
    // returning with the thread still joinable would terminate the process.
    std::thread pulse([&] {
        while (!stop.load()) {
            engine->timerCallback();
            QThread::msleep(2);
        }
    });
    for (int i = 0; i < 40; ++i) {
        engine->startProgram(0, true);
        engine->fadeToBlack(i % 2 == 0, 0.1);
        // When i is a multiple of 3 the preview is emptied, so keyer 1 keeps changing between a
        // source and nothing during the frames.
        engine->setPreview(1, i % 3 ? a : nullptr, true);
        QThread::msleep(3);
    }
    stop = true;
    pulse.join();
    engine->setInitialize(1);
    const qint64 rendered = engine->framesRendered();
    EXPECT_GT(rendered, 0);
    Media* program = engine->transition(0)->programMedia();
    // Either source is accepted, but not null or anything else: cuts racing with frames may not
    // lose a source.
    EXPECT_TRUE(program == a || program == b);
    EXPECT_EQ(engine->transition(0)->state(), GfxTransition::Idle);
}

TEST_F(EngineTest, OutputDelayWithoutDelayFollowsTheProgram)
{
    OutputDelay* delay = engine->outputDelay();
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->mediaInfo()->kind, 262144);
    EXPECT_TRUE(delay->mediaInfo()->live);
    EXPECT_FALSE(delay->isEnabled());
    EXPECT_EQ(delay->refCount(), 1);
    EXPECT_EQ(engine->registry()->outputDelay(), delay);
    EXPECT_FALSE(engine->mediaList().contains(delay)) << "it is advanced by the frame loop, not decoded";

    SolidSource* red = addSource(QColor(255, 0, 0), kW, kH);
    engine->setProgram(0, red);
    engine->fadeToBlack(false, 0.04);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(tick());
    ASSERT_NE(delay->texture(), nullptr);
    // Reading the delay's texture happens on this thread and needs a current context.
    tqtest::GLTestContext::shared()->makeCurrent();
    const QImage picture = delay->texture()->textureFbo()->toImage();
    EXPECT_TRUE(near(pixel(picture, kW / 2, kH / 2), 255, 0, 0)) << text(pixel(picture, kW / 2, kH / 2));
}

TEST_F(EngineTest, InputsPassKeepsTexturesOfSourcesWithoutANewPicture)
{
    struct Case {
        const char* name;
        int kind;
        bool always;
        bool produce; // what decodeVideo reports after the first picture
        bool blitted; // the second colour reaches the texture
    } cases[] = {
        {"playing source with a new picture", kTestKind, false, true, true},
        {"always-update source without a new picture keeps its texture", kTestKind, true, false, false},
        {"scrolling text draws its texture itself", 32768, false, true, false},
    };
    for (const Case& c : cases) {
        SolidSource* source = addSource(QColor(255, 0, 0), kW, kH);
        source->setAlways(c.always);
        engine->setProgram(0, source);
        engine->fadeToBlack(false, 0.04);
        // Puts red into the texture under the ordinary kind first. A later green then proves a new
        // copy, and red proves that the old texture was kept.
        ASSERT_TRUE(tick());
        ASSERT_TRUE(tick());
        {
            // Kind, colour and decode result change together under the lock, so no frame sees a
            // mixture of old and new values.
            QMutexLocker lock(engine->canvasChangeMutex());
            source->mediaPreset()->mediaInfo()->kind = c.kind;
            source->setColour(QColor(0, 255, 0));
            source->setDecodeResult(c.produce);
        }
        const int before = source->decodes();
        ASSERT_TRUE(tick());
        // The source is decoded once in all three cases; what differs is only whether the result
        // is copied into its texture.
        EXPECT_EQ(source->decodes(), before + 1) << c.name;
        const QColor shown = pixel(view.image(1), kW / 2, kH / 2);
        if (c.blitted)
            EXPECT_TRUE(near(shown, 0, 255, 0)) << c.name << " " << text(shown);
        else
            EXPECT_TRUE(near(shown, 255, 0, 0)) << c.name << " " << text(shown);
        QMutexLocker lock(engine->canvasChangeMutex());
        // The source was created as kTestKind and gets that kind back before the next case and the
        // shut-down.
        source->mediaPreset()->mediaInfo()->kind = kTestKind;
        source->setDecodeResult(true);
    }
}

TEST_F(EngineTest, StudioModeRendersTheBackgroundProgramOnly)
{
    SolidSource* red = addSource(QColor(255, 0, 0), kW, kH);
    SolidSource* green = addSource(QColor(0, 255, 0), 60, 180);
    engine->setProgram(0, red);
    engine->setProgram(1, green);
    engine->setPreview(0, green, true);
    // Set before any frame is rendered, so the preview buffer can only hold the transparent black
    // it was given at start-up; that is what the exact comparison below relies on.
    engine->studioMode = true;
    engine->setInitialize(1); // the studio picture is not faded: full red from the first frame
    QMutex mutex;
    QList<int> grabbed;
    QObject::connect(
        engine.get(), &KinetEngine::grabChanged, engine.get(),
        [&](Snapshot s, QImage) {
            QMutexLocker lock(&mutex);
            grabbed.append(s.type);
        },
        Qt::DirectConnection);
    Snapshot program;
    Snapshot preview;
    preview.type = Snapshot::Preview;
    engine->snapshots({program, preview});
    ASSERT_TRUE(tick());
    EXPECT_TRUE(tqtest::imagesClose(view.image(0), tqtest::solidImage(kW, kH, 255, 0, 0, 255), 3))
        << "bus 0 only, no keyer, no fade";
    EXPECT_TRUE(tqtest::imagesClose(view.image(2), tqtest::solidImage(kW, kH, 0, 0, 0, 0), 0))
        << "the preview buffer is not touched";
    QMutexLocker lock(&mutex);
    EXPECT_EQ(grabbed, QList<int>{0}) << "studio grabs serve the program only";
}

TEST_F(EngineTest, RefusesProjectsWithoutCanvasOrRateAndShutsDownWhatExists)
{
    engine->setInitialize(0);
    engine.reset();
    tqtest::GLTestContext::shared()->makeCurrent();
    struct Case {
        int width, height;
        double rate;
    } cases[] = {{0, 180, 25.0}, {320, 0, 25.0}, {320, 180, 0.0}, {-4, 180, 25.0}};
    for (const Case& c : cases) {
        tqtest::LogCapture log;
        {
            ProjectPreset bad = smallProject(c.rate);
            bad.videoOutput()->width = c.width;
            bad.videoOutput()->height = c.height;
            // Declared inside the block so that its destructor has run, and logged, by the time
            // the log is read.
            KinetEngine refused;
            EXPECT_FALSE(refused.initialize(bad, widget->format(), *widget)) << c.width << "x" << c.height;
            refused.startRender();
            EXPECT_FALSE(refused.hasProcessingThread());
            EXPECT_EQ(refused.textureManager(), nullptr);
        }
        const QString all = tqtest::LogCapture::all();
        EXPECT_TRUE(all.contains("initialization failed.")) << c.width << "x" << c.height << "@" << c.rate;
        EXPECT_TRUE(all.contains("destroy End Thread"));
        EXPECT_TRUE(all.contains("destroy End KinetEngine"));
    }
}

TEST_F(EngineTest, PausedSourcesWithAnUpdateRequestDecodeOnPhaseOneFrames)
{
    struct Case {
        double rate;
        int decodesIn4Frames;
    } cases[] = {{25.0, 4}, {50.0, 2}};
    for (const Case& c : cases) {
        engine->setInitialize(0);
        // Media are handed back while the engine that made them still exists, and the list is
        // emptied so that TearDown() does not release them again.
        for (Media* owned : sources)
            engine->deleteMedia(&owner, owned);
        sources.clear();
        engine.reset();
        tqtest::GLTestContext::shared()->makeCurrent();
        preset = smallProject(c.rate);
        // A fatal failure inside start() would only return from start(); this wrapper ends the
        // test too, before addSource() uses an engine that is not there.
        ASSERT_NO_FATAL_FAILURE(start());

        SolidSource* paused = addSource(QColor(255, 0, 0), kW, kH);
        paused->setPlaying(false);
        // Set once and not renewed, yet it is served on every phase 1 frame of the loop.
        paused->mediaPreset()->updateRequest()[1] = 1;
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(tick());
        EXPECT_EQ(paused->decodes(), c.decodesIn4Frames) << c.rate << " fps";
        EXPECT_EQ(engine->frameStamp().phase, c.rate >= 50.0 ? 2 : 1) << "after an even frame";
    }
}
