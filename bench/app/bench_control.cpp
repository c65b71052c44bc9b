// Costs of the control path, against one frame (20 ms at 50 fps) per command: finding a
// Variant (a linear scan over the table), a remote command through the dispatcher to a
// delegate, and log lines from several threads into the log file.

#include "app/control/CommandManager.h"
#include "app/control/ICommandDelegate.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/system/FileLogger.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct CountingDelegate : ICommandDelegate {
    void commandChange(const Model&) override { ++count; }
    long count = 0;
};

void BM_VariantLookupLastRow(benchmark::State& state)
{
    CommandManager dispatcher;
    ModelManager model;
    for (auto _ : state)
        benchmark::DoNotOptimize(model.variant(CommandType::DskAuto, LayoutType::Dsk, 3));
}
BENCHMARK(BM_VariantLookupLastRow);

// A fader burst from a remote client: each line changes the volume of the last camera.
void BM_RemoteVolumeThroughDispatcher(benchmark::State& state)
{
    CommandManager dispatcher;
    ModelManager model;
    CountingDelegate delegate;
    dispatcher.addNetworkDelegate(&delegate);
    int value = 0;
    for (auto _ : state) {
        value = (value + 1) % 11500;
        dispatcher.command(Model(CommandType::AudioVolume, LayoutType::Cam, 23, ValueType::Integer,
                                 QString::number(value)));
    }
    dispatcher.removeNetworkDelegate(&delegate);
    state.counters["delivered"] = double(delegate.count);
}
BENCHMARK(BM_RemoteVolumeThroughDispatcher);

std::unique_ptr<QTemporaryDir> g_logDir;
std::unique_ptr<FileLogger> g_logger;

void BM_LogLines(benchmark::State& state)
{
    if (state.thread_index() == 0) {
        g_logDir = std::make_unique<QTemporaryDir>();
        LoggerSettings settings = LoggerSettings::program(g_logDir->path(), "Tornquil");
        settings.sizeLimit = 0;
        g_logger = std::make_unique<FileLogger>(settings);
        g_logger->installMsgHandler();
    }
    for (auto _ : state)
        qCritical("frame %d dropped on output %d", 1234, state.thread_index());
    if (state.thread_index() == 0) {
        g_logger.reset();
        g_logDir.reset();
    }
}
BENCHMARK(BM_LogLines)->Threads(1)->Threads(8)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
