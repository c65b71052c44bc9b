// The x264 helper path: the shared-memory round trip of one frame against a peer that only
// answers (the exchange's own cost, expected far below a millisecond per frame), through a
// segment of 512000 bytes (the frame in chunks, copied out by the peer) and through one that
// holds the whole frame (one round, taken where it lies, as the helper takes it), with the CPU
// time of both sides per frame; and whole frames encoded through the real helper (frames per
// second).
//
// Run from the build's bin folder, where the helper is: ./bench_x264_helper

#include "libencoder/codecs/x264/SharedMem.h"
#include "libencoder/codecs/x264/X264CLI.h"
#include "libencoder/codecs/x264/X264Packet.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QString benchKey(const char* tag)
{
    return QStringLiteral("tqbench_%1_%2_").arg(getpid()).arg(tag);
}

// One frame in, a 20-byte header and a packet of packetBytes out, against an answering thread.
void BM_ChannelRoundTrip(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const int frameBytes = width * height * 3 / 2;
    const int packetBytes = frameBytes / 20;
    const bool whole = state.range(2) != 0;
    SharedMem creator;
    if (!creator.initialize(benchKey("rt"), true, whole ? frameBytes : 512000)) {
        state.SkipWithError("no channel");
        return;
    }
    std::atomic<bool> stop{false};
    std::thread peer([&] {
        SharedMem helper;
        if (!helper.initialize(creator.key(), false, 0))
            return;
        helper.setWaitTimeout(0);
        helper.setLivenessCheck([&stop] { return !stop.load(); });
        helper.unlock();
        std::vector<unsigned char> frame(static_cast<size_t>(frameBytes)), packet(size_t(packetBytes), 7);
        unsigned char header[x264packet::kHeaderSize];
        x264packet::Header h;
        h.size = uint32_t(packetBytes);
        x264packet::writeHeader(h, header);
        auto take = [&] { return whole ? helper.readInPlace(frameBytes) != nullptr : helper.read(frame.data(), frameBytes); };
        while (take() && helper.writeHeader(header, sizeof(header)) && helper.write(packet.data(), packetBytes)) {
        }
    });
    creator.waitUntilPeerReady();
    timespec cpuStart{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
    std::vector<unsigned char> frame(size_t(frameBytes), 1), packet(static_cast<size_t>(packetBytes));
    unsigned char header[x264packet::kHeaderSize];
    for (auto _ : state) {
        if (!creator.write(frame.data(), frameBytes) || !creator.readHeader(header, sizeof(header))
            || !creator.read(packet.data(), packetBytes)) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
    timespec cpuEnd{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
    stop = true;
    creator.abort();
    peer.join();
    const double cpu = double(cpuEnd.tv_sec - cpuStart.tv_sec) + double(cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e9;
    // both sides' CPU, per frame
    state.counters["cpu_us"] = benchmark::Counter(cpu * 1e6 / double(std::max<int64_t>(1, state.iterations())));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * (frameBytes + packetBytes));
}
BENCHMARK(BM_ChannelRoundTrip)
    ->ArgNames({"w", "h", "whole"})
    ->Args({1280, 720, 0})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Frames encoded through the helper with the default veryfast/zerolatency settings.
void BM_HelperEncode(benchmark::State& state)
{
    OutputSettings s;
    s.video.codec = "X264";
    s.video.width = int(state.range(0));
    s.video.height = int(state.range(1));
    s.video.frameRate = 30;
    s.video.bitRate = 4000;
    X264CLI codec;
    codec.setBaseKey(benchKey("enc"));
    if (!codec.configure(s)) {
        state.SkipWithError(codec.errorString().toUtf8().constData());
        return;
    }
    const size_t frameBytes = size_t(s.video.width) * s.video.height * 3 / 2;
    std::vector<std::vector<unsigned char>> frames(8, std::vector<unsigned char>(frameBytes, 128));
    for (size_t f = 0; f < frames.size(); ++f)
        for (size_t i = 0; i < size_t(s.video.width) * s.video.height; ++i)
            frames[f][i] = uint8_t((i % size_t(s.video.width)) + f * 13);
    std::vector<unsigned char> out(frameBytes * 4);
    size_t n = 0;
    for (auto _ : state) {
        unsigned size = 0, key = 0;
        long long pts = -1, dts = -1;
        auto& in = frames[n++ % frames.size()];
        if (!codec.encode(in.data(), unsigned(in.size()), 7, out.data(), size, key, pts, dts)) {
            state.SkipWithError("encode failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HelperEncode)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
