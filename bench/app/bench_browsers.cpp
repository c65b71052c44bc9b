// Costs of the media browsers on the user-interface thread: the stall when a second batch of
// files, or a stop of the running load (as an import or a project change makes), arrives while
// a background load of 50 clips runs, and the load of 8 M/E contents lists of 20 projects.
// Clips are made once by the ffmpeg tool (quadrants, B-frames, 44.1 kHz sound).

#include "app/control/Model.h"
#include "app/media/GfxListWidget.h"
#include "app/media/MediaListWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QStringList clips(int count)
{
    static QStringList made;
    if (made.isEmpty()) {
        const QString first = folder().path() + "/clip0.mp4";
        QProcess::execute("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=s=320x180:r=25:d=1", "-f",
                                     "lavfi", "-i", "sine=f=1000:r=44100:d=1", "-c:v", "libx264", "-bf", "2", "-c:a",
                                     "aac", first});
        made << first;
        for (int i = 1; i < 100; ++i) {
            made << folder().path() + QString("/clip%1.mp4").arg(i);
            QFile::copy(first, made.last());
        }
    }
    return made.mid(0, count);
}

void waitIdle(MediaListWidget& list)
{
    while (list.isLoading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

// The GUI thread's wait when a second batch arrives: the batch follows the running load.
void BM_SecondBatchDuring50ClipLoad(benchmark::State& state)
{
    const QStringList all = clips(52);
    for (auto _ : state) {
        state.PauseTiming();
        MediaListWidget list;
        list.initModelBinding(LayoutType::Clip, 0);
        list.loadMedia(all.mid(0, 50));
        state.ResumeTiming();
        list.loadMedia(all.mid(50, 2));
        state.PauseTiming();
        waitIdle(list);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SecondBatchDuring50ClipLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

// The GUI thread's wait when the running load is stopped (an import, a project change): the
// clip being probed finishes, the rest is dropped.
void BM_StopDuring50ClipLoad(benchmark::State& state)
{
    const QStringList all = clips(50);
    for (auto _ : state) {
        state.PauseTiming();
        MediaListWidget list;
        list.initModelBinding(LayoutType::Clip, 0);
        list.loadMedia(all);
        QElapsedTimer started;
        started.start();
        while (list.listWidget()->count() < 2 && started.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
        list.clearItems();
    }
}
BENCHMARK(BM_StopDuring50ClipLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// 8 M/E browsers each loading a contents list of 20 projects on the GUI thread.
void BM_EightMeListsOf20(benchmark::State& state)
{
    QJsonArray elements;
    for (int i = 0; i < 20; ++i) {
        const QString path = folder().path() + QString("/scene%1.ksprj").arg(i);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("{}");
        elements.append(QJsonObject{{path, 0}});
    }
    std::vector<std::unique_ptr<GfxListWidget>> lists;
    for (int i = 0; i < 8; ++i) {
        lists.push_back(std::make_unique<GfxListWidget>());
        lists.back()->initModelBinding(LayoutType::Me, i);
    }
    for (auto _ : state) {
        for (auto& list : lists) {
            list->clearItems();
            list->loadMedia(elements);
        }
    }
}
BENCHMARK(BM_EightMeListsOf20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
