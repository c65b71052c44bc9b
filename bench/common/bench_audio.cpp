// CPU audio and field-weaving costs: the audio monitor's 16-bit and float block paths with the
// scalar and the SSE loops, the resampler's real-time factor from 48 kHz to 44.1 kHz stereo, and
// weaving a 1080i UYVY frame pair.
#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/convert/AudioResampler.h"
#include "libcommon/convert/Interlace.h"
#include "libcommon/media/VideoQueue.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

const unsigned int kBlockFrames = 4096;

std::vector<short> stereoSine(unsigned int frames)
{
    std::vector<short> s(frames * 2);
    for (unsigned int i = 0; i < frames; ++i) {
        s[2 * i] = static_cast<short>(20000.0 * std::sin(i * 0.031));
        s[2 * i + 1] = static_cast<short>(15000.0 * std::sin(i * 0.047));
    }
    return s;
}

AudioMonitor::Routines routinesOf(const benchmark::State& state)
{
    return state.range(0) ? AudioMonitor::Routines::Vector : AudioMonitor::Routines::Scalar;
}

// One 4096-frame block of interleaved 16-bit stereo through processing(), in place. The gain is
// toggled every other block so ramps and steady blocks are both measured.
void BM_AudioMonitorStereoBlock16(benchmark::State& state)
{
    AudioMonitor monitor(2, 0.8f, 0.25f);
    monitor.setRoutines(routinesOf(state));
    state.SetLabel(monitor.vectorRoutines() ? "SSE" : "scalar");
    const std::vector<short> source = stereoSine(kBlockFrames);
    std::vector<unsigned char> block(source.size() * 2);
    unsigned long long n = 0;
    for (auto _ : state) {
        std::memcpy(block.data(), source.data(), block.size());
        if ((++n & 1) == 0)
            monitor.setGain(n & 2 ? 0.8f : 0.7f);
        monitor.processing(block.data(), static_cast<unsigned int>(block.size()));
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlockFrames);
}
BENCHMARK(BM_AudioMonitorStereoBlock16)->ArgName("sse")->Arg(0)->Arg(1);

// The planar float path alone, steady unity gain (no ramps; the samples keep their values, so
// repeated blocks never sink into denormals).
void BM_AudioMonitorStereoBlockFloat(benchmark::State& state)
{
    AudioMonitor monitor(2, 1.0f, 0.0f);
    monitor.setRoutines(routinesOf(state));
    state.SetLabel(monitor.vectorRoutines() ? "SSE" : "scalar");
    std::vector<float> left(kBlockFrames, 0.5f), right(kBlockFrames, -0.25f);
    float* buffers[2] = {left.data(), right.data()};
    monitor.process(buffers, kBlockFrames, 0); // consume the fade-in
    for (auto _ : state) {
        monitor.process(buffers, kBlockFrames, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlockFrames);
}
BENCHMARK(BM_AudioMonitorStereoBlockFloat)->ArgName("sse")->Arg(0)->Arg(1);

// 48 kHz signed 16-bit stereo to 44.1 kHz float planar stereo, in 1024-frame blocks. The
// "realtime" counter is seconds of audio converted per second of processing.
void BM_AudioResampler48kTo44k1Stereo(benchmark::State& state)
{
    AudioResampler resampler(AudioFloatPlanar, 44100, LayoutStereo);
    AudioInfo in; // 48000 Hz, s16, stereo
    if (!resampler.initialize(&in)) {
        state.SkipWithError("resampler refused its set-up");
        return;
    }
    const unsigned int frames = 1024;
    const std::vector<short> source = stereoSine(frames);
    const unsigned char* planes[1] = {reinterpret_cast<const unsigned char*>(source.data())};
    unsigned char* out[8] = {};
    unsigned int produced = 0;
    unsigned long long delay = 0;
    for (auto _ : state) {
        resampler.resample(out, &produced, &delay, planes, frames);
        benchmark::DoNotOptimize(out[0]);
    }
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * frames / 48000.0, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_AudioResampler48kTo44k1Stereo);

// One 1080i output from a pair of 1920x1080 UYVY frames (the frames point at prepared buffers,
// so only the weaving is measured).
void BM_InterlaceWeave1080iUyvyPair(benchmark::State& state)
{
    const int w = 1920, h = 1080;
    std::vector<unsigned char> first(w * h * 2, 0x40), second(w * h * 2, 0xC0);
    Interlace filter;
    filter.initialize(1, EnumType::UYVY, w, h, false);
    for (auto _ : state) {
        filter.filterFrame(new VideoQueue(first.data(), w, h, EnumType::UYVY, false, nullptr), false);
        const bool ready =
            filter.filterFrame(new VideoQueue(second.data(), w, h, EnumType::UYVY, false, nullptr), false);
        benchmark::DoNotOptimize(ready);
        benchmark::DoNotOptimize(filter.buffer);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(w) * h * 2);
    state.counters["pairs"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InterlaceWeave1080iUyvyPair);

} // namespace

BENCHMARK_MAIN();
