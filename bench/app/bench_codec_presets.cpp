// Costs of the codec preset dialogs on the user-interface thread, under a display: the picker's
// rebuild over a folder of 1,000 preset files (it reads the folder again every time; target
// under 100 ms) and the editor built and shown on a preset (target under 50 ms).

#include "app/outputs/CodecManager.h"
#include "app/outputs/CodecPresetDialog.h"
#include "app/outputs/EncoderListWidget.h"
#include "app/project/ContentsSettings.h"
#include "bench/app/BenchApp.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QStringList Codecs{"X264", "H264", "VP8", "MJPEG", "Apple ProRes", "QuickTime Animation (RLE)"};

ContentsSettings presetFolder(const QString& root, int count)
{
    ContentsSettings folders;
    folders.codecProfilesPath = root + "/CodecProfiles";
    QDir().mkpath(folders.codecProfilesPath);
    CodecManager writer(folders);
    for (int i = 0; i < count; ++i) {
        CodecPreset p;
        p.videoCodec()->codec = Codecs.at(i % Codecs.size());
        p.videoCodec()->height = 240 + i; // every name its own
        p.videoCodec()->bitRate = 1000 + (i % 7) * 500;
        writer.write(p);
    }
    return folders;
}

} // namespace

static void BM_PickerRebuildOver1000Presets(benchmark::State& state)
{
    QTemporaryDir root;
    CodecManager store(presetFolder(root.path(), 1000));
    EncoderListWidget picker;
    picker.initialize(PresetMode::Recording, ~0u, ~0u);
    picker.buildCodecs(~0u, ~0u);
    picker.show();
    for (auto _ : state) {
        picker.buildCodecs();
        benchmark::DoNotOptimize(picker.codecCount());
    }
    state.counters["entries"] = picker.codecCount();
}
BENCHMARK(BM_PickerRebuildOver1000Presets)->Unit(benchmark::kMillisecond);

static void BM_EditorBuiltAndShown(benchmark::State& state)
{
    CodecPreset preset;
    preset.videoCodec()->codec = "X264";
    preset.videoCodec()->width = 1920;
    preset.videoCodec()->height = 1080;
    preset.videoCodec()->frameRate = 30;
    for (auto _ : state) {
        CodecPresetDialog editor(nullptr, PresetMode::Recording, &preset, ~0u, ~0u, ~0u, ~0u);
        editor.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(editor.isVisible());
    }
}
BENCHMARK(BM_EditorBuiltAndShown)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return runAppBenchmarks(argc, argv);
}
