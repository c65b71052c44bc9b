// What a source's thread pays to tell its listeners of a picture: a pass over a listener list
// of 0, 1 and 3 listeners, beside the copy of a mutex-guarded list that the sources made before,
// and a pass while another thread adds and removes a listener of its own.
#include "libcommon/threads/ListenerList.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <thread>

namespace {

struct Listener {
    int calls = 0;
    void call() { ++calls; }
};

void BM_ListenerListPass(benchmark::State& state)
{
    ListenerList<Listener> list;
    Listener listeners[3];
    for (int i = 0; i < state.range(0); ++i)
        list.add(&listeners[i]);
    for (auto _ : state)
        list.forEach([](Listener* l) { l->call(); });
    benchmark::DoNotOptimize(listeners[0].calls);
}
BENCHMARK(BM_ListenerListPass)->Arg(0)->Arg(1)->Arg(3);

void BM_CopiedListPass(benchmark::State& state)
{
    QMutex mutex;
    QList<Listener*> list;
    Listener listeners[3];
    for (int i = 0; i < state.range(0); ++i)
        list.append(&listeners[i]);
    for (auto _ : state) {
        QList<Listener*> copy;
        {
            QMutexLocker lock(&mutex);
            copy = list;
        }
        for (Listener* l : copy)
            l->call();
    }
    benchmark::DoNotOptimize(listeners[0].calls);
}
BENCHMARK(BM_CopiedListPass)->Arg(0)->Arg(1)->Arg(3);

void BM_ListenerListPassWhileAnotherThreadChangesIt(benchmark::State& state)
{
    ListenerList<Listener> list;
    Listener listeners[3], other;
    for (Listener& l : listeners)
        list.add(&l);
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        while (!stop.load()) {
            list.add(&other);
            list.remove(&other);
        }
    });
    for (auto _ : state)
        list.forEach([](Listener* l) { l->call(); });
    stop = true;
    changer.join();
    benchmark::DoNotOptimize(listeners[0].calls);
}
BENCHMARK(BM_ListenerListPassWhileAnotherThreadChangesIt);

} // namespace

BENCHMARK_MAIN();
