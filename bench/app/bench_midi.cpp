// MIDI and keyboard control against one frame (20 ms at 50 fps), next to
// BM_RemoteVolumeThroughDispatcher in bench_control: a fader burst of 127 control changes from
// the MIDI thread through the queued path, the mapping page's matching, the T-bar value and its
// echo to the device; and a key press on the main window to the control value it toggles. Run
// under a display: the main window and its shortcuts are real.

#include "app/control/CommandManager.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/hotkeys/HotkeyManager.h"
#include "app/inputs/MediaManager.h"
#include "app/midi/IMidiCallback.h"
#include "app/midi/MidiManager.h"
#include "app/midi/MidiShortcut.h"
#include "app/project/ProjectManager.h"
#include "app/shell/PreferencesDialog.h"
#include "app/window/WindowManager.h"
#include "bench/app/BenchApp.h"
#include "libwidgets/midi/InProcessMidi.h"
#include "libwidgets/midi/MidiBackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <thread>

namespace {
const QString device = QStringLiteral("Bench Pad");

// The main window with its managers and the mapping page, in a private home, the MIDI device
// in-process (the system's sequencer may be absent) and chosen.
struct Program {
    Program()
    {
        setenv("HOME", qPrintable(home.path()), 1);
        setenv("XDG_CONFIG_HOME", qPrintable(home.path() + "/.config"), 1);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
        MidiBackends::setKind(MidiBackends::Kind::InProcess);
        InProcessMidi::reset();
        InProcessMidi::addSource(device);
        InProcessMidi::addDestination(device);
        QSettings().setValue("midiDevice", device);
        manager = std::make_unique<ProjectManager>();
        new CommandManager(nullptr);
        model = new ModelManager(nullptr);
        hotkeys = new HotkeyManager;
        midi = new MidiManager;
        new MediaManager;
        window = WindowManager::instance();
        window->initModelBinding();
        window->clearItems();
        hotkeys->loadValues();
        midi->loadValues();
        window->loadItems();
        MidiShortcut* tbar = midi->row("T-BAR:");
        tbar->setStatus(MIDI_CONTROL_CHANGE);
        tbar->setChannel(1);
        tbar->setControl(7);
        window->show();
        window->activateWindow();
        active = QTest::qWaitForWindowActive(window, 3000);
    }
    ~Program()
    {
        manager.reset();
        InProcessMidi::reset();
        MidiBackends::setKind(MidiBackends::Kind::System);
    }

    QTemporaryDir home;
    std::unique_ptr<ProjectManager> manager;
    ModelManager* model = nullptr;
    HotkeyManager* hotkeys = nullptr;
    MidiManager* midi = nullptr;
    WindowManager* window = nullptr;
    // The main window became the active one (its window shortcuts take keys only then).
    bool active = false;
};

// One fader sweep 0..126 (127 changes) per iteration, from the MIDI thread to the T-bar value.
void BM_MidiFaderBurstQueued(benchmark::State& state)
{
    Program program;
    if (!program.midi->isInputOpen() || !program.midi->isOutputOpen()) {
        state.SkipWithError("the MIDI device did not open");
        return;
    }
    // Counts the messages handed out, beside the mapping page (both get each one in one call).
    struct Counter : IMidiCallback {
        void message(QMidiMessage) override { ++count; }
        long count = 0;
    } counter;
    program.midi->callbacks.insert(&counter);
    Variant* slider = program.model->variant(CommandType::SwitcherSlider, LayoutType::Switcher, 0);
    double worst = 0;
    for (auto _ : state) {
        slider->setValue(100);
        long& changes = counter.count;
        changes = 0;
        QElapsedTimer clock;
        clock.start();
        std::thread controller([] {
            for (unsigned char v = 0; v < 127; ++v)
                InProcessMidi::inject(device, {0xB0, 7, v});
        });
        controller.join();
        while (changes < 127 && clock.elapsed() < 5000)
            QCoreApplication::processEvents();
        const double ms = clock.nsecsElapsed() / 1e6;
        worst = std::max(worst, ms);
        if (changes < 127 || slider->strValue != QLatin1String("99"))
            state.SkipWithError("not every control change arrived");
    }
    program.midi->callbacks.remove(&counter);
    state.counters["worst_burst_ms"] = worst;
    state.counters["seconds_per_message"] =
        benchmark::Counter(127.0 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MidiFaderBurstQueued)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ctrl+F on the active main window: the window shortcut toggles "[SWITCHER] FTB".
void BM_KeyPressToValueChange(benchmark::State& state)
{
    Program program;
    if (!program.active) {
        state.SkipWithError("the main window did not become active");
        return;
    }
    Variant* ftb = program.model->variant(CommandType::SwitcherFtb, LayoutType::Switcher, 0);
    long changes = 0;
    QObject::connect(ftb, qOverload<bool>(&Variant::valueChanged), [&changes] { ++changes; });
    for (auto _ : state)
        QTest::keyClick(program.window->windowHandle(), Qt::Key_F, Qt::ControlModifier);
    if (changes != long(state.iterations()))
        state.SkipWithError("a key press did not change the value");
    state.counters["changes"] = double(changes);
}
BENCHMARK(BM_KeyPressToValueChange)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runAppBenchmarks(argc, argv);
}
