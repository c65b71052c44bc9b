// Costs of the program's shell, run under a display (GL): the main window's 33 ms tick on the
// user-interface thread (target well under 5 ms, and no allocation per tick), saving a project
// (the wait for the program snapshot included, users expect under a second), the project
// dialog's construction and the engine start with the first project load (start-up from the
// dialog to the main window). Cold and warm start-up of the whole program: time
// `build/bin/tornquil <file>` to its window, as the start-up test does.

#include "app/control/ModelData.h"
#include "app/control/ModelManager.h"
#include "app/inputs/MediaManager.h"
#include "app/shell/ProjectDialog.h"
#include "app/project/ProjectManager.h"
#include "app/window/WindowManager.h"
#include "bench/app/BenchApp.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
QTemporaryDir* g_home = nullptr;

void privateHome()
{
    setenv("HOME", qPrintable(g_home->path()), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(g_home->path() + "/.config"), 1);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, g_home->path());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

ProjectPreset smallPreset()
{
    ProjectPreset preset;
    preset.videoOutput()->width = 1280;
    preset.videoOutput()->height = 720;
    preset.videoOutput()->frameRate = 50;
    return preset;
}

// One running program: project manager, engine, managers, a loaded project.
struct Program {
    Program()
    {
        manager = new ProjectManager;
        ModelData defaults(nullptr);
        QJsonObject document = defaults.defaultJson();
        document.insert("APPLICATION", QJsonObject{{"APPNAME", QCoreApplication::applicationName()}});
        manager->setJsonObject(document);
        preset = smallPreset();
        ok = manager->initializeEngine(preset);
        if (ok)
            manager->projectLoad(g_home->path() + "/bench.tqprj", preset, true);
    }
    ~Program() { delete manager; }
    ProjectManager* manager;
    ProjectPreset preset;
    bool ok = false;
};
} // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

static void BM_MainWindowTick(benchmark::State& state)
{
    Program program;
    if (!program.ok) {
        state.SkipWithError("engine start failed");
        return;
    }
    WindowManager* window = WindowManager::instance();
    window->meterTick().stop();
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_allocations.load();
        window->updateTimer();
        allocations += g_allocations.load() - before;
    }
    state.counters["allocations_per_tick"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_MainWindowTick)->Unit(benchmark::kMicrosecond);

// The same tick while streaming, recording and per-input recording run, each stopwatch
// turning its label once a second.
static void BM_MainWindowTickThreeWatches(benchmark::State& state)
{
    Program program;
    if (!program.ok) {
        state.SkipWithError("engine start failed");
        return;
    }
    WindowManager* window = WindowManager::instance();
    window->meterTick().stop();
    window->streamingStart();
    window->recordingStart();
    window->isoCorderStart();
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_allocations.load();
        window->updateTimer();
        allocations += g_allocations.load() - before;
    }
    window->streamingStop();
    window->recordingStop();
    window->isoCorderStop();
    state.counters["allocations_per_tick"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_MainWindowTickThreeWatches)->Unit(benchmark::kMicrosecond);

static void BM_SaveProject(benchmark::State& state)
{
    Program program;
    if (!program.ok) {
        state.SkipWithError("engine start failed");
        return;
    }
    const QString path = g_home->path() + "/bench.tqprj";
    for (auto _ : state)
        benchmark::DoNotOptimize(WindowManager::instance()->saveProject(path));
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_ProjectDialogConstruction(benchmark::State& state)
{
    ProjectManager manager;
    for (auto _ : state) {
        ProjectDialog dialog(nullptr, QString());
        benchmark::DoNotOptimize(dialog.projectPreset());
    }
}
BENCHMARK(BM_ProjectDialogConstruction)->Unit(benchmark::kMillisecond);

static void BM_DialogToMainWindow(benchmark::State& state)
{
    for (auto _ : state) {
        Program program;
        if (!program.ok) {
            state.SkipWithError("engine start failed");
            return;
        }
        benchmark::DoNotOptimize(WindowManager::instance()->isVisible());
    }
}
BENCHMARK(BM_DialogToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QTemporaryDir home;
    g_home = &home;
    privateHome();
    return runAppBenchmarks(argc, argv);
}
