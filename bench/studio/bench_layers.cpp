// Layer costs: the memory of one layer's render framebuffer at 1920 x 1080 and 3840 x 2160 (a
// report: "fbo_bytes" is the RGBA8 size, "rss_growth_bytes" what the process grew by under this
// GL); one drag step of the deepest leaf of a ten-deep group tree holding 1,000 leaves (target:
// under 16 ms a move); the Scene queries isLive, isAnimation and isVirtualTexture over 1,000
// layers (target: under 1 ms each). Needs an X display with GL (the test command's Xvfb).
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"

#include "libcommon/gl/GLWrappers.h"

#include <QApplication>
#include <QGLWidget>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

using namespace KStudio;

namespace {

long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

struct Document {
    Document()
    {
        doc = SceneManager::createSceneManager(true);
        library.setSceneManager(doc);
        scene = doc->createScene(false, true, QSizeF(1920, 1080));
        doc->setCurrentScene(scene);
        doc->afterLoadScene();
    }
    ~Document()
    {
        library.setSceneManager(nullptr);
        SceneManager::destorySceneManager(doc);
    }
    NodeEditor* create(const char* kind, BaseEditor* parent)
    {
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        map.insert("zindex", PropertyValue{PT_INT, ++z, QString()});
        return dynamic_cast<NodeEditor*>(doc->createEditorObject(parent, kind, map, false, true, true));
    }
    LibKinetStudio library;
    SceneManager* doc = nullptr;
    SceneEditor* scene = nullptr;
    int z = 0;
};

void BM_RenderFramebufferMemory(benchmark::State& state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    GraphicsScene::setCanvasSize(size);
    QGLWidget widget;
    widget.makeCurrent();
    for (auto _ : state) {
        Document d;
        NodeEditor* layer = d.create("Group", d.scene);
        const long before = residentBytes();
        GLFramebufferObject* fbo = layer->renderFbo();
        fbo->bind();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        fbo->release();
        state.counters["fbo_bytes"] = double(size.width()) * size.height() * 4;
        state.counters["rss_growth_bytes"] = double(residentBytes() - before);
    }
    GraphicsScene::setCanvasSize(QSize(1920, 1080));
}

void BM_DragLeafOfTenDeepTree(benchmark::State& state)
{
    Document d;
    BaseEditor* parent = d.scene;
    NodeEditor* deepest = nullptr;
    for (int level = 0; level < 10; ++level) {
        NodeEditor* group = d.create("Group", parent);
        for (int i = 0; i < 100; ++i) {
            NodeEditor* leaf = d.create("Generator", group);
            leaf->setNativeRect(QRectF(0, 0, 40, 20));
            leaf->setPosition(QPointF(i * 5, level * 7));
            deepest = leaf;
        }
        parent = group;
    }
    int step = 0;
    for (auto _ : state) {
        ++step;
        deepest->setPosition(QPointF(step % 300, step % 200));
    }
}

void BM_SceneQueriesOverThousandLayers(benchmark::State& state)
{
    Document d;
    NodeEditor* group = d.create("Group", d.scene);
    for (int i = 0; i < 1000; ++i)
        d.create(i % 2 ? "Generator" : "Svg", group);
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.scene->isLive());
        benchmark::DoNotOptimize(d.scene->isAnimation());
        benchmark::DoNotOptimize(d.scene->isVirtualTexture());
    }
}

BENCHMARK(BM_RenderFramebufferMemory)->Args({1920, 1080})->Args({3840, 2160})->Iterations(1);
BENCHMARK(BM_DragLeafOfTenDeepTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneQueriesOverThousandLayers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv); // GL through the X display
    GraphicsScene::setCanvasSize(QSize(1920, 1080));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
