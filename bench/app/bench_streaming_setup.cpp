// Costs of the streaming dialog on the user-interface thread, under a display: the dialog built
// over 200 custom server files and a project of 50 presets (target under 150 ms), and the
// change of destination to "Twitch" with its 45 servers (target under 10 ms). Secrets are kept
// in the memory store.

#include "app/outputs/CodecManager.h"
#include "app/outputs/StreamingManager.h"
#include "app/outputs/StreamingSetup.h"
#include "app/outputs/streaming/BaseWidget.h"
#include "app/outputs/streaming/Ui_StreamingSetup.h"
#include "app/system/CredentialStore.h"
#include "libwidgets/style/DarkUX.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Keeps the document in memory only: setJsonObject replaces the whole of it, while both write
// overloads replace the value under one key and always report success.
class Document : public OutputInterface {
public:
    QJsonObject jsonObject() override { return document; }
    void setJsonObject(const QJsonObject& d) override { document = d; }
    bool write(const QString& key, const QJsonObject& value) override
    {
        document.insert(key, value);
        return true;
    }
    bool write(const QString& key, const QJsonArray& value) override
    {
        document.insert(key, value);
        return true;
    }
    QJsonObject document;
};

struct Setting {
    // The order matters: the memory backend is set before any channel with a key is written, and
    // the codec folder exists before the codec manager writes its X264 preset there.
    Setting()
    {
        CredentialStore::setBackend(CredentialStore::memoryBackend());
        folders.codecProfilesPath = root.path() + "/CodecProfiles";
        folders.streamingProfilesPath = root.path() + "/StreamingProfiles";
        QDir().mkpath(folders.codecProfilesPath);
        codecs = std::make_unique<CodecManager>(folders);
        CodecPreset x264;
        x264.videoCodec()->codec = "X264";
        codecs->write(x264);
        {
            // The writer is gone at the end of this block, before the servers manager is built
            // over the same folders holding all 200 channels.
            StreamingManager writer(folders);
            for (int i = 0; i < 200; ++i) {
                Channel c;
                c.title = QString("Server %1").arg(i);
                c.streamUrl = QString("rtmp://127.0.0.1/live%1").arg(i);
                c.streamKey = QString("key%1").arg(i);
                writer.write(c, OAuth());
            }
        }
        servers = std::make_unique<StreamingManager>(folders);
        QJsonArray presets;
        // Presets 0 to 49 name Server 0 to Server 49, so each refers to a channel written above,
        // and X264 is the codec stored above; channels 50 to 199 have no preset.
        for (int i = 0; i < 50; ++i)
            presets.append(QJsonObject{{"PresetName", QString("Preset %1").arg(i)}, {"Provider", "Custom"},
                                       {"ServerName", QString("Server %1").arg(i)}, {"VideoCodec", "X264"},
                                       {"Url", QString("rtmp://127.0.0.1/live%1").arg(i)}});
        document.document.insert("STREAMING", presets);
    }
    ~Setting()
    {
        // The managers go in reverse order of their creation, and the backend is taken away only
        // after both. Members are destroyed after this body, so the temporary folder outlives the
        // managers.
        servers.reset();
        codecs.reset();
        CredentialStore::setBackend(nullptr);
    }
    QTemporaryDir root;
    ContentsSettings folders;
    std::unique_ptr<CodecManager> codecs;
    std::unique_ptr<StreamingManager> servers;
    Document document;
};

} // namespace

static void BM_DialogBuiltOver200ServersAnd50Presets(benchmark::State& state)
{
    Setting setting;
    for (auto _ : state) {
        // The dialog is a local of the loop body, so its destruction is timed together with its
        // construction; the 200 channels and 50 presets are prepared once, outside the timing.
        StreamingSetup setup(nullptr, &setting.document);
        benchmark::DoNotOptimize(setup.codecPresets().size());
    }
}
BENCHMARK(BM_DialogBuiltOver200ServersAnd50Presets)->Unit(benchmark::kMillisecond);

static void BM_ProviderChangeToTwitch(benchmark::State& state)
{
    Setting setting;
    StreamingSetup setup(nullptr, &setting.document);
    setup.show();
    ComboBox* select = setup.form()->baseWidget->providerSelect;
    const int twitch = select->findText("Twitch");
    const int custom = select->findText("Custom");
    for (auto _ : state) {
        state.PauseTiming();
        // Going back to Custom is untimed but needed: a combo box signals no change when it is set
        // to the index it already has, so a second switch to Twitch would measure nothing.
        select->setCurrentIndex(custom);
        state.ResumeTiming();
        select->setCurrentIndex(twitch);
    }
    // Read after the last pass, which ended on Twitch, so this counts that provider's list.
    state.counters["servers"] = setup.form()->baseWidget->serverSelect->count();
}
BENCHMARK(BM_ProviderChangeToTwitch)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("BrellinBench");
    QApplication::setApplicationName("TornquilBench");
    // Widgets need the application object first. No pointer is kept here; the object is deleted
    // through instance() while the application still exists.
    new DarkUX;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete DarkUX::instance();
    return 0;
}
