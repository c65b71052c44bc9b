// Cost of opening the recording setup on the user-interface thread, under a display: showing it
// rebuilds the codec preset picker (which reads the preset folder again) and applies the
// current entry to the form. With 50 entries in the project and 500 stored presets the target
// is under 100 ms from show() to shown.

#include "app/outputs/CodecManager.h"
#include "app/outputs/RecordingSetup.h"
#include "app/project/ContentsSettings.h"
#include "bench/app/BenchApp.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QStringList Codecs{"X264", "H264", "VP8", "MJPEG", "Apple ProRes", "QuickTime Animation (RLE)"};

// A project document held in memory.
class Document : public OutputInterface {
public:
    QJsonObject jsonObject() override { return m_document; }
    void setJsonObject(const QJsonObject& document) override { m_document = document; }
    bool write(const QString& key, const QJsonObject& value) override
    {
        m_document.insert(key, value);
        return true;
    }
    bool write(const QString& key, const QJsonArray& value) override
    {
        m_document.insert(key, value);
        return true;
    }

private:
    QJsonObject m_document;
};

} // namespace

static void BM_RecordingSetupShownWith50EntriesAnd500Presets(benchmark::State& state)
{
    QTemporaryDir root;
    ContentsSettings folders;
    folders.codecProfilesPath = root.path() + "/CodecProfiles";
    QDir().mkpath(folders.codecProfilesPath);
    CodecManager store(folders);
    for (int i = 0; i < 500; ++i) {
        CodecPreset p;
        p.videoCodec()->codec = Codecs.at(i % Codecs.size());
        p.videoCodec()->height = 240 + i;
        store.write(p);
    }
    Document document;
    QJsonArray entries;
    for (int i = 0; i < 50; ++i) {
        CodecPreset p;
        p.videoCodec()->codec = Codecs.at(i % Codecs.size());
        p.videoCodec()->height = 240 + i;
        p.presetName = QString("Recording %1").arg(i + 1);
        *p.container() = "mov";
        p.local()->path = root.path();
        entries.append(RecordingSetup::jsonFromEntry(p));
    }
    document.write("RECORDING", entries);
    RecordingSetup setup(nullptr, &document);
    setup.reloadPresets();
    for (auto _ : state) {
        setup.show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        setup.hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["entries"] = setup.codecPresets().size();
}
BENCHMARK(BM_RecordingSetupShownWith50EntriesAnd500Presets)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return runAppBenchmarks(argc, argv);
}
