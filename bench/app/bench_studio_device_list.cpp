// The studio's device list on the user-interface thread: filling it from a device list of 20
// capture devices (each copied, its format chosen, its black icon painted), and filling it by
// the panel's own device manager as the standalone studio does (the boards and cameras listed
// again each time). Runs under Xvfb.

#include "BenchApp.h"
#include "StudioBench.h"

#include "app/studio/library/DeviceListView.h"
#include "libingest/devices/DeviceManager.h"
#include "libwidgets/style/DarkUX.h"

#include <QApplication>
#include <QListWidget>

#include <memory>

namespace {

constexpr int Devices = 20;

void listTwentyCameras()
{
    DeviceManager::setCameraLister([] {
        QList<DeviceManager::CameraEntry> cameras;
        for (int i = 0; i < Devices; ++i)
            cameras.append({QByteArray("/dev/video-bench") + QByteArray::number(i),
                            QStringLiteral("Studio Camera Number %1").arg(i + 1)});
        return cameras;
    });
}

void BM_FillFromTwentyDevices(benchmark::State& state)
{
    listTwentyCameras();
    studiobench::studio();
    DeviceManager devices;
    devices.initialize(ProjectPreset(), false, false);
    for (auto _ : state) {
        state.PauseTiming();
        auto panel = std::make_unique<DeviceListView>();
        state.ResumeTiming();
        panel->loadItems(devices);
        benchmark::DoNotOptimize(panel->list()->count());
        state.PauseTiming();
        panel.reset();
        state.ResumeTiming();
    }
    state.counters["devices"] = devices.count();
}
BENCHMARK(BM_FillFromTwentyDevices)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_FillWithOwnDeviceManager(benchmark::State& state)
{
    listTwentyCameras();
    studiobench::studio();
    for (auto _ : state) {
        state.PauseTiming();
        auto panel = std::make_unique<DeviceListView>();
        state.ResumeTiming();
        panel->loadItems();
        benchmark::DoNotOptimize(panel->list()->count());
        state.PauseTiming();
        panel.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillWithOwnDeviceManager)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("BrellinBench");
    QApplication::setApplicationName("TornquilBench");
    new DarkUX;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    studiobench::release();
    DeviceManager::setCameraLister(nullptr);
    delete DarkUX::instance();
    return 0;
}
