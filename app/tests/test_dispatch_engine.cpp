// The dispatcher driving a real engine (frames rendered by hand under Xvfb): AUTO plays the
// background transition with the T-bar and the program and preview names following the
// engine's reports, TAKE cuts, fade to black fades the program, a keyer goes on air by cut and
// by its own AUTO, and the audio values reach the monitors. Sources are solid colours of their
// own so the mixed program shows which input is on air.

#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/tests/ControlFixture.h"
#include "app/tests/EngineWindowFixture.h"
#include "app/window/WindowManager.h"
#include "libcommon/audio/AudioMonitor.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/tests/EngineRunFixture.h"

#include <QCoreApplication>

using apptest::RecordingDelegate;
using namespace enginetest;

namespace {

// Each channel is compared on its own and the limit itself still counts: with the tolerance of 12,
// a red of 243 passes for 255 and 242 does not. Alpha is not looked at.
bool near(const QColor& c, int r, int g, int b, int tolerance = 12)
{
    return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance &&
           std::abs(c.blue() - b) <= tolerance;
}

// Keeps the order and the repeats of the records, so comparing the result with a list also proves
// how many times a value was heard and in what order.
std::vector<std::string> values(const std::vector<Model>& records)
{
    std::vector<std::string> out;
    for (const Model& m : records)
        out.push_back(m.strValue.toStdString());
    return out;
}

// The tests write values to the model's variants, render frames by hand with tick(), and then
// compare three things: the engine's buses, the pixels it drew, and the records the delegate
// heard. Bus 0 is the background; keyer n of the model, counted from 0, is on bus n + 1.
class DispatchEngineTest : public apptest::EngineWindowTest {
protected:
    void SetUp() override
    {
        apptest::EngineWindowTest::SetUp();
        // A fatal failure or skip in the base SetUp only leaves that function, so it is asked for
        // here before the window and engine are used.
        if (HasFatalFailure() || IsSkipped())
            return;
        window->buildAudioMixer();
        // Three colours with no channel in common, so one pixel tells which source is shown: CAM 1
        // red, CAM 2 blue, M/E 1 green.
        source(LayoutType::Cam, 0, Qt::red);
        source(LayoutType::Cam, 1, Qt::blue);
        source(LayoutType::Me, 0, Qt::green);
        engine->fadeToBlack(false, 0.04);
        // Added last, so what the steps above send is not among the records the tests count.
        dispatcher->addNetworkDelegate(&heard);
    }

    void quiet() override
    {
        // The buses are given plain pointers to effects that the fixture owns, so they are taken
        // off every bus here, and any T-bar seek is cleared as well.
        for (GfxTransition* bus : engine->transitions())
            bus->setTransition(nullptr);
        for (int bus = 0; bus < engine->transitions().size(); ++bus)
            engine->seekingTransitionClear(bus);
    }

    // A counting effect of the given length on a bus, kept until the engine goes.
    FakeTransition* effectOn(int bus, int frames)
    {
        // The vector owns the effect while the bus and the test use its plain address. Each effect
        // is allocated on its own, so the address stays good when a later call makes the vector
        // grow.
        effects.push_back(std::make_unique<FakeTransition>(frames));
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(engine->transition(bus)->setTransition(effects.back().get()));
        return effects.back().get();
    }

    // The index counts from 0 while the names count from 1: index 0 of the Cam type is "CAM 1".
    MediaGroup* slot(int layoutType, int index) const { return inputs->itemOfType(layoutType, index); }
    Variant* v(int commandType, int layoutType = LayoutType::Switcher, int index = 0) const
    {
        return model->variant(commandType, layoutType, index);
    }

    // Frames until cond holds (false after maxFrames).
    bool tickUntil(const std::function<bool()>& cond, int maxFrames = 200)
    {
        // A frame is drawn before each look, so even a condition that already holds costs one
        // frame. A tick that fails ends the wait with false at once.
        for (int i = 0; i < maxFrames; ++i) {
            if (!tick())
                return false;
            if (cond())
                return true;
        }
        // Decides the result by itself only when maxFrames is 0; otherwise it looks once more
        // after the last frame.
        return cond();
    }
    // The sources are solid colours, so the centre pixel stands for the whole picture. Image 0 is
    // the program and image 2 the preview.
    QColor programPixel() const { return view.image(0).pixelColor(kW / 2, kH / 2); }
    QColor previewPixel() const { return view.image(2).pixelColor(kW / 2, kH / 2); }
    bool idle() const
    {
        for (GfxTransition* bus : engine->transitions())
            if (bus->isTaking())
                return false;
        return true;
    }

    // The background on CAM 1, CAM 2 previewed, the pictures shown.
    void selectCameras()
    {
        v(CommandType::SwitcherSelectPgm)->setValue(QString("CAM 1"));
        v(CommandType::SwitcherSelectPvw)->setValue(QString("CAM 2"));
        // The buses are checked with no frame drawn in between: a selection reaches the engine
        // within setValue, and only the picture has to wait for frames.
        ASSERT_EQ(engine->transition(0)->programMedia(), slot(LayoutType::Cam, 0));
        ASSERT_EQ(engine->transition(0)->previewMedia(), slot(LayoutType::Cam, 1));
        ASSERT_TRUE(tickUntil([this] { return near(programPixel(), 255, 0, 0) && near(previewPixel(), 0, 0, 255); }));
        // The selections above were heard too; they are dropped so that a test's lists begin with
        // its own commands.
        heard.records.clear();
    }

    std::vector<std::unique_ptr<FakeTransition>> effects;
};

} // namespace

TEST_F(DispatchEngineTest, AutoPlaysTheTransitionWithTheTbarFollowing)
{
    FakeTransition* effect = effectOn(0, 20); // 0.8 s at 25 fps: the background duration of 8 tenths
    selectCameras();

    v(CommandType::SwitcherAuto)->setValue(true);
    EXPECT_FALSE(window->videoMixerWidget()->isEnabled(CommandType::SwitcherAuto, LayoutType::Switcher, 0))
        << "the switcher panel waits for the transition";
    // AUTO keeps the value 1 while the transition plays, and its return to 0 marks the end.
    ASSERT_TRUE(tickUntil([this] { return v(CommandType::SwitcherAuto)->strValue == "0"; }));

    EXPECT_EQ(effect->starts, 1);
    EXPECT_TRUE(near(programPixel(), 0, 0, 255)) << "CAM 2 is on program";
    EXPECT_TRUE(near(previewPixel(), 255, 0, 0)) << "CAM 1 is previewed";
    // 20 frames over a travel of 100 make 5 a frame: 5 after the first, 100 after the twentieth.
    // Comparing the whole list also catches a position that is skipped or sent twice.
    std::vector<std::string> slider;
    for (int p = 5; p <= 100; p += 5)
        slider.push_back(std::to_string(p));
    EXPECT_EQ(values(heard.of(CommandType::SwitcherSlider)), slider) << "each report moves the T-bar once";
    // The 1 is the test's own command, the 0 the reset at the end.
    EXPECT_EQ(values(heard.of(CommandType::SwitcherAuto)), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(values(heard.of(CommandType::SwitcherDirection)), (std::vector<std::string>{"1"}));
    EXPECT_EQ(values(heard.of(CommandType::SwitcherSelectPgm)), (std::vector<std::string>{"CAM 2"}));
    EXPECT_EQ(values(heard.of(CommandType::SwitcherSelectPvw)), (std::vector<std::string>{"CAM 1"}));
    EXPECT_TRUE(window->videoMixerWidget()->isEnabled(CommandType::SwitcherAuto, LayoutType::Switcher, 0));

    // The next AUTO runs the T-bar back from 100 to 0 and brings CAM 1 back.
    heard.records.clear();
    v(CommandType::SwitcherAuto)->setValue(true);
    ASSERT_TRUE(tickUntil([this] { return v(CommandType::SwitcherAuto)->strValue == "0"; }));
    // The bar rests at 100 after the first run, so the first step back is 100 - 5 = 95.
    EXPECT_EQ(heard.of(CommandType::SwitcherSlider).front().strValue, "95");
    EXPECT_EQ(v(CommandType::SwitcherSlider)->strValue, "0");
    EXPECT_EQ(v(CommandType::SwitcherDirection)->strValue, "0");
    EXPECT_EQ(v(CommandType::SwitcherSelectPgm)->strValue, "CAM 1");
    EXPECT_TRUE(tickUntil([this] { return near(programPixel(), 255, 0, 0); }));
}

TEST_F(DispatchEngineTest, TakeCutsAndTheTbarGoesToItsFarEnd)
{
    selectCameras();
    v(CommandType::SwitcherTake)->click();
    EXPECT_EQ(engine->transition(0)->programMedia(), slot(LayoutType::Cam, 1)) << "the cut is at once";
    // The bus has changed already, but the name on the panel follows the engine's report, which
    // takes frames to arrive.
    ASSERT_TRUE(tickUntil([this] { return v(CommandType::SwitcherSelectPgm)->strValue == "CAM 2"; }));
    EXPECT_TRUE(tickUntil([this] { return near(programPixel(), 0, 0, 255) && near(previewPixel(), 255, 0, 0); }));
    EXPECT_EQ(v(CommandType::SwitcherSelectPvw)->strValue, "CAM 1");
    // A cut moves the bar in one jump, with no positions between.
    EXPECT_EQ(values(heard.of(CommandType::SwitcherSlider)), (std::vector<std::string>{"100"}));
    EXPECT_EQ(values(heard.of(CommandType::SwitcherDirection)), (std::vector<std::string>{"1"}));
    EXPECT_EQ(values(heard.of(CommandType::SwitcherTake)), (std::vector<std::string>{"-1"}));
    EXPECT_TRUE(heard.of(CommandType::SwitcherAuto).empty());
    EXPECT_TRUE(window->videoMixerWidget()->isEnabled(CommandType::SwitcherTake, LayoutType::Switcher, 0));
}

TEST_F(DispatchEngineTest, FadeToBlackFadesTheProgramAndBack)
{
    selectCameras();
    v(CommandType::SwitcherFtb)->setValue(true);
    // Both conditions are needed: a fade that is not running says nothing about whether the
    // picture has become black.
    ASSERT_TRUE(tickUntil([this] { return !engine->isFading() && near(programPixel(), 0, 0, 0); }));
    EXPECT_TRUE(near(previewPixel(), 0, 0, 255)) << "the preview is not faded";
    v(CommandType::SwitcherFtb)->setValue(false);
    EXPECT_TRUE(tickUntil([this] { return !engine->isFading() && near(programPixel(), 255, 0, 0); }));
}

TEST_F(DispatchEngineTest, KeyerGoesOnAirByCutAndOffByItsOwnAuto)
{
    selectCameras();
    // "[DSK] SELECT MEDIA" of keyer 1 names M/E 1 (green) by default.
    v(CommandType::DskTake, LayoutType::Dsk, 0)->setValue(true);
    EXPECT_EQ(engine->transition(1)->programMedia(), slot(LayoutType::Me, 0));
    ASSERT_TRUE(tickUntil([this] { return near(programPixel(), 0, 255, 0); }));
    EXPECT_EQ(v(CommandType::DskTake, LayoutType::Dsk, 0)->strValue, "1");
    EXPECT_EQ(v(CommandType::SwitcherSlider)->strValue, "0") << "a keyer's own take leaves the T-bar";

    // Put on only now, after the cut above, so that the AUTO below has ten frames to play.
    effectOn(1, 10);
    heard.records.clear();
    v(CommandType::DskAuto, LayoutType::Dsk, 0)->setValue(true);
    VideoMixerWidget* panel = window->videoMixerWidget();
    EXPECT_FALSE(panel->isEnabled(CommandType::DskAuto, LayoutType::Dsk, 0));
    // A keyer's AUTO locks the background's AUTO as well as its own; both are free again at the
    // end.
    EXPECT_FALSE(panel->isEnabled(CommandType::SwitcherAuto, LayoutType::Switcher, 0));
    ASSERT_TRUE(tickUntil([this] { return v(CommandType::DskAuto, LayoutType::Dsk, 0)->strValue == "0"; }));
    EXPECT_TRUE(tickUntil([this] { return near(programPixel(), 255, 0, 0); })) << "the key is off air";
    EXPECT_EQ(engine->transition(1)->programMedia(), nullptr);
    // The test never writes this value here: the end of the keyer's AUTO turns its take off.
    EXPECT_EQ(values(heard.of(CommandType::DskTake)), (std::vector<std::string>{"0"}));
    EXPECT_EQ(values(heard.of(CommandType::DskAuto)), (std::vector<std::string>{"1", "0"}));
    EXPECT_TRUE(heard.of(CommandType::SwitcherSlider).empty());
    EXPECT_TRUE(panel->isEnabled(CommandType::DskAuto, LayoutType::Dsk, 0));
    EXPECT_TRUE(panel->isEnabled(CommandType::SwitcherAuto, LayoutType::Switcher, 0));
}

// No frame is drawn in this test: the values must be on the monitors as soon as setValue returns.
TEST_F(DispatchEngineTest, AudioValuesReachTheMonitors)
{
    AudioMonitor* program = engine->programMonitor();
    ASSERT_NE(program, nullptr);
    v(CommandType::AudioVolume, LayoutType::Program)->setValue(5000);
    EXPECT_FLOAT_EQ(program->gain(), AudioMonitor::valueFromScale(5000));
    v(CommandType::AudioVolume, LayoutType::Program)->setValue(20000);
    EXPECT_FLOAT_EQ(program->gain(), AudioMonitor::valueFromScale(11500)) << "held at the top of the fader's range";
    // Panning goes from hundredths to a fraction: -50 becomes -0.5.
    v(CommandType::AudioPanning, LayoutType::Program)->setValue(-50);
    EXPECT_FLOAT_EQ(program->panning(), -0.5f);
    v(CommandType::AudioMixing, LayoutType::Preview)->setValue(false);
    EXPECT_FALSE(engine->previewMonitor()->enableMixer());

    AudioMonitor* cam = slot(LayoutType::Cam, 0)->media()->audioMonitor();
    ASSERT_NE(cam, nullptr);
    v(CommandType::AudioVolume, LayoutType::Cam, 0)->setValue(2500);
    EXPECT_FLOAT_EQ(cam->gain(), AudioMonitor::valueFromScale(2500));
    v(CommandType::AudioForcePgm, LayoutType::Cam, 0)->setValue(true);
    EXPECT_TRUE(cam->enableForcePgm());
    // The three writes 5000, 20000 and 2500, program and camera together, since the records are
    // picked by command alone. Holding 20000 at 11500 adds no record of its own.
    EXPECT_EQ(heard.of(CommandType::AudioVolume).size(), 3u);
}

TEST_F(DispatchEngineTest, TbarSeeksTheBackgroundAndFinishesAtItsFarEnd)
{
    FakeTransition* effect = effectOn(0, 20);
    selectCameras();
    // 99 is the last position short of the finish, so the check after the loop shows that only 100
    // completes the take.
    for (int position : {10, 50, 99}) {
        v(CommandType::SwitcherSlider)->setValue(position);
        EXPECT_EQ(effect->lastPercent, position);
        ASSERT_TRUE(tick());
    }
    EXPECT_EQ(engine->transition(0)->programMedia(), slot(LayoutType::Cam, 0)) << "not taken before the end";
    v(CommandType::SwitcherSlider)->setValue(100);
    ASSERT_TRUE(tickUntil([this] { return v(CommandType::SwitcherSelectPgm)->strValue == "CAM 2"; }));
    EXPECT_EQ(v(CommandType::SwitcherDirection)->strValue, "1");
    EXPECT_TRUE(tickUntil([this] { return near(programPixel(), 0, 0, 255); }));
    // From the far end the T-bar runs back: 100 is now the start, 0 the finish.
    v(CommandType::SwitcherSlider)->setValue(30);
    // Counted from the new start, a bar at 30 has gone 100 - 30 = 70 percent of its way.
    EXPECT_EQ(effect->lastPercent, 70);
}

TEST_F(DispatchEngineTest, ZeroDurationFromAPanelStillGivesTbarPositionsInRange)
{
    effectOn(0, 10);
    v(CommandType::DskDuration)->setValue(0); // a panel value, not range-checked on the way in
    selectCameras();
    v(CommandType::SwitcherAuto)->setValue(true);
    ASSERT_TRUE(tickUntil([this] { return v(CommandType::SwitcherAuto)->strValue == "0"; }));
    // This judges only the positions that were heard; that the AUTO ran to its end is shown by CAM
    // 2 on program below.
    for (const Model& m : heard.of(CommandType::SwitcherSlider)) {
        EXPECT_GE(m.intValue(), 0);
        EXPECT_LE(m.intValue(), 100);
    }
    EXPECT_EQ(v(CommandType::SwitcherSelectPgm)->strValue, "CAM 2");
}

TEST_F(DispatchEngineTest, KeyerSelectShowsTheKeyOnPreviewOnly)
{
    selectCameras();
    v(CommandType::DskSelectPreview, LayoutType::Dsk, 0)->setValue(true);
    EXPECT_EQ(engine->transition(1)->previewMedia(), slot(LayoutType::Me, 0));
    ASSERT_TRUE(tickUntil([this] { return near(previewPixel(), 0, 255, 0); })) << "the key shows on preview";
    EXPECT_TRUE(near(programPixel(), 255, 0, 0)) << "and not on program";
    v(CommandType::DskSelectPreview, LayoutType::Dsk, 0)->setValue(false);
    EXPECT_EQ(engine->transition(1)->previewMedia(), nullptr);
    EXPECT_TRUE(tickUntil([this] { return near(previewPixel(), 0, 0, 255); }));

    // A keyer whose media names no input slot cannot be selected.
    v(CommandType::DskSelectMedia, LayoutType::Dsk, 1)->setValue(QString("PTZ 1"));
    // Drops the records of the first keyer, which used the same command.
    heard.records.clear();
    v(CommandType::DskSelectPreview, LayoutType::Dsk, 1)->setValue(true);
    EXPECT_EQ(v(CommandType::DskSelectPreview, LayoutType::Dsk, 1)->strValue, "0");
    // The refusal's 0 is heard before the 1 that caused it, so the last record is not the value
    // that stands: the variant itself holds 0.
    EXPECT_EQ(values(heard.of(CommandType::DskSelectPreview)), (std::vector<std::string>{"0", "1"}));
    // The second keyer's bus is looked at only if the engine has one.
    if (GfxTransition* second = engine->transition(2)) {
        EXPECT_EQ(second->previewMedia(), nullptr);
    }
}
