// MIDI control of a running engine (frames rendered by hand under Xvfb, solid sources of their
// own colour): a pad bound to "PROGRAM CAM 2:" cuts CAM 2 to the program picture, a fader bound
// to a volume row sets the camera's audio gain, and a fader on the T-bar runs the background
// transition. Bytes come from a thread of their own through the in-process MIDI device.

#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/midi/MidiManager.h"
#include "app/midi/MidiShortcut.h"
#include "app/midi/MidiWidget.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/EngineWindowFixture.h"
#include "libcommon/audio/AudioMonitor.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libwidgets/midi/InProcessMidi.h"
#include "libwidgets/midi/MidiBackend.h"

#include <QCoreApplication>

#include <thread>

using namespace enginetest;

namespace {

using Bytes = std::vector<unsigned char>;
const QString device = QStringLiteral("Desk");

// The fixture owns the manager, the page and the effects. A test binds shortcut rows with bind(),
// plays controller bytes with send(), then reads engine state at once or renders frames with
// tickUntil() until the picture agrees.
class MidiEngineTest : public apptest::EngineWindowTest {
protected:
    void SetUp() override
    {
        apptest::EngineWindowTest::SetUp();
        // A fatal assertion in the base class only returns from its own SetUp, so the state is
        // checked here before window and engine are used.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The in-process backend and its "Desk" ports are in place before the manager is built,
        // since openPort() below looks for that name.
        MidiBackends::setKind(MidiBackends::Kind::InProcess);
        InProcessMidi::reset();
        InProcessMidi::addSource(device);
        InProcessMidi::addDestination(device);
        window->buildAudioMixer();
        // Indexes count from 0 and rows from 1: index 0 is CAM 1 (red), index 1 is CAM 2 (blue).
        source(LayoutType::Cam, 0, Qt::red);
        source(LayoutType::Cam, 1, Qt::blue);
        engine->fadeToBlack(false, 0.04);
        midi = std::make_unique<MidiManager>();
        midi->loadValues();
        page = std::make_unique<MidiWidget>();
        page->loadItems();
        ASSERT_TRUE(midi->openPort(device));
    }
    void TearDown() override
    {
        // Set-up is undone in reverse: page and manager go while the in-process device still
        // exists, and the engine window goes last.
        page.reset();
        midi.reset();
        InProcessMidi::reset();
        MidiBackends::setKind(MidiBackends::Kind::System);
        apptest::EngineWindowTest::TearDown();
    }
    void quiet() override
    {
        // The buses were given raw pointers into effects, so they are detached while those objects
        // are alive.
        for (GfxTransition* bus : engine->transitions())
            bus->setTransition(nullptr);
        for (int bus = 0; bus < engine->transitions().size(); ++bus)
            engine->seekingTransitionClear(bus);
    }
    // The channel counts from 1, so channel 1 matches status bytes 0x90 and 0xB0, whose low four
    // bits are 0. Faders leave value at 0 because their position arrives in the message.
    void bind(const QString& row, QMidiStatus status, unsigned channel, unsigned key, unsigned value = 0)
    {
        MidiShortcut* r = midi->row(row);
        ASSERT_TRUE(r) << qPrintable(row);
        r->setStatus(status);
        r->setChannel(channel);
        r->setControl(key);
        r->setValue(value);
    }
    void send(const Bytes& bytes)
    {
        std::thread controller([&bytes] { InProcessMidi::inject(device, bytes); });
        // Joining first keeps the captured reference valid and completes the injection, so the
        // events processed next include what it queued for this thread.
        controller.join();
        QCoreApplication::processEvents();
    }
    // Renders a frame before each check, and gives up early when a frame fails.
    bool tickUntil(const std::function<bool()>& cond, int maxFrames = 200)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (!tick())
                return false;
            if (cond())
                return true;
        }
        return cond();
    }
    MediaGroup* slot(int layoutType, int index) const { return inputs->itemOfType(layoutType, index); }
    QColor programPixel() const { return view.image(0).pixelColor(kW / 2, kH / 2); }

    apptest::TempHome home; // the MIDI file of a private user folder
    std::unique_ptr<MidiManager> midi;
    std::unique_ptr<MidiWidget> page;
    std::vector<std::unique_ptr<FakeTransition>> effects;
};

// The tolerance applies to each channel: red 245 passes for 255, red 240 does not.
bool near(const QColor& c, int r, int g, int b, int tolerance = 12)
{
    return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance &&
           std::abs(c.blue() - b) <= tolerance;
}

} // namespace

TEST_F(MidiEngineTest, PadsAndFadersDriveTheProgramAndTheAudio)
{
    bind("PROGRAM CAM 1:", MIDI_NOTE_ON, 1, 10, 127);
    bind("PROGRAM CAM 2:", MIDI_NOTE_ON, 1, 11, 127);
    bind("PREVIEW CAM 1:", MIDI_NOTE_ON, 1, 20, 127);
    bind("VOLUME CAM 1:", MIDI_CONTROL_CHANGE, 1, 7);
    bind("T-BAR:", MIDI_CONTROL_CHANGE, 1, 8);

    send({0x90, 10, 127});
    ASSERT_TRUE(tickUntil([this] { return near(programPixel(), 255, 0, 0); })) << "CAM 1 on program";
    send({0x90, 11, 127});
    // The bus switches while the message is handled; the pixel needs rendered frames to follow.
    EXPECT_EQ(engine->transition(0)->programMedia(), slot(LayoutType::Cam, 1));
    ASSERT_TRUE(tickUntil([this] { return near(programPixel(), 0, 0, 255); })) << "CAM 2 on program";

    AudioMonitor* cam = slot(LayoutType::Cam, 0)->media()->audioMonitor();
    ASSERT_NE(cam, nullptr);
    send({0xB0, 7, 64});
    // The fader's 0 to 127 spans a scale up to 11500: 64 * 11500 / 127 is 5795.3, hence 5795.
    EXPECT_FLOAT_EQ(cam->gain(), AudioMonitor::valueFromScale(5795));
    send({0xB0, 7, 127});
    EXPECT_FLOAT_EQ(cam->gain(), AudioMonitor::valueFromScale(11500));

    // CAM 1 previewed, the fader pushed through: the background transition seeks with it and
    // ends with CAM 1 on program.
    effects.push_back(std::make_unique<FakeTransition>(20));
    ASSERT_TRUE(engine->transition(0)->setTransition(effects.back().get()));
    send({0x90, 20, 127});
    EXPECT_EQ(engine->transition(0)->previewMedia(), slot(LayoutType::Cam, 0));
    send({0xB0, 8, 64});
    // 64 / 127 is 50.4 percent, seen as 50 before any frame is rendered.
    EXPECT_EQ(effects.back()->lastPercent, 50);
    ASSERT_TRUE(tick());
    send({0xB0, 8, 127});
    ASSERT_TRUE(tickUntil([this] { return near(programPixel(), 255, 0, 0); })) << "CAM 1 back on program";
}
