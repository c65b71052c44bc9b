// Costs of the content panels, run under a display: the user-interface thread's wait per seek
// of the stinger preview while its slider is dragged over a 1080p clip (target: below one frame
// decode, 40 ms), and the contents browser's rebuild over 300 scene files (time until all are
// shown) and the wait when a kind change stops a running load (at most one file's load).

#include "app/contents/ContentsListDialog.h"
#include "app/contents/StingerItem.h"
#include "bench/app/BenchApp.h"
#include "libwidgets/widgets/lists/ListWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {
QTemporaryDir* g_home = nullptr;

QString clip1080()
{
    const QString path = g_home->filePath("clip1080.mp4");
    if (QFile::exists(path))
        return path;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=30:duration=10", "-c:v",
                            "libx264", "-g", "60", "-pix_fmt", "yuv420p", path});
    ffmpeg.waitForFinished(120000);
    return path;
}

void scenes(int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << g_home->filePath(QString("scene%1.ksprj").arg(i));
        QFile file(paths.last());
        file.open(QIODevice::WriteOnly);
        file.write(R"({"SCENE": {"NAME": "bench"}})");
    }
    QSettings().setValue("ContentsList", QVariantMap{{"Title", paths}});
}
} // namespace

static void BM_StingerSeekWhileDragging(benchmark::State& state)
{
    StingerItem item;
    if (!item.loadMedia(clip1080())) {
        state.SkipWithError("the clip does not open");
        return;
    }
    int percent = 0;
    for (auto _ : state) {
        item.seek(percent);
        percent = (percent + 3) % 101;
    }
}
BENCHMARK(BM_StingerSeekWhileDragging)->Unit(benchmark::kMillisecond)->Iterations(100);

// For comparison: one seek until its frame is there (a whole frame decode after a seek).
static void BM_StingerSeekToFrame(benchmark::State& state)
{
    StingerItem item;
    if (!item.loadMedia(clip1080())) {
        state.SkipWithError("the clip does not open");
        return;
    }
    int percent = 0;
    for (auto _ : state) {
        QEventLoop shown;
        QObject::connect(item.notifier(), &StingerNotifier::frameChanged, &shown, &QEventLoop::quit);
        QTimer::singleShot(2000, &shown, &QEventLoop::quit);
        item.seek(percent);
        shown.exec();
        percent = (percent + 7) % 100;
    }
}
BENCHMARK(BM_StingerSeekToFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

static void BM_ContentsRebuild300(benchmark::State& state)
{
    scenes(300);
    ContentsListDialog dialog;
    for (auto _ : state) {
        dialog.open();
        dialog.waitForLoad();
        if (dialog.mediaList->count() != 300)
            state.SkipWithError("not all scene files are shown");
    }
}
BENCHMARK(BM_ContentsRebuild300)->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_ContentsKindChangeStopsALoad(benchmark::State& state)
{
    scenes(300);
    ContentsListDialog dialog;
    for (auto _ : state) {
        state.PauseTiming();
        dialog.contentsType->setCurrentRow(0);
        dialog.open();
        state.ResumeTiming();
        dialog.contentsType->setCurrentRow(1); // stops the Title load and waits for it
        state.PauseTiming();
        dialog.waitForLoad();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ContentsKindChangeStopsALoad)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    QTemporaryDir home;
    g_home = &home;
    setenv("HOME", qPrintable(home.path()), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(home.path() + "/.config"), 1);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    return runAppBenchmarks(argc, argv);
}
