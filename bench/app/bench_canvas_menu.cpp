// The canvas's right-click menu, file drags and preview output on the user-interface thread of
// the standalone studio while its engine renders a 1920 x 1080 scene:
// - the menu built and shown for an object, with every live-input slot (Add Reference and Fill
//   Texture, as in the live program) and 20 capture devices, from the call to the popup on
//   screen: within 50 ms;
// - one drag move of 10 placeholders (snapping against the guides on): within one 60 Hz frame;
// - a canvas paint with the NDI output on (the 1080p read-back and its hand-over) against one
//   with it off.
// Runs under Xvfb with Mesa.

#include "app/studio/KinetStudio.h"
#include "app/studio/canvas/CanvasOutputs.h"
#include "app/studio/canvas/DragDropManager.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/canvas/ViewManager.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libingest/devices/DeviceManager.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/ITornquil.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/model/PropertyValue.h"
#include "libwidgets/style/DarkUX.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QElapsedTimer>
#include <QGLWidget>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Stands in for the live program that the library asks through ITornquil. It has no media to offer
// and effects stay off, so a menu built against it gets a null medium for whatever slot it asks
// about.
struct LiveProgram : ITornquil {
    Media* media(int, int) override { return nullptr; }
    bool enableEffect() override { return false; }
};

// What the benchmarks share. Members are destroyed in reverse order, so the studio goes before the
// device manager whose raw pointer it was given, and the directory goes last. box is only borrowed
// from the scene.
struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<DeviceManager> devices;
    std::unique_ptr<KinetStudio> studio;
    KStudio::BaseEditor* box = nullptr;
};

// Sets up the shared studio at the first call. The order matters: environment and camera lister
// first, then the device manager, then the studio that is handed it, then the scene objects.
Bench& bench()
{
    static Bench made;
    // The studio pointer marks a finished setup: while it is set, a call returns at once, so one
    // benchmark does not pay for the scene again after another.
    if (made.studio)
        return made;
    // Both variables are set before the studio exists, so code that reads them at start-up finds
    // the bench's own directory and machine name.
    qputenv("TQ_NDI_DIRECTORY", made.dir.path().toLocal8Bit());
    qputenv("TQ_NDI_MACHINE", "CANVASBENCH");
    // Replaces the camera search, so the device list has the same length on every machine. Index 0
    // becomes /dev/video-bench0 with the name Camera 1. It has to be in place before initialize()
    // below.
    DeviceManager::setCameraLister([] {
        QList<DeviceManager::CameraEntry> cameras;
        for (int i = 0; i < 20; ++i)
            cameras.append({QByteArray("/dev/video-bench") + QByteArray::number(i), QStringLiteral("Camera %1").arg(i + 1)});
        return cameras;
    });
    made.devices = std::make_unique<DeviceManager>();
    made.devices->initialize(ProjectPreset(), false, false);
    made.studio = std::make_unique<KinetStudio>(nullptr);
    made.studio->initializeGui();
    made.studio->initializeEngine(ProjectPreset(), made.devices.get());
    made.studio->initializeProject(QString());
    using KStudio::PropertyValue;
    KStudio::SceneManager* document = made.studio->sceneManager();
    KStudio::SceneEditor* scene = document->currentScene();
    // Lays 50 rectangles out in rows of ten, 180 apart. For i = 23 the column is 3 and the row 2,
    // which gives (580, 400). The last one, at (1660, 760), still ends inside a 1920 x 1080 scene.
    for (int i = 0; i < 50; ++i) {
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{KStudio::PT_STRING, QString(), QString()});
        map.insert("displayType", PropertyValue{KStudio::PT_BOOL, true, QString()});
        map.insert("size", PropertyValue{KStudio::PT_RECT, QRectF(0, 0, 80, 40), QString()});
        map.insert("position", PropertyValue{KStudio::PT_POINT, QPointF(40 + (i % 10) * 180, 40 + (i / 10) * 180),
                                             QString()});
        KStudio::BaseEditor* object = document->createEditorObject(scene, "RectangleShape", map, false, true, true);
        if (!made.box)
            made.box = object;
    }
    made.studio->resize(1600, 900);
    made.studio->show();
    // Runs the event loop for a fixed three seconds, so that the work queued by showing the window
    // does not fall into the first timed iteration.
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return made;
}

// Takes the samples by value because it sorts them. There must be at least one, since the indexes
// and back() have no meaning on an empty vector. With 30 samples the median is index 15 and the
// 95th percentile index 28, the second slowest. The target counts as met only when that percentile
// lies strictly below it.
void summarise(benchmark::State& state, std::vector<double> ms, double target)
{
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
    state.counters["slowest_ms"] = ms.back();
    state.counters["within_target"] = ms[ms.size() * 95 / 100] < target ? 1 : 0;
}

void BM_ContextMenuShown(benchmark::State& state)
{
    Bench& b = bench();
    LiveProgram live;
    LibKinetStudio* library = LibKinetStudio::instance();
    // The library is one shared instance, so its mode is remembered here and put back after the
    // loop for the benchmarks that follow.
    const bool internal = library->internalMode();
    library->setInternalMode(true);
    library->setTornquil(&live);
    GraphicsView* view = b.studio->graphicsView();
    std::vector<double> shown;
    for (auto _ : state) {
        QElapsedTimer clock;
        double ms = 0;
        QTimer poll;
        poll.setInterval(0);
        // The timer can fire only inside an event loop, so this check runs while contextMenu() is
        // still busy with the open menu. With interval 0 it runs whenever that loop has no other
        // events waiting.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A visible widget may not be on the display yet. Only an exposed window ends the
            // measurement, so the time includes the window system's share.
            if (!menu || !menu->isVisible() || !menu->windowHandle() || !menu->windowHandle()->isExposed())
                return;
            ms = clock.nsecsElapsed() / 1e6;
            poll.stop();
            // Closing the popup ends the wait for the user, so the call can return and the next
            // iteration can start.
            menu->close();
        });
        poll.start();
        clock.start();
        view->contextMenu({b.box});
        shown.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    // The library holds the address of a local variable, so it must be cleared before this
    // function returns.
    library->setTornquil(nullptr);
    library->setInternalMode(internal);
    summarise(state, shown, 50.0);
}
BENCHMARK(BM_ContextMenuShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_DragMoveOfTenPlaceholders(benchmark::State& state)
{
    Bench& b = bench();
    GraphicsView* view = b.studio->graphicsView();
    QList<QUrl> files;
    // The widths run from 160 to 250 pixels, so the placeholders do not all share one size.
    for (int i = 0; i < 10; ++i) {
        const QString path = b.dir.path() + QStringLiteral("/drag%1.png").arg(i);
        QImage image(160 + 10 * i, 90, QImage::Format_ARGB32);
        image.fill(Qt::red);
        image.save(path);
        files << QUrl::fromLocalFile(path);
    }
    QMimeData data;
    data.setUrls(files);
    ViewManager::instance()->snap(true);
    ViewManager::instance()->showGuides(true);
    QWidget* port = view->viewport();
    // A drag has to enter before it can move. The events carry only a pointer to the mime data,
    // which therefore lives until after the leave event.
    QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(port, &enter);
    std::vector<double> moves;
    int step = 0;
    for (auto _ : state) {
        // Each move goes to a new point: step 0 is (400, 300) and step 99 is (697, 498).
        const QPoint at(400 + (step % 200) * 3, 300 + (step % 100) * 2);
        ++step;
        QElapsedTimer clock;
        clock.start();
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(port, &move);
        // sendEvent() returns when the handler is done, so repaints it merely posts are not part
        // of this time.
        const double ms = clock.nsecsElapsed() / 1e6;
        moves.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    // Read while the drag is still in progress, as the leave event below ends it.
    state.counters["placeholders"] = DragDropManager::instance()->dragObjects().size();
    QDragLeaveEvent leave;
    QApplication::sendEvent(port, &leave);
    summarise(state, moves, 16.7);
}
BENCHMARK(BM_DragMoveOfTenPlaceholders)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

// ndi: 1 paints with the NDI output on.
void BM_CanvasPaintWithNdiOutput(benchmark::State& state)
{
    Bench& b = bench();
    GraphicsView* view = b.studio->graphicsView();
    const bool ndi = state.range(0) != 0;
    view->enableNdiOutput(ndi);
    // One untimed paint takes the cost of the first picture after the switch.
    view->viewport()->repaint();
    std::vector<double> paints;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        view->viewport()->repaint();
        view->viewportWidget()->makeCurrent();
        // OpenGL calls may return before the drawing is done. Without this wait the time would
        // cover little more than issuing the commands.
        glFinish();
        const double ms = clock.nsecsElapsed() / 1e6;
        paints.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    // Tells whether the output was really open, as otherwise the figures would not include its
    // cost.
    if (ndi)
        state.counters["output_open"] = view->outputs() && view->outputs()->isOpen() ? 1 : 0;
    view->enableNdiOutput(false);
    state.SetLabel(ndi ? "NDI output on (1080p read-back)" : "outputs off");
    summarise(state, paints, 16.7);
}
BENCHMARK(BM_CanvasPaintWithNdiOutput)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A QSettings object built without arguments finds its store by these two names, so they are
    // set before the studio is created.
    QApplication::setOrganizationName("BrellinBench");
    QApplication::setApplicationName("TornquilBench");
    new DarkUX;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench().studio.reset();
    bench().devices.reset();
    DeviceManager::setCameraLister(nullptr);
    delete DarkUX::instance();
    return 0;
}
