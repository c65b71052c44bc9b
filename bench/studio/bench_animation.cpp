// Per-frame animation: rendering 10, 100 and 1,000 animated objects at a frame between their
// keyframes (position along the path, rotation, scale, opacity, fill and layer effect each
// re-keyed and blended per call), and one 200-character title whose every character's size,
// spacing, rotation, fill and stroke blend. Target at 1920 x 1080: well under a 16.7 ms frame,
// leaving the frame's compositing its share.
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/keyframe/ChannelEditors.h"
#include "libkinetstudio/media/LiveLayers.h"

#include <QApplication>
#include <QPainterPath>
#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace KStudio;

namespace {

// One scene in a document that the library points at. The destructor detaches the library before
// destroying the document, so the library is not left with a dangling pointer.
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
    // Creates an object in the scene, then a KeyframeManager under it to take its keys. The map is
    // a copy, so a caller can reuse its own for many objects. The result is null when the object
    // made is not an Editor.
    template <class Editor>
    Editor* layer(const QString& kind, QMap<QString, PropertyValue> map = {})
    {
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        BaseEditor* made = doc->createEditorObject(scene, kind, map, false, true, true);
        QMap<QString, PropertyValue> container;
        container.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        doc->createEditorObject(made, "KeyframeManager", container, false, true, true);
        return dynamic_cast<Editor*>(made);
    }
    // addKeyframe is given no frame, so the scene has to be moved to the right one first.
    void key(BaseEditor* object, int type, int frame)
    {
        scene->setCurrentSceneFrame(frame);
        object->addKeyframe(type, true);
    }
    LibKinetStudio library;
    SceneManager* doc = nullptr;
    SceneEditor* scene = nullptr;
};

void BM_RenderAnimatedObjects(benchmark::State& state)
{
    Document d;
    QPainterPath square;
    square.addRect(0, 0, 200, 100);
    QMap<QString, PropertyValue> map;
    map.insert("painterPath", PropertyValue{PT_PAINTER_PATH, QVariant::fromValue(square), QString()});
    QList<ShapeEditor*> shapes;
    for (int i = 0; i < state.range(0); ++i) {
        auto* s = d.layer<ShapeEditor>("Shape", map);
        // Three states at frames 0, 30 and 60. For k = 1 the object stands at x = 100 + i % 50, y
        // = 50, with scale 2, opacity 30 and a shadow distance of 10. The setters come before the
        // keys, so that each key is added with the new values in place. That makes 18 addKeyframe
        // calls an object, all outside the timed loop.
        for (int k = 0; k < 3; ++k) {
            s->setPosition(QPointF(100 * k + i % 50, 50 * k));
            s->setRotate(QVector3D(0, 0, 0.5f * k));
            s->setScale(QVector2D(1 + k, 1 + k));
            s->setOpacity(30 * k);
            s->setFill(FillStyle(FillStyle::Solid, QColor(80 * k, 0, 255 - 80 * k)));
            LayerEffect e;
            e.type = LayerEffect::DropShadow;
            e.dropShadow.distance = 10 * k;
            s->setLayerEffect(e);
            for (int type : {305, 306, 307, 311, 314, 317})
                d.key(s, type, 30 * k);
        }
        shapes << s;
    }
    int frame = 0;
    for (auto _ : state) {
        for (ShapeEditor* s : shapes)
            s->render(frame, 1, false, false);
        // Runs from 0 to 59 and wraps: frames 0 and 30 fall on keys, the others between two of
        // them, and the last key at 60 is approached but not drawn.
        frame = (frame + 1) % 60;
    }
    // Counts objects rather than passes, so the rates of the three sizes can be compared directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RenderTwoHundredCharacterTitle(benchmark::State& state)
{
    Document d;
    auto* title = d.layer<TextEditor>("Text");
    // Four lines of 50 characters, each with a format of its own so that none can share another's.
    // Letters repeat after 26: c = 27 gives B. The spacing also serves as the rotation about z.
    auto text = [](int size, double spacing) {
        Text t;
        for (int l = 0; l < 4; ++l) {
            Text::Line line;
            for (int c = 0; c < 50; ++c) {
                Text::CharFormat f;
                f.text = QChar('A' + c % 26);
                f.font = QFont(QStringLiteral("Liberation Sans"));
                f.font.setPointSize(size);
                f.fill.stops = {{0.0, Qt::white}, {1.0, Qt::gray}};
                f.stroke = StrokeStyle(FillStyle::Solid);
                f.letterSpacing = spacing;
                f.rotation = QVector3D(0, 0, float(spacing));
                line.formats << f;
            }
            t.lines << line;
        }
        return t;
    };
    title->setText(text(40, 0));
    d.scene->setCurrentSceneFrame(0);
    title->addKeyframe(313, true);
    d.scene->setCurrentSceneFrame(50);
    title->addKeyframe(313, true);
    // Both keys were added with the same text; here each gets its own. The one at frame 0 keeps
    // size 40 and spacing 0, the one at 50 gets size 120 and spacing 8, so every character differs
    // between the two.
    for (BaseLayer* k : title->keyframes(313))
        if (auto* keyframe = dynamic_cast<TextPresetEditor*>(k))
            keyframe->setText(keyframe->keyframe() == 0 ? text(40, 0) : text(120, 8));
    int frame = 0;
    for (auto _ : state) {
        title->render(frame, 1, false, false);
        // Stays within 0 to 49, short of the second key, so all frames but 0 need a blend.
        frame = (frame + 1) % 50;
    }
}

} // namespace

// Each Arg is the number of objects, read back as state.range(0).
BENCHMARK(BM_RenderAnimatedObjects)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderTwoHundredCharacterTitle)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must precede the application, which picks its platform plugin when constructed. A platform
    // already set in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv); // the scenes' graphics scenes need an application
    GraphicsScene::setCanvasSize(QSize(1920, 1080));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
