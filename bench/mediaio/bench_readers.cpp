// Byte readers: throughput of reading a 16 MB resource in 32 KB reads (the demuxer's pattern)
// from a local file and over HTTP from a server on 127.0.0.1, and the cost of a ranged seek.

#include "libkinetengine/playback/io/FileReader.h"
#include "libkinetengine/playback/io/HttpReader.h"
#include "libkinetengine/tests/LocalHttpServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Two cases read the whole payload through a byte reader until it returns an empty block, once
// from a temporary file and once from an in-process HTTP server. The third keeps one HTTP reader
// open and times a seek plus a short read.
const int kSize = 16 * 1024 * 1024;

QByteArray payload()
{
    // Built once and shared by later calls; returning a QByteArray copies a reference, not 16 MB.
    static const QByteArray bytes(kSize, 'x');
    return bytes;
}

void BM_FileReaderSequential(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.bin");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(payload());
    // Closing flushes the buffered data before a reader opens the file.
    file.close();
    for (auto _ : state) {
        // A new reader per iteration starts at the beginning, so opening is part of the measured
        // time.
        FileReader reader;
        reader.open(path);
        while (!reader.read(32768).isEmpty()) {
        }
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_FileReaderSequential)->Unit(benchmark::kMillisecond);

void BM_HttpReaderSequential(benchmark::State& state)
{
    tqtest::LocalHttpServer server(
        [](const tqtest::HttpRequest& r) { return tqtest::rangeReply(r, payload()); });
    for (auto _ : state) {
        HttpReader reader;
        reader.open(server.url("/data.bin"));
        while (!reader.read(32768).isEmpty()) {
        }
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_HttpReaderSequential)->Unit(benchmark::kMillisecond);

void BM_HttpReaderSeek(benchmark::State& state)
{
    tqtest::LocalHttpServer server(
        [](const tqtest::HttpRequest& r) { return tqtest::rangeReply(r, payload().left(1 << 20)); });
    HttpReader reader;
    reader.open(server.url("/data.bin"));
    long long offset = 1;
    for (auto _ : state) {
        reader.seek(offset, 0);
        benchmark::DoNotOptimize(reader.read(4096));
        // Scatters the offsets repeatably: 1, 7920, 49681 and so on. The modulus leaves room for a
        // full 4096-byte read inside the 1 MB resource. The product can pass 8 billion, hence long
        // long.
        offset = (offset * 7919 + 1) % ((1 << 20) - 4096);
    }
}
BENCHMARK(BM_HttpReaderSeek)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
