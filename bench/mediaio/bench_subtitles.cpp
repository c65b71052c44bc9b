// Subtitle files: parse time of a long file, and the cost of a lookup at playback rate (time
// moving forward by one frame) against lookups that jump around.

#include "libkinetengine/playback/subtitles/AssParser.h"
#include "libkinetengine/playback/subtitles/SrtParser.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// Synthetic SRT and ASS files with evenly spaced cues are written to a temporary directory and
// handed to the parsers. The open cases parse the file afresh in each iteration, while the lookup
// cases parse once before timing and then query the same parser. Both writers build their time
// stamps with the function below, which zero-pads its fields and takes the separator before the
// milliseconds.
QString timeText(int ms, char sep)
{
    // For example, 3725040 ms with a comma gives 01:02:05,040.
    return QString("%1:%2:%3%4%5")
        .arg(ms / 3600000, 2, 10, QChar('0'))
        .arg(ms / 60000 % 60, 2, 10, QChar('0'))
        .arg(ms / 1000 % 60, 2, 10, QChar('0'))
        .arg(sep)
        .arg(ms % 1000, 3, 10, QChar('0'));
}

// cues of 2 s each with 0.5 s gaps.
QString writeSrt(const QTemporaryDir& dir, int cues)
{
    const QString path = dir.filePath("long.srt");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    for (int i = 0; i < cues; ++i) {
        const int start = i * 2500;
        // Both %1 marks take the cue number, which counts from 1. Cue number 2 (i = 1) starts at
        // 2500 ms and ends at 4500 ms.
        file.write(QString("%1\n%2 --> %3\n<i>Line %1</i>\nSecond line\n\n")
                       .arg(i + 1)
                       .arg(timeText(start, ','), timeText(start + 2000, ','))
                       .toUtf8());
    }
    // The file object goes out of scope here, which flushes and closes it before the caller parses
    // the path.
    return path;
}

QString writeAss(const QTemporaryDir& dir, int cues)
{
    const QString path = dir.filePath("long.ass");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, "
               "Effect, Text\n");
    for (int i = 0; i < cues; ++i) {
        const int start = i * 2500;
        // ASS times have one hour digit and hundredths, so mid(1, 10) drops the first and last
        // characters: 00:00:02.500 becomes 0:00:02.50. Nothing is lost, as the times are multiples
        // of 500 ms, and the hour stays below 10 with 2000 cues (about 1 h 23 min).
        file.write(QString("Dialogue: 0,%1,%2,Default,,0,0,0,,{\\an8}Line %3\\NSecond\n")
                       .arg(timeText(start, '.').mid(1, 10), timeText(start + 2000, '.').mid(1, 10))
                       .arg(i)
                       .toUtf8());
    }
    return path;
}

void BM_SrtOpen(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = writeSrt(dir, int(state.range(0)));
    for (auto _ : state) {
        srtparser parser;
        benchmark::DoNotOptimize(parser.open(path));
    }
    // Counting cues as items turns the result into cues per second, so the 100 and 2000 cue runs
    // can be compared directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SrtOpen)->Arg(100)->Arg(2000);

void BM_AssOpen(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = writeAss(dir, int(state.range(0)));
    for (auto _ : state) {
        assparser parser;
        benchmark::DoNotOptimize(parser.open(path));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AssOpen)->Arg(100)->Arg(2000);

// One lookup per 40 ms frame, playing forward.
void BM_SrtLookupPlaying(benchmark::State& state)
{
    QTemporaryDir dir;
    const int cues = int(state.range(0));
    srtparser parser;
    parser.open(writeSrt(dir, cues));
    int t = 0;
    srtparser::Item item;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.get(t, &item));
        // With 2000 cues the time wraps at 5,000,000 ms, so there is one jump backwards per
        // 125,000 lookups. About a fifth of the lookups fall into gaps between cues.
        t = (t + 40) % (cues * 2500);
    }
}
BENCHMARK(BM_SrtLookupPlaying)->Arg(2000);

// Lookups at random times (seeks): most walk many entries.
void BM_SrtLookupRandom(benchmark::State& state)
{
    QTemporaryDir dir;
    const int cues = int(state.range(0));
    srtparser parser;
    parser.open(writeSrt(dir, cues));
    // The fixed seed repeats the same sequence of times in each run, which keeps results
    // comparable.
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> times(0, cues * 2500);
    srtparser::Item item;
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.get(times(rng), &item));
}
BENCHMARK(BM_SrtLookupRandom)->Arg(2000);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
