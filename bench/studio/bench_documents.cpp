// Document costs: 1,000 objects created in a loaded edit-mode document and destroyed again
// (target: under 100 ms for the thousand), the memory the undo history takes for 1,000 property
// edits (target: under 1 MB).
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace KStudio;

namespace {

// Adds the bytes handed out from malloc's arenas to those in separately mapped blocks. Large
// allocations are mapped on their own, so uordblks alone would miss them.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Holds a current scene ready for creating objects, and takes it down on leaving scope. The
// destructor body runs before the members are destroyed, so the library is still alive when it is
// told to drop the document.
struct LoadedDocument {
    LoadedDocument()
    {
        doc = SceneManager::createSceneManager(true);
        library.setSceneManager(doc);
        scene = doc->createScene(false, true, QSizeF(1920, 1080));
        doc->setCurrentScene(scene);
        doc->afterLoadScene();
    }
    ~LoadedDocument()
    {
        library.setSceneManager(nullptr);
        SceneManager::destorySceneManager(doc);
    }
    // Without a parent argument the object is created with a null parent, which is how both
    // benchmarks here call it.
    BaseEditor* create(const char* kind, BaseEditor* parent = nullptr)
    {
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        return doc->createEditorObject(parent, kind, map, true, true, true);
    }
    LibKinetStudio library;
    SceneManager* doc = nullptr;
    SceneEditor* scene = nullptr;
};

// All iterations share one document. Each makes 500 Text and 500 Group objects, odd indices being
// Text, and holds all 1,000 at once before destroying them in creation order.
void BM_ThousandCreationsAndDestructions(benchmark::State& state)
{
    LoadedDocument d;
    for (auto _ : state) {
        QList<BaseEditor*> made;
        for (int i = 0; i < 1000; ++i)
            made.append(d.create(i % 2 ? "Text" : "Group"));
        for (BaseEditor* object : made)
            d.doc->destroyEditorObject(object, false);
        // Keeps the history from growing from one iteration to the next, which would make later
        // ones dearer. It runs inside the timed loop, so its cost counts too.
        UndoManager::instance()->clear();
    }
}

void BM_UndoMemoryOfThousandEdits(benchmark::State& state)
{
    for (auto _ : state) {
        LoadedDocument d;
        BaseEditor* object = d.create("Text");
        // Taken after the document and the object exist, so their memory stays out of the result.
        const size_t before = heapInUse();
        for (int i = 0; i < 1000; ++i) {
            UndoManager::instance()->beginCollection("Set");
            // The values run from 1 to 1,000 and no two in a row are equal, so each edit is a real
            // change. Each sits in a collection of its own, giving 1,000 separate collections.
            object->setFeather(i + 1);
            UndoManager::instance()->endCollection(true, false);
        }
        state.counters["undo_bytes"] = double(heapInUse() - before);
    }
}

BENCHMARK(BM_ThousandCreationsAndDestructions)->Unit(benchmark::kMillisecond);
// A memory reading needs no repetition, and the counter is overwritten on each pass, so a single
// iteration is enough.
BENCHMARK(BM_UndoMemoryOfThousandEdits)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the variable while QApplication is being constructed, so it has to be set before
    // that. A platform the caller has chosen is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv); // the scenes' graphics scenes need an application
    GraphicsScene::setCanvasSize(QSize(1920, 1080));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
