// Scene file costs: loading a package of 1,000 objects (target: under 1 s), and saving a package
// with 500 MB of media against cp of the same files (target: at most twice cp's time; the
// "rss_growth_mb" counter shows the memory the save added, which must not follow the media);
// and loading scene files of 1,000 and 3,000 groups, each inside the one before ("nested") or
// side by side ("flat"), each with a position (target: nested about as fast as flat).
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace KStudio;

namespace {

// Times the loading and saving of scene files through the scene manager. Each benchmark prepares
// its input in a temporary directory; the load benchmarks then open a new document for each load,
// while the save benchmark writes one document again and again. The save is set beside a cp of the
// same media, with the process's peak memory read before and after it. The group and package
// benchmarks report their own measured time, which keeps preparation and teardown out of the
// result.
long maxRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux this is the peak resident size in kilobytes. A peak never falls, so the difference
    // of two readings shows only growth beyond the earlier peak.
    return usage.ru_maxrss;
}

// A library with one scene manager registered for the lifetime of the struct. The library is a
// member, so it is still alive while the destructor's body runs.
struct NewDocument {
    NewDocument()
    {
        doc = SceneManager::createSceneManager(true);
        library.setSceneManager(doc);
    }
    ~NewDocument()
    {
        // Unregistered before it is destroyed, so the library is not left holding a pointer to a
        // dead manager.
        library.setSceneManager(nullptr);
        SceneManager::destorySceneManager(doc);
    }
    void newScene()
    {
        // The scene is created, made current and then finished with afterLoadScene, in that order.
        // Documents that only load a file skip this method, and their scene member stays null.
        scene = doc->createScene(false, true, QSizeF(1920, 1080));
        doc->setCurrentScene(scene);
        doc->afterLoadScene();
    }
    BaseEditor* create(const char* kind, BaseEditor* parent, int z)
    {
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        map.insert("zindex", PropertyValue{PT_INT, z, QString()});
        return doc->createEditorObject(parent, kind, map, false, true, true);
    }
    LibKinetStudio library;
    SceneManager* doc = nullptr;
    SceneEditor* scene = nullptr;
};

void BM_LoadThousandObjects(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString package = dir.filePath("thousand.ksprj");
    {
        // The inner block ends this document before the timed loop, so the loads do not run beside
        // the one that wrote the package.
        NewDocument d;
        d.newScene();
        int z = 0;
        // 100 groups with 9 children each make 1,000 objects. Odd i gives a Text, so each group
        // holds 4 texts and 5 images, and z runs from 1 to 1,000 without repeats.
        for (int g = 0; g < 100; ++g) {
            BaseEditor* group = d.create("Group", d.scene, ++z);
            for (int i = 0; i < 9; ++i)
                d.create(i % 2 ? "Text" : "Image", group, ++z);
        }
        if (!d.doc->saveScene(package))
            state.SkipWithError("the package could not be saved");
    }
    for (auto _ : state) {
        // Creating and ending the document is part of the time here, unlike in BM_LoadGroups.
        NewDocument d;
        if (d.doc->loadScene(package) != 1)
            state.SkipWithError("the package did not load");
    }
}

QByteArray groupsFile(int count, bool nested)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scene version=\"KinetStudio 1.0\">\n"
                      "  <Object name=\"R\" typename=\"Root\">\n  </Object>\n"
                      "  <Object name=\"S\" typename=\"Scene\" parentnode=\"R\">\n  </Object>\n";
    for (int i = 0; i < count; ++i) {
        // With three nested groups, G0 hangs under S, G1 under G0 and G2 under G1; flat, all three
        // hang under S. Either way a parent is written before its children, and the number of
        // objects is the same, so a difference in load time comes from the depth.
        const QByteArray parent = nested && i > 0 ? "G" + QByteArray::number(i - 1) : QByteArray("S");
        text += "  <Object name=\"G" + QByteArray::number(i) + "\" typename=\"Group\" parentnode=\"" + parent +
                "\">\n    <Property id=\"position\" type=\"27\" value=\"0.01 0.02\"></Property>\n  </Object>\n";
    }
    return text + "</Scene>\n";
}

void BM_LoadGroups(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool nested = state.range(1) != 0;
    QTemporaryDir dir;
    const QString path = dir.filePath("groups.scene");
    {
        // The file is closed, and so flushed, at the end of this block, before loadScene opens it
        // by its path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(groupsFile(count, nested)) < 0) {
            state.SkipWithError("cannot write the scene file");
            return;
        }
    }
    for (auto _ : state) {
        NewDocument d;
        QElapsedTimer timer; // the load alone, not the document's end
        timer.start();
        if (d.doc->loadScene(path) != 1)
            state.SkipWithError("the scene file did not load");
        // Manual time is given in seconds: 250,000,000 ns becomes 0.25.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["groups"] = count;
}

void BM_SavePackageOf500MBAgainstCp(benchmark::State& state)
{
    QTemporaryDir dir;
    QStringList media;
    // One MiB, written 100 times into each of 5 files, gives 500 MiB while only this block is held
    // in memory.
    QByteArray block(1 << 20, 'm');
    for (int f = 0; f < 5; ++f) {
        const QString path = dir.filePath(QString("clip%1.bin").arg(f));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the media");
            return;
        }
        for (int mb = 0; mb < 100; ++mb)
            file.write(block);
        media.append(path);
    }
    NewDocument d;
    d.newScene();
    for (const QString& path : media)
        d.doc->addMediaPath(path);
    for (auto _ : state) {
        // The old copy is removed before the timer starts, so cp creates new files in each
        // iteration and the removal is not counted.
        QDir(dir.filePath("copy")).removeRecursively();
        QDir().mkpath(dir.filePath("copy"));
        QElapsedTimer cpTimer;
        cpTimer.start();
        // execute waits for cp to end, so the timer covers the whole copy. cp is a separate
        // process, and its memory does not enter the readings below.
        QProcess::execute("cp", media + QStringList{dir.filePath("copy")});
        const double cpMs = double(cpTimer.nsecsElapsed()) / 1e6;

        const long rssBefore = maxRssKb();
        QElapsedTimer saveTimer;
        saveTimer.start();
        if (!d.doc->saveScene(dir.filePath("big.ksprj")))
            state.SkipWithError("the package could not be saved");
        const double saveMs = double(saveTimer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(saveMs / 1000);
        // The counters are assigned, not added up, so the report shows those of the last
        // iteration. A cp of 400 ms and a save of 700 ms give a ratio of 1.75, within the target
        // of 2.
        state.counters["cp_ms"] = cpMs;
        state.counters["save_ms"] = saveMs;
        state.counters["ratio"] = saveMs / cpMs;
        state.counters["rss_growth_mb"] = double(maxRssKb() - rssBefore) / 1024;
        // Removed so that the next iteration writes a new package instead of replacing this one.
        QFile::remove(dir.filePath("big.ksprj"));
    }
}

BENCHMARK(BM_LoadThousandObjects)->Unit(benchmark::kMillisecond);
// Two sizes times two layouts make four runs; range(0) is the group count and range(1) the nested
// flag.
BENCHMARK(BM_LoadGroups)
    ->ArgsProduct({{1000, 3000}, {0, 1}})
    ->ArgNames({"groups", "nested"})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePackageOf500MBAgainstCp)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before the application is constructed, which is when Qt reads it; a value from the
    // caller's environment wins.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv); // the scenes' graphics scenes need an application
    GraphicsScene::setCanvasSize(QSize(1920, 1080));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
