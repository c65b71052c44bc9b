// Audio capture to the mixer: the latency from a tone's start (its first samples written to the
// sound server) to the first loud block the audio input source gives the engine's audio
// callback, and the drop-outs (blocks the source had too little sound for, and blocks its ring
// refused) over a continuous tone. The callback runs at the mixer's pace, one 4,096-byte block
// every 21.33 ms. The tone lasts TQ_BENCH_SECONDS seconds (default 60). Runs its own PulseAudio.

#include "BenchServers.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetengine/sources/live/AudioCapture.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

double rms(const unsigned char* block, int bytes)
{
    const auto* s = reinterpret_cast<const int16_t*>(block);
    double sum = 0.0;
    for (int i = 0; i < bytes / 2; ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / (bytes / 2)) / 32768.0;
}

void BM_AudioCaptureToMixer(benchmark::State& state)
{
    const char* env = std::getenv("TQ_BENCH_SECONDS");
    const double seconds = env ? std::atof(env) : 60.0;
    ProjectPreset project;
    MediaPreset preset(project);
    preset.mediaInfo()->kind = EnumType::MediaAudioInput;
    preset.audioDevice()->name = "null";
    preset.audioDevice()->api = 3;
    for (auto _ : state) {
        AudioCapture source(preset);
        if (!source.loadMedia(true)) {
            state.SkipWithError("the audio input did not open the null sink");
            return;
        }
        pa_sample_spec spec{PA_SAMPLE_S16LE, 48000, 2};
        pa_buffer_attr attr{uint32_t(-1), 4096, uint32_t(-1), uint32_t(-1), uint32_t(-1)};
        pa_simple* out = pa_simple_new(nullptr, "bench", PA_STREAM_PLAYBACK, "null", "tone", &spec, nullptr, &attr,
                                       nullptr);
        if (!out) {
            state.SkipWithError("no playback stream");
            return;
        }
        // Half a second of silence first, so the tone's start is clear.
        std::vector<int16_t> silence(2 * 1024, 0), tone(2 * 1024);
        std::atomic<bool> toneStarted{false}, stop{false};
        std::chrono::steady_clock::time_point toneStart;
        std::thread player([&] {
            for (int i = 0; i < 24 && !stop.load(); ++i)
                pa_simple_write(out, silence.data(), silence.size() * 2, nullptr);
            long frame = 0;
            const long total = long(seconds * 48000);
            while (frame < total && !stop.load()) {
                for (int i = 0; i < 1024; ++i, ++frame)
                    tone[2 * i] = tone[2 * i + 1] = int16_t(12000 * std::sin(2 * M_PI * 440.0 * frame / 48000.0));
                if (!toneStarted.load()) {
                    toneStart = std::chrono::steady_clock::now();
                    toneStarted.store(true);
                }
                pa_simple_write(out, tone.data(), tone.size() * 2, nullptr);
            }
        });
        double latencyMs = -1.0;
        long blocks = 0, short_ = 0;
        const auto begin = std::chrono::steady_clock::now();
        auto next = begin;
        const auto end = begin + std::chrono::duration<double>(seconds + 1.0);
        while (std::chrono::steady_clock::now() < end) {
            const bool enough = source.queue().count() >= 4096;
            source.decodeAudio(4096);
            if (toneStarted.load()) {
                if (latencyMs < 0.0 && rms(source.audioBuffer(), 4096) > 0.1)
                    latencyMs =
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - toneStart).count();
                if (latencyMs >= 0.0) {
                    ++blocks;
                    short_ += enough ? 0 : 1;
                }
            }
            next += std::chrono::microseconds(21333);
            std::this_thread::sleep_until(next);
        }
        stop.store(true);
        player.join();
        pa_simple_free(out);
        state.counters["latency_ms"] = latencyMs;
        state.counters["blocks"] = double(blocks);
        state.counters["dropouts"] = double(short_);
        state.counters["ring_drops"] = double(source.queue().drops());
    }
}

BENCHMARK(BM_AudioCaptureToMixer)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchservers::Pulse pulse;
    if (!pulse.ready) {
        std::fprintf(stderr, "PulseAudio did not start\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
