// The GPU layer compositor's frame at 640 x 360 (margin 100): 1, 10 and 50 objects, each with
// the default drop shadow, painted through the GL paint engine into a multisample canvas.
// "cached" runs in internal mode on a still scene, where the shadow images are kept between
// frames; "uncached" recomputes them every frame (outside internal mode); "animated" marks
// every object changed each frame, as a moving scene does. On llvmpipe only the relative costs
// and the scaling with the object count mean anything. Needs an X display with GL.
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/compositor/GraphicsEffectSlim.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"

#include "libcommon/gl/GLWrappers.h"
#include "libeffect/core/LibEffect.h"
#include "libkinetengine/gpu/TextureManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGLWidget>
#include <QGraphicsScene>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace KStudio;

namespace {

constexpr int kW = 640;
constexpr int kH = 360;

const char* const kPicture =
    "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='24' viewBox='0 0 40 24'>"
    "<rect x='0' y='0' width='20' height='12' fill='#ff0000'/><rect x='20' y='0' width='20' height='12' "
    "fill='#28c85a'/><rect x='0' y='12' width='40' height='12' fill='#1e3cdc' fill-opacity='0.7'/></svg>";

enum Mode { Cached = 0, Uncached = 1, Animated = 2 };

void BM_CompositorShadowedObjects(benchmark::State& state)
{
    const int count = int(state.range(0));
    const Mode mode = Mode(state.range(1));
    GraphicsScene::setCanvasSize(QSize(kW, kH));
    QGLWidget widget;
    widget.makeCurrent();
    LibEffect effects;
    if (!effects.initialize(QSize(kW, kH), 100)) {
        state.SkipWithError("no effect library on this GL");
        return;
    }
    TextureManager textures(4);
    textures.initialize(kW, kH);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("picture.svg");
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(kPicture);
    }
    LibKinetStudio library;
    library.setInternalMode(mode == Cached || mode == Animated);
    SceneManager* doc = SceneManager::createSceneManager(true);
    library.setSceneManager(doc);
    SceneEditor* scene = doc->createScene(false, true, QSizeF(kW, kH));
    doc->setCurrentScene(scene);
    doc->afterLoadScene();
    QList<NodeEditor*> objects;
    for (int i = 0; i < count; ++i) {
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        map.insert("mediaPath", PropertyValue{PT_STRING, path, QString()});
        map.insert("zindex", PropertyValue{PT_INT, i + 1, QString()});
        auto* object = dynamic_cast<NodeEditor*>(doc->createEditorObject(scene, "Svg", map, false, true, true));
        if (!object)
            continue;
        object->setPosition(QPointF(40 + (i * 53) % (kW - 80), 30 + (i * 37) % (kH - 60)));
        object->setDisplayType(true);
        LayerEffect shadow;
        shadow.type = LayerEffect::DropShadow;
        object->setLayerEffect(shadow);
        object->setNeedUpdateCache(true);
        if (auto* slim = dynamic_cast<GraphicsEffectSlim*>(object->graphicsEffect()))
            slim->setServices(&effects, &textures);
        objects.append(object);
    }
    GLFramebufferObjectFormat format;
    format.setAttachment(QGLFramebufferObject::CombinedDepthStencil);
    format.setSamples(4);
    format.setInternalTextureFormat(GL_RGBA8);
    GLFramebufferObject canvas(QSize(kW, kH), format);
    auto frame = [&] {
        canvas.bind();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        canvas.release();
        QPainter painter(&canvas);
        scene->graphicsScene()->render(&painter, QRectF(0, 0, kW, kH), QRectF(0, 0, kW, kH), Qt::IgnoreAspectRatio);
        painter.end();
        glFinish();
    };
    frame(); // the shadow images of the cached run, and every frame-buffer, made once
    for (auto _ : state) {
        if (mode == Animated)
            for (NodeEditor* object : objects)
                object->setNeedUpdateCache(true);
        frame();
    }
    state.counters["objects"] = double(objects.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * objects.size());
    library.setSceneManager(nullptr);
    SceneManager::destorySceneManager(doc);
    GraphicsScene::setCanvasSize(QSize(1920, 1080));
}

BENCHMARK(BM_CompositorShadowedObjects)
    ->ArgsProduct({{1, 10, 50}, {Cached, Uncached, Animated}})
    ->ArgNames({"objects", "mode"})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv); // GL through the X display
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
