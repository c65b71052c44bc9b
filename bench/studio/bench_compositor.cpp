// The GPU layer compositor's frame at 640 x 360 (margin 100): 1, 10 and 50 objects, each with
// the default drop shadow, painted through the GL paint engine into a multisample canvas.
// "cached" runs in internal mode on a still scene, where the shadow images are kept between
// frames; "uncached" recomputes them every frame (outside internal mode); "animated" marks
// every object changed each frame, as a moving scene does. On llvmpipe only the relative costs
// and the scaling with the object count mean anything. Needs an X display with GL.
// BM_CompositorShadowedGroups: a 1920 x 1080 frame of 10 and 50 groups, each holding a picture
// and carrying the default drop shadow, as the scene player draws it (each group composited in
// its own frame-buffer); "target_ms" is one frame at 60 frames a second.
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

// The canvas size of the shadowed-objects case. The group case declares its own W and H, so
// changing these two leaves it alone.
constexpr int kW = 640;
constexpr int kH = 360;

// The upper half is opaque and the lower half is drawn at 0.7 opacity, so a layer made from it
// holds both solid and partly transparent pixels for the shadow to work from.
const char* const kPicture =
    "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='24' viewBox='0 0 40 24'>"
    "<rect x='0' y='0' width='20' height='12' fill='#ff0000'/><rect x='20' y='0' width='20' height='12' "
    "fill='#28c85a'/><rect x='0' y='12' width='40' height='12' fill='#1e3cdc' fill-opacity='0.7'/></svg>";

// The values travel as the second benchmark argument and are cast back with Mode(state.range(1)),
// so they must stay plain integers that match the list given at registration. Cached and Animated
// both run in internal mode and differ only in the flag set before each timed frame.
enum Mode { Cached = 0, Uncached = 1, Animated = 2 };

// The document, effects and canvas are built once and only frame() is timed. The order of the
// locals matters: they are destroyed in reverse, so the canvas, the textures and the effects go
// while the widget that owns the GL context still exists.
void BM_CompositorShadowedObjects(benchmark::State& state)
{
    const int count = int(state.range(0));
    const Mode mode = Mode(state.range(1));
    GraphicsScene::setCanvasSize(QSize(kW, kH));
    QGLWidget widget;
    widget.makeCurrent();
    LibEffect effects;
    // Runs with the widget's context current. On failure the case is reported as skipped, and the
    // return comes before a document has been created, so there is none to destroy.
    if (!effects.initialize(QSize(kW, kH), 100)) {
        state.SkipWithError("no effect library on this GL");
        return;
    }
    TextureManager textures(4);
    textures.initialize(kW, kH);
    // The directory is deleted together with this object, so it has to stay in scope for as long
    // as the scene's objects may read the picture from it.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("picture.svg");
    {
        // The inner block destroys the QFile, which flushes and closes it. Without that the
        // picture could still sit in the write buffer when the first object is given its path.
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
        // Starts at 1 and differs for each object, so the stacking order does not rest on ties.
        map.insert("zindex", PropertyValue{PT_INT, i + 1, QString()});
        // The cast gives null when creation fails or yields another type. Such an object is
        // skipped, which is why the counters further down use objects.size() and not count.
        auto* object = dynamic_cast<NodeEditor*>(doc->createEditorObject(scene, "Svg", map, false, true, true));
        if (!object)
            continue;
        // Scatters the objects the same way in each run, with x in 40 to 599 and y in 30 to 329.
        // For i = 11, 583 % 560 = 23 gives x = 63 and 407 % 300 = 107 gives y = 137. The steps
        // share no factor with the ranges, so 50 objects get 50 different places.
        object->setPosition(QPointF(40 + (i * 53) % (kW - 80), 30 + (i * 37) % (kH - 60)));
        object->setDisplayType(true);
        LayerEffect shadow;
        shadow.type = LayerEffect::DropShadow;
        object->setLayerEffect(shadow);
        object->setNeedUpdateCache(true);
        // The effect is looked up after setLayerEffect, and the cast passes over an object that
        // carries no effect of this class. It is handed the addresses of two locals, so the
        // document must be destroyed before this function returns.
        if (auto* slim = dynamic_cast<GraphicsEffectSlim*>(object->graphicsEffect()))
            slim->setServices(&effects, &textures);
        objects.append(object);
    }
    GLFramebufferObjectFormat format;
    // Qt's GL paint engine uses the stencil buffer for clipping and for filling complex paths, so
    // a colour-only canvas would not do.
    format.setAttachment(QGLFramebufferObject::CombinedDepthStencil);
    format.setSamples(4);
    format.setInternalTextureFormat(GL_RGBA8);
    GLFramebufferObject canvas(QSize(kW, kH), format);
    // One whole frame: clear, render at a scale of 1 to 1, then wait. The clear binds the canvas
    // by itself and releases it again before QPainter takes it over.
    auto frame = [&] {
        canvas.bind();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        canvas.release();
        QPainter painter(&canvas);
        scene->graphicsScene()->render(&painter, QRectF(0, 0, kW, kH), QRectF(0, 0, kW, kH), Qt::IgnoreAspectRatio);
        // Ending the painter before glFinish hands over what the paint engine still holds.
        // glFinish then blocks until the GL has drawn it, so the time covers the drawing and not
        // just the queueing of commands.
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
    // Counts objects drawn, not frames: 20 iterations over 50 objects are 1,000 items, which lets
    // the rates of different object counts be compared directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * objects.size());
    // The library lets go of the document first, so that it is not left holding a pointer to a
    // destroyed one.
    library.setSceneManager(nullptr);
    SceneManager::destorySceneManager(doc);
    // The canvas size is static and outlives this case, so it is put back to 1920 x 1080 for
    // whatever runs next.
    GraphicsScene::setCanvasSize(QSize(1920, 1080));
}

// The product gives nine cases, each object count with each mode. The first list arrives as
// range(0) and the second as range(1).
BENCHMARK(BM_CompositorShadowedObjects)
    ->ArgsProduct({{1, 10, 50}, {Cached, Uncached, Animated}})
    ->ArgNames({"objects", "mode"})
    ->Unit(benchmark::kMillisecond);

// Follows the same plan as the object case, but nests each picture in a group and puts the shadow
// on the group, so the effect applies to a composited subtree. Internal mode is left as the
// library sets it.
void BM_CompositorShadowedGroups(benchmark::State& state)
{
    constexpr int W = 1920;
    constexpr int H = 1080;
    const int count = int(state.range(0));
    GraphicsScene::setCanvasSize(QSize(W, H));
    QGLWidget widget;
    widget.makeCurrent();
    LibEffect effects;
    if (!effects.initialize(QSize(W, H), 100)) {
        state.SkipWithError("no effect library on this GL");
        return;
    }
    TextureManager textures(4);
    textures.initialize(W, H);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("picture.svg");
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(kPicture);
    }
    LibKinetStudio library;
    SceneManager* doc = SceneManager::createSceneManager(true);
    library.setSceneManager(doc);
    SceneEditor* scene = doc->createScene(false, true, QSizeF(W, H));
    doc->setCurrentScene(scene);
    doc->afterLoadScene();
    // Takes null and objects without a slim effect and does nothing for them, so callers need not
    // test first. It captures the effects and textures by reference, so both must outlive the
    // objects served.
    auto serve = [&](BaseEditor* object) {
        if (auto* slim = object ? dynamic_cast<GraphicsEffectSlim*>(object->graphicsEffect()) : nullptr)
            slim->setServices(&effects, &textures);
    };
    // One counter numbers groups and pictures alike: the first pair gets 1 and 2, the second 3 and
    // 4, so no two objects share a value.
    int z = 0;
    int made = 0;
    for (int i = 0; i < count; ++i) {
        QMap<QString, PropertyValue> groupMap;
        groupMap.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        groupMap.insert("zindex", PropertyValue{PT_INT, ++z, QString()});
        auto* group = dynamic_cast<NodeEditor*>(doc->createEditorObject(scene, "Group", groupMap, false, true, true));
        if (!group)
            continue;
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        map.insert("mediaPath", PropertyValue{PT_STRING, path, QString()});
        map.insert("zindex", PropertyValue{PT_INT, ++z, QString()});
        auto* object = dynamic_cast<NodeEditor*>(doc->createEditorObject(group, "Svg", map, false, true, true));
        if (!object)
            continue;
        object->setScale(QVector2D(4, 4));
        // The picture is placed inside its group while the group keeps its own position. For i =
        // 11, 1903 % 1720 = 183 gives x = 283 and 1067 % 920 = 147 gives y = 227.
        object->setPosition(QPointF(100 + (i * 173) % (W - 200), 80 + (i * 97) % (H - 160)));
        LayerEffect shadow;
        shadow.type = LayerEffect::DropShadow;
        group->setLayerEffect(shadow);
        serve(group);
        serve(object);
        // Reached only when both the group and its picture exist, so the "groups" counter reports
        // complete pairs.
        ++made;
    }
    GLFramebufferObjectFormat format;
    format.setAttachment(QGLFramebufferObject::CombinedDepthStencil);
    format.setSamples(4);
    format.setInternalTextureFormat(GL_RGBA8);
    GLFramebufferObject canvas(QSize(W, H), format);
    auto frame = [&] {
        canvas.bind();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        canvas.release();
        // Called before the painter opens and inside the timed frame, so its walk over the scene
        // is part of the reported cost.
        GraphicsEffectSlim::enableWhereNeeded(scene);
        QPainter painter(&canvas);
        scene->graphicsScene()->render(&painter, QRectF(0, 0, W, H), QRectF(0, 0, W, H), Qt::IgnoreAspectRatio);
        painter.end();
        glFinish();
    };
    frame(); // every frame-buffer made once
    for (auto _ : state)
        frame();
    state.counters["groups"] = double(made);
    // A constant of about 16.67, printed beside the measured time for comparison. Nothing here
    // fails when a frame takes longer.
    state.counters["target_ms"] = 1000.0 / 60.0;
    library.setSceneManager(nullptr);
    SceneManager::destorySceneManager(doc);
    GraphicsScene::setCanvasSize(QSize(1920, 1080));
}

BENCHMARK(BM_CompositorShadowedGroups)->Arg(10)->Arg(50)->ArgNames({"groups"})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the first QGLWidget. The benchmarks create theirs inside
    // RunSpecifiedBenchmarks, which comes later.
    QApplication app(argc, argv); // GL through the X display
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
