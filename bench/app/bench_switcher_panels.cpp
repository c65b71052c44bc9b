// The operator panels' cost. BM_PanelsProjectLoad: what a project load asks of them: the switcher
// panel's and the browser's item counts, clearing and loading the five transition panels (six and
// four times two scene thumbnails, each with its transition) and the browser's 35 built-in
// scenes. BM_TBarSweep: the user-interface time of one T-bar sweep 0 -> 100 through its control
// value and the dispatcher (no engine), one value per step as a drag delivers them.

#include "app/control/CommandManager.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/switcher/SwitcherMixerWidget.h"
#include "app/switcher/SwitcherSlider.h"
#include "app/switcher/TransitionListWidget.h"
#include "app/switcher/VideoMixerWidget.h"
#include "bench/app/BenchApp.h"

#include <QSettings>
#include <QTemporaryDir>

namespace {
struct Control {
    Control()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        dispatcher = new CommandManager;
        model = new ModelManager;
    }
    ~Control()
    {
        delete model;
        delete dispatcher;
    }
    QTemporaryDir dir;
    CommandManager* dispatcher;
    ModelManager* model;
};
} // namespace

static void BM_PanelsProjectLoad(benchmark::State& state)
{
    Control control;
    VideoMixerWidget panel;
    panel.initModelBinding();
    TransitionListWidget browser;
    int items = 0;
    for (auto _ : state) {
        panel.clearItems();
        browser.clearItems();
        items = browser.itemCount();
        // Counted and loaded as at the first load of a run (a later load only rebuilds).
        VideoMixerWidget fresh;
        items += fresh.itemCount();
        fresh.loadItems();
        browser.loadItems();
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = items;
}
BENCHMARK(BM_PanelsProjectLoad)->Unit(benchmark::kMillisecond);

static void BM_TBarSweep(benchmark::State& state)
{
    Control control;
    VideoMixerWidget panel;
    panel.initModelBinding();
    SwitcherSlider* tbar = panel.switcherMixerWidget()->switcherSlider();
    Variant* value = control.model->variant(CommandType::SwitcherSlider, LayoutType::Switcher, 0);
    for (auto _ : state) {
        for (int v = 1; v <= 100; ++v)
            tbar->setValue(v);
        state.PauseTiming();
        value->setValue(0);
        state.ResumeTiming();
    }
    state.counters["steps"] = 100;
}
BENCHMARK(BM_TBarSweep)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return runAppBenchmarks(argc, argv);
}
