// Cost of one audio-mixer block (1024 stereo frames) against the 21.3 ms block period at
// 48 kHz, for a growing number of playing sources: each on a bus's program and forced to the
// program, with both headphone mixes on.

#include "libcommon/audio/AudioMonitor.h"
#include "libkinetengine/audio/AudioMixer.h"
#include "libkinetengine/tests/AudioMixFakes.h"
#include "libkinetengine/tests/ToneSource.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

static void BM_AudioMixerBlock(benchmark::State& state)
{
    const int sources = int(state.range(0));
    std::vector<std::unique_ptr<tqtest::ToneSource>> tones;
    std::vector<std::unique_ptr<tqtest::OneSourceBus>> buses;
    QList<Media*> media;
    QList<IAudioMixBus*> busList;
    for (int i = 0; i < sources; ++i) {
        tones.push_back(std::make_unique<tqtest::ToneSource>(1000 + i, 440.0 + i));
        tones.back()->onHeadphones();
        tones.back()->audioMonitor()->setEnableForcePgm(true);
        buses.push_back(std::make_unique<tqtest::OneSourceBus>());
        buses.back()->program = tones.back().get();
        buses.back()->preview = tones.back().get();
        buses.back()->reportPreset = (i % 2) == 0;
        media.append(tones.back().get());
        busList.append(buses.back().get());
    }
    AudioMonitor preview(2, 1.0f, 0.0f);
    AudioMonitor program(2, 1.0f, 0.0f);
    program.setEenableHeadphone(true);
    preview.setEenableHeadphone(true);
    tqtest::RecordingAudioTargets targets; // nothing active: only the mixes are built
    AudioMixer mixer;
    mixer.setSources(media);
    mixer.setBuses(busList);
    mixer.setMonitors(&preview, &program);
    mixer.setTargets(&targets);
    mixer.setProgramOpacity(0.5);
    mixer.setInitialized(true);
    mixer.setFrameMixed(true);
    std::vector<unsigned char> stream(4096);
    for (auto _ : state) {
        mixer.mix(stream.data(), int(stream.size()));
        benchmark::DoNotOptimize(stream.data());
    }
    state.counters["block_budget_ms"] = 1024.0 * 1000.0 / 48000.0;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AudioMixerBlock)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
