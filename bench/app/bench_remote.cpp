// Remote control and macro timing against one frame (20 ms at 50 fps): a WebSocket client's
// line to its echoed state line at 1, 10 and 100 lines a second (compare with
// BM_RemoteVolumeThroughDispatcher in bench_control, the dispatcher alone), and how far macro
// steps land from their due time while other threads keep the cores busy (target +-10 ms).

#include "app/control/CommandManager.h"
#include "app/control/ICommandDelegate.h"
#include "app/control/ModelManager.h"
#include "app/control/NetworkManager.h"
#include "app/control/Variant.h"
#include "app/macro/MacroManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>
#include <QWebSocket>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Binding to port 0 makes the system pick an unused port. The probe closes on return, which
// releases the number for the caller to bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Runs the event loop until the condition holds or the time is up. The client's signals arrive on
// this thread, so a plain sleep would never see an echo. The condition is tested again at the end,
// so it must be free of side effects, and a result from the last pass still counts.
template <typename Cond>
bool waitFor(Cond cond, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return cond();
}

void BM_WebSocketLineToEcho(benchmark::State& state)
{
    const int perSecond = int(state.range(0));
    setenv("TQ_REMOTE_HTTP_PORT", QByteArray::number(freePort()).constData(), 1);
    setenv("TQ_REMOTE_WS_PORT", QByteArray::number(freePort()).constData(), 1);
    CommandManager dispatcher;
    ModelManager model;
    NetworkManager network;
    // No events are processed between this and the check below, so the servers have to be up by
    // the time setValue() returns.
    model.variant(CommandType::RunningServer, LayoutType::System, 0)->setValue(true);
    if (!network.isRunning()) {
        state.SkipWithError("the servers did not start");
        return;
    }
    QWebSocket client;
    int echoes = 0;
    QObject::connect(&client, &QWebSocket::textMessageReceived, [&echoes](const QString&) { ++echoes; });
    client.open(QUrl(QString("ws://127.0.0.1:%1/").arg(network.webSocketPort())));
    if (!waitFor([&client] { return client.state() == QAbstractSocket::ConnectedState; }, 5000)) {
        state.SkipWithError("no connection");
        return;
    }
    int value = 0;
    QElapsedTimer pace;
    for (auto _ : state) {
        pace.start();
        // Consecutive lines carry different values, so each one is a real change of state.
        value = (value + 1) % 11500;
        const int before = echoes;
        QElapsedTimer clock;
        clock.start();
        client.sendTextMessage(QString("16,1,%1,1,23").arg(value));
        waitFor([&] { return echoes > before; }, 2000);
        // With manual time only this figure is reported, and the idle wait below stays out of it.
        state.SetIterationTime(clock.nsecsElapsed() * 1e-9);
        // The rest of this line's share of the second is idle.
        const qint64 share = 1000 / perSecond;
        // The pace clock started before the line was sent, so only the remainder is waited. At 100
        // lines a second the share is 10 ms, and an echo after 3 ms leaves 7.
        waitFor([&] { return pace.elapsed() >= share; }, int(share) + 10);
    }
    state.counters["lines_per_s"] = perSecond;
    model.variant(CommandType::RunningServer, LayoutType::System, 0)->setValue(false);
    QCoreApplication::processEvents();
}
BENCHMARK(BM_WebSocketLineToEcho)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebSocketLineToEcho)->Arg(10)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebSocketLineToEcho)->Arg(100)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// Stamps each command change it hears, whatever the command is. The clock must be started before
// the first one arrives.
struct StepClock : ICommandDelegate {
    void commandChange(const Model&) override { times.push_back(clock.nsecsElapsed()); }
    QElapsedTimer clock;
    std::vector<qint64> times;
};

// Twenty steps 50 ms apart, each flipping the fade to black, with half the cores kept busy.
void BM_MacroStepJitterUnderLoad(benchmark::State& state)
{
    QTemporaryDir home;
    setenv("HOME", qPrintable(home.path()), 1);
    CommandManager dispatcher;
    ModelManager model;
    MacroManager macros;
    StepClock heard;
    dispatcher.addNetworkDelegate(&heard);
    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    // hardware_concurrency() may return 0 when the count is unknown, and one busy thread is then
    // used.
    const unsigned busy = std::max(1u, std::thread::hardware_concurrency() / 2);
    for (unsigned i = 0; i < busy; ++i)
        load.emplace_back([&stop] {
            // Volatile keeps the compiler from dropping a loop whose result is not used.
            volatile double x = 1.0;
            while (!stop.load(std::memory_order_relaxed))
                x = x * 1.0000001 + 0.5;
        });
    constexpr int steps = 20;
    constexpr int delay = 50;
    double worst = 0.0;
    double sum = 0.0;
    int count = 0;
    for (auto _ : state) {
        macros.clearItems();
        MacroData* macro = macros.createMacro("jitter");
        for (int i = 0; i < steps; ++i) {
            // The values run 1, 0, 1 and so on. Twenty steps end on 0, so the first step of the
            // next run is a change again.
            Model m(CommandType::SwitcherFtb, LayoutType::Switcher, 0, ValueType::Boolean, i % 2 ? "0" : "1");
            m.delayTime = delay;
            m.id = QUuid::createUuid().toString();
            macro->addModel(m);
        }
        heard.times.clear();
        heard.clock.start();
        macros.playMacro();
        waitFor([&] { return int(heard.times.size()) >= steps; }, steps * delay * 4);
        // The last step is heard before playback has necessarily ended, and the next iteration
        // clears the items.
        waitFor([&] { return !macros.isPlaying(); }, 1000);
        for (size_t i = 0; i < heard.times.size(); ++i) {
            // Every step waits before it fires, so the first is due at 50 ms and the third at 150
            // ms.
            const double due = double(i + 1) * delay * 1e6;
            const double off = std::abs(double(heard.times[i]) - due) / 1e6;
            // Waits add up, so each step is measured against its own wait from the one before.
            const double step = i == 0 ? heard.times[0] / 1e6 : (heard.times[i] - heard.times[i - 1]) / 1e6;
            // Steps heard at 52 and 103 ms have step errors of 2 and 1 ms, but drifts of 2 and 3
            // ms.
            worst = std::max(worst, std::abs(step - delay));
            sum += off;
            ++count;
        }
    }
    stop = true;
    // Destroying a thread that is still joinable ends the program, so all are joined once the flag
    // is set.
    for (std::thread& t : load)
        t.join();
    // The listener is destroyed before the dispatcher, which must not keep a pointer to it.
    dispatcher.removeNetworkDelegate(&heard);
    state.counters["worst_step_error_ms"] = worst;
    state.counters["mean_drift_ms"] = count ? sum / count : 0.0;
}
BENCHMARK(BM_MacroStepJitterUnderLoad)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
