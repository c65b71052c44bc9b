// The standalone studio left alone: its own engine on its own pulse, the window on a still scene
// (a few shapes and a text), nothing playing. Prints the CPU seconds per second of the process
// over the run in each state (target: at most 0.10 unless given), with where they went by
// thread, the frames the engine counted and mixed, the pictures its scene player drew and the
// canvas's paints:
//   empty     a new scene with nothing on it, the window shown;
//   shown     the still scene, the window shown;
//   minimised the same, the window minimised;
//   dialog    the same, shown, behind the modal Save As dialog;
//   image     a new scene: the still scene with a logo (a still picture file), the window shown;
//   clock     a new scene: the still scene with a clock showing the time to the second (target:
//             at most 0.15; it draws once a second);
//   noise     a new scene: the still scene with animated grain (Noise, "Animated") on one of its
//             shapes; no target: its picture changes at every frame, which the pictures drawn
//             against the engine's frames show.
//
// Run under Xvfb (with the tests' display variables); never run by CTest. Arguments: [seconds]
// per state (default 20).

#include "app/studio/KinetStudio.h"
#include "app/studio/canvas/GraphicsView.h"
#include "bench/app/BenchApp.h"
#include "bench/app/ProcessCpu.h"
#include "bench/app/StudioBench.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libeffect/model/EffectModel.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetstudio/values/FillStyle.h"
#include "libwidgets/style/DarkUX.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QImage>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>


#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using benchapp::waitFor;

constexpr double kTarget = 0.10;
constexpr double kClockTarget = 0.15;

// A few shapes of the canvas and a text, made as the canvas makes them, each one coloured.
void fillStillScene(KStudio::SceneManager* document)
{
    KStudio::SceneEditor* scene = document->currentScene();
    QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
    const struct {
        const char* kind;
        QRectF size;
        QPointF position;
        QColor colour;
    } shapes[] = {
        {"RectangleShape", QRectF(-200, -100, 400, 200), QPointF(400, 300), QColor(220, 40, 40)},
        {"EllipseShape", QRectF(-150, -150, 300, 300), QPointF(1200, 400), QColor(40, 160, 220)},
        {"RectangleShape", QRectF(-500, -60, 1000, 120), QPointF(960, 900), QColor(30, 30, 30, 200)},
        {"StarShape", QRectF(-120, -120, 240, 240), QPointF(1600, 750), QColor(240, 200, 20)},
    };
    for (const auto& shape : shapes) {
        studiobench::Properties map = studiobench::rectangle(shape.size, shape.position);
        KStudio::BaseEditor* object = document->createEditorObject(scene, shape.kind, map, false, true, true);
        if (!object)
            continue;
        studiobench::addKeyframeManager(document, object);
        if (KStudio::PropertyBase* fill = object->getProperty("fill"))
            fill->setVariantValue(QVariant::fromValue(KStudio::FillStyle(1, shape.colour)));
    }
    studiobench::Properties text;
    text.insert("init", KStudio::PropertyValue{KStudio::PT_STRING, QString(), QString()});
    text.insert("displayType", KStudio::PropertyValue{KStudio::PT_BOOL, true, QString()});
    text.insert("position", KStudio::PropertyValue{KStudio::PT_POINT, QPointF(700, 880), QString()});
    if (auto* title = dynamic_cast<KStudio::TextEditor*>(
            document->createEditorObject(scene, "Text", text, false, true, true))) {
        studiobench::addKeyframeManager(document, title);
        title->setPlainText(QStringLiteral("Evening news"));
    }
}

// A new scene of the document, made current and open on the canvas as the scene list does it.
void freshScene(KStudio::SceneManager* document)
{
    QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
    KStudio::SceneEditor* scene = document->createScene(false, true, QSizeF(1920, 1080));
    if (!scene)
        return;
    if (KStudio::SceneEditor* previous = document->currentScene(); previous && previous != scene)
        previous->editorOpen = false;
    document->setCurrentScene(scene);
    scene->editorOpen = true;
    if (KStudio::BaseEditor* root = scene->parentEditor())
        root->zIndexing();
}

// An object of the kind with its properties on the current scene, made as the canvas makes it
// (under the engine's canvas lock) and given its keyframes.
void addObject(KStudio::SceneManager* document, const char* kind, studiobench::Properties map)
{
    QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
    KStudio::BaseEditor* object =
        document->createEditorObject(document->currentScene(), kind, map, false, true, true);
    if (object)
        studiobench::addKeyframeManager(document, object);
}

// A logo of 400 x 200 (a picture file written into folder) at the top right of the scene.
void addLogo(KStudio::SceneManager* document, const QString& folder)
{
    QImage logo(400, 200, QImage::Format_ARGB32);
    logo.fill(QColor(240, 240, 240));
    for (int y = 40; y < 160; ++y)
        for (int x = 40; x < 360; ++x)
            logo.setPixelColor(x, y, QColor(20, 60, 160));
    const QString path = folder + "/logo.png";
    logo.save(path);
    MediaPreset picture;
    picture.mediaInfo()->kind = EnumType::MediaImage;
    picture.mediaInfo()->url = path;
    picture.mediaInfo()->id = path;
    studiobench::Properties map = studiobench::rectangle(QRectF(-200, -100, 400, 200), QPointF(1600, 150));
    map.insert("mediaPreset", KStudio::PropertyValue{KStudio::PT_MEDIA_PRESET, QVariant::fromValue(picture), QString()});
    addObject(document, "Image", map);
}

// A clock showing the time of day to the second, bottom left.
void addClock(KStudio::SceneManager* document)
{
    studiobench::Properties map;
    using KStudio::PropertyValue;
    map.insert("init", PropertyValue{KStudio::PT_STRING, QString(), QString()});
    map.insert("displayType", PropertyValue{KStudio::PT_BOOL, true, QString()});
    map.insert("position", PropertyValue{KStudio::PT_POINT, QPointF(120, 1000), QString()});
    map.insert("clockType", PropertyValue{KStudio::PT_INT, 0, QString()});
    map.insert("formatType", PropertyValue{KStudio::PT_STRING, QStringLiteral("hh:mm:ss"), QString()});
    map.insert("fontFamily", PropertyValue{KStudio::PT_STRING, QStringLiteral("Liberation Sans"), QString()});
    map.insert("fontSize", PropertyValue{KStudio::PT_INT, 60, QString()});
    addObject(document, "Clock", map);
}

// Animated grain (Noise with its defaults: "Animated" on) on the scene's first shape.
void addGrain(KStudio::SceneManager* document)
{
    QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
    KStudio::SceneEditor* scene = document->currentScene();
    KStudio::BaseEditor* shape = nullptr;
    for (KStudio::BaseLayer* layer : scene->displayChildren())
        if (layer->typeName() == QLatin1String("RectangleShape") && (shape = dynamic_cast<KStudio::BaseEditor*>(layer)))
            break;
    if (!shape)
        return;
    studiobench::Properties map;
    map.insert("init", KStudio::PropertyValue{KStudio::PT_STRING, QString(), QString()});
    map.insert("effect", KStudio::PropertyValue{KStudio::PT_EFFECT,
                                                QVariant::fromValue(EffectModel("Noise", "Noise")), QString()});
    document->createEditorObject(shape, "Effect", map, false, true, true);
}

struct Counts {
    double cpu = 0.0;
    QMap<QString, double> threads;
    qint64 rendered = 0;
    qint64 mixed = 0;
    unsigned pictures = 0;
    int paints = 0;
};

Counts countsNow(KinetStudio* studio)
{
    Counts c;
    c.cpu = benchcpu::ownSeconds();
    c.threads = benchcpu::byThread();
    KinetEngine* engine = KinetEngine::instance();
    c.rendered = engine ? engine->framesRendered() : 0;
    c.mixed = engine ? engine->framesMixed() : 0;
    KStudio::SceneManager* document = studio->sceneManager();
    c.pictures = document ? document->sceneFramesDrawn.load() : 0;
    c.paints = studio->graphicsView()->paints();
    return c;
}

// Measures seconds of the event loop (the caller's state already settled) and prints a row;
// a negative target is none.
double measure(const char* state, KinetStudio* studio, int seconds, double target = kTarget)
{
    const Counts start = countsNow(studio);
    QElapsedTimer clock;
    clock.start();
    spin(seconds * 1000);
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    const Counts end = countsNow(studio);
    const double perSecond = (end.cpu - start.cpu) / wall;
    std::printf("  %-9s: %.3f CPU s per s (%.2f CPU s over %.1f s) %s\n", state, perSecond, end.cpu - start.cpu, wall,
                target < 0.0 ? "" : perSecond <= target ? "ok" : "OVER");
    const long long frames = static_cast<long long>(end.rendered - start.rendered);
    const unsigned pictures = end.pictures - start.pictures;
    std::printf("             engine %lld frames, %lld mixed; scene pictures %u (%.2f a frame); canvas paints %d\n",
                frames, static_cast<long long>(end.mixed - start.mixed), pictures,
                frames > 0 ? double(pictures) / double(frames) : 0.0, end.paints - start.paints);
    benchcpu::printThreads(start.threads, end.threads, wall, 13);
    std::fflush(stdout);
    return perSecond;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    useFreshHome(home.path());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QApplication app(argc, argv);
    nameBenchApp();
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    const int settleMs = 3000;

    int result = 1;
    {
        auto studio = std::make_unique<KinetStudio>(nullptr);
        ProjectPreset preset;
        if (!studio->initializeGui() || !studio->initializeEngine(preset, nullptr) ||
            !studio->initializeProject(QString())) {
            std::fprintf(stderr, "the studio did not start\n");
        } else {
            studio->resize(1600, 1000);
            studio->show();
            waitFor([&] { return studio->windowHandle() && studio->windowHandle()->isExposed(); }, 10000);
            std::printf("standalone studio, 1920x1080 scene, window %dx%d, %d s per state (target at most %.2f)\n",
                        studio->width(), studio->height(), seconds, kTarget);
            double worst = 0.0;
            spin(settleMs);
            worst = std::max(worst, measure("empty", studio.get(), seconds));

            fillStillScene(studio->sceneManager());
            spin(settleMs);
            worst = std::max(worst, measure("shown", studio.get(), seconds));

            studio->showMinimized();
            spin(settleMs);
            std::printf("  (minimised: window %s)\n",
                        studio->windowHandle() && studio->windowHandle()->isExposed() ? "still exposed" : "not exposed");
            worst = std::max(worst, measure("minimised", studio.get(), seconds));
            studio->showNormal();
            waitFor([&] { return studio->windowHandle() && studio->windowHandle()->isExposed(); }, 10000);
            spin(settleMs);

            // Save As runs its dialog modally: the measurement runs inside the dialog's own loop,
            // and the dialog is dismissed after it.
            double behind = -1.0;
            QTimer::singleShot(0, [&] {
                waitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
                        10000);
                QWidget* dialog = QApplication::activeModalWidget();
                if (!qobject_cast<QFileDialog*>(dialog)) {
                    std::fprintf(stderr, "no Save As dialog came up\n");
                    return;
                }
                spin(settleMs);
                behind = measure("dialog", studio.get(), seconds);
                static_cast<QDialog*>(dialog)->reject();
            });
            studio->saveSceneAs();
            if (behind >= 0.0)
                worst = std::max(worst, behind);

            // Scenes whose objects bring pictures of their own, each new and alone on the canvas.
            KStudio::SceneManager* document = studio->sceneManager();
            freshScene(document);
            fillStillScene(document);
            addLogo(document, home.path());
            spin(settleMs);
            worst = std::max(worst, measure("image", studio.get(), seconds));

            freshScene(document);
            fillStillScene(document);
            addClock(document);
            spin(settleMs);
            const double clock = measure("clock", studio.get(), seconds, kClockTarget);

            freshScene(document);
            fillStillScene(document);
            addGrain(document);
            spin(settleMs);
            measure("noise", studio.get(), seconds, -1.0);
            std::printf("  worst    : %.3f CPU s per s (target at most %.2f) %s; clock %.3f (target at most %.2f) %s\n",
                        worst, kTarget, worst <= kTarget ? "ok" : "OVER", clock, kClockTarget,
                        clock <= kClockTarget ? "ok" : "OVER");
            std::fflush(stdout);
            result = behind >= 0.0 ? 0 : 1;
        }
    }
    delete DarkUX::instance();
    return result;
}
