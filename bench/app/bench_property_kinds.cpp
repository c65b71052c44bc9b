// Costs of the Property group's item pages on the user-interface thread: switching the shown
// object through one object of every kind the group has a page for (the panel presents it, the
// group shows the kind's page and loads it), and a capture object's page loading with 32 devices
// in the studio's catalogue. Each should stay within 50 ms.
// The window runs standalone on its own engine (Xvfb and Mesa are enough).

#include "app/studio/KinetStudio.h"
#include "app/studio/itempages/VideoCaptureProperty.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/propertypages/PropertyUi.h"
#include "bench/app/StudioBench.h"
#include "libingest/devices/DeviceManager.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/model/PropertyValue.h"
#include "libwidgets/style/DarkUX.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using studiobench::Document;
using studiobench::Properties;
using KStudio::PropertyValue;

// One object per kind the Property group shows, in a scene opened in the window.
struct Kinds {
    // The document is freed by the deleter given here. The pointers in objects are not freed by
    // this struct and are only good while the document lives.
    Document document{nullptr, KStudio::SceneManager::destorySceneManager};
    QList<KStudio::BaseEditor*> objects;
};

// Builds the document, fills its current scene and opens it in the window. The window gets the
// plain pointer while the returned Kinds carries the ownership, so the caller has to keep that
// value for as long as the scene is open.
Kinds oneOfEveryKind(KinetStudio* window)
{
    Kinds made;
    made.document = studiobench::sceneDocument(true);
    KStudio::SceneEditor* scene = made.document->currentScene();
    // PolygonShape is listed twice, the second time with starShape set, so the polygon is
    // presented both plain and as a star.
    const struct {
        const char* type;
        Properties extra;
    } kinds[] = {{"Media", {}},
                 {"Shape", {}},
                 {"RectangleShape", {}},
                 {"EllipseShape", {}},
                 {"PolygonShape", {}},
                 {"PolygonShape", {{"starShape", PropertyValue{KStudio::PT_BOOL, true, QString()}}}},
                 {"Text", {}},
                 {"WebBrowser", {}},
                 {"Chat", {}},
                 {"ScreenCapture", {}},
                 {"VideoCapture", {}},
                 {"AudioCapture", {}},
                 {"Image", {}},
                 {"Clip", {}},
                 {"Ndi", {}},
                 {"NetStream", {}},
                 {"HlsStream", {}},
                 {"ScrollText", {}},
                 {"Clock", {}}};
    int at = 0;
    for (const auto& kind : kinds) {
        // Lays the objects out 16 to a row, 90 apart both ways: the first is at (100, 100), the
        // eighteenth (at = 17) at column 1 of row 1, which is (190, 190).
        Properties map = studiobench::rectangle(QRectF(-40, -30, 80, 60), QPointF(100 + 90 * (at % 16), 100 + 90 * (at / 16)),
                                                kind.extra);
        ++at;
        // A kind that yields no object is left out, though its grid place stays used. The "kinds"
        // counter then falls below the table's 19 rows.
        KStudio::BaseEditor* object = made.document->createEditorObject(scene, kind.type, map, false, true, true);
        if (object)
            made.objects << object;
    }
    window->openScene(made.document.get(), QUrl());
    return made;
}

void BM_SwitchTheSelectionThroughEveryKind(benchmark::State& state)
{
    KinetStudio* window = studiobench::studio(true);
    Kinds kinds = oneOfEveryKind(window);
    PropertyView* panel = window->propertyView();
    KStudio::MultiSelEditor* selection = kinds.document->currentScene()->getSelection();
    // Collects the distinct group values seen, so kinds that share a page count once and the
    // counter can be lower than "kinds".
    QSet<int> pagesShown;
    int next = 0;
    for (auto _ : state) {
        KStudio::BaseEditor* object = kinds.objects.at(next++ % kinds.objects.size());
        selection->clearSelection();
        selection->setSelection({object});
        panel->presentView(object);
        // Part of the timed step: work the switch leaves in the event queue is paid for here and
        // not in the next iteration.
        QCoreApplication::processEvents();
        pagesShown.insert(panel->propertyPage()->currentGroup());
    }
    state.counters["kinds"] = kinds.objects.size();
    state.counters["pages_shown"] = pagesShown.size();
}
// Five rounds through the table's 19 rows. The reported time is the mean over all the kinds, so
// one slow page is diluted in it.
BENCHMARK(BM_SwitchTheSelectionThroughEveryKind)->Unit(benchmark::kMillisecond)->Iterations(19 * 5);

QList<DeviceManager::CameraEntry> cameras()
{
    QList<DeviceManager::CameraEntry> list;
    for (int i = 0; i < 32; ++i)
        list.append({QByteArray("/dev/video-bench") + QByteArray::number(i), QStringLiteral("Bench Camera %1").arg(i)});
    return list;
}

// Members are destroyed in reverse order: the document, then the window, then the devices the
// window was given. closeCaptureWindow keeps the same order, so moving a member changes what
// outlives what.
struct CaptureWindow {
    std::unique_ptr<DeviceManager> devices;
    std::unique_ptr<KinetStudio> window;
    Document document{nullptr, KStudio::SceneManager::destorySceneManager};
    KStudio::BaseEditor* capture = nullptr;
};

// Builds a window of its own instead of using studiobench::studio(), because it has to be
// initialised with this DeviceManager. The camera lister is set before the manager exists, so no
// listing by it can come from the machine's real devices.
void openCaptureWindow(CaptureWindow& made)
{
    studiobench::release();
    DeviceManager::setCameraLister(cameras);
    made.devices = std::make_unique<DeviceManager>();
    made.devices->initialize(ProjectPreset(), false, false);
    made.window = std::make_unique<KinetStudio>(nullptr);
    made.window->initializeGui();
    made.window->initializeEngine(ProjectPreset(), made.devices.get());
    made.window->initializeProject(QString());
    made.document = studiobench::sceneDocument(true);
    KStudio::SceneEditor* scene = made.document->currentScene();
    Properties map = studiobench::rectangle(QRectF(-40, -30, 80, 60), QPointF(200, 200));
    made.capture = made.document->createEditorObject(scene, "VideoCapture", map, false, true, true);
    made.window->openScene(made.document.get(), QUrl());
    scene->getSelection()->setSelection({made.capture});
    made.window->propertyView()->presentView(made.capture);
}

// Undoes openCaptureWindow: the scene is closed while its document still exists, and the window
// goes before the devices it holds a pointer to. The lister is cleared last, as it is global and
// would otherwise stay set for later benchmarks.
void closeCaptureWindow(CaptureWindow& made)
{
    made.window->closeScene();
    made.document.reset();
    made.window.reset();
    made.devices.reset();
    DeviceManager::setCameraLister(nullptr);
}

void BM_VideoCaptureLoadWith32Devices(benchmark::State& state)
{
    CaptureWindow made;
    openCaptureWindow(made);
    // The page was already loaded once by the presentView in openCaptureWindow, so the loop times
    // repeated loads of the same object, not the first one.
    VideoCaptureProperty* page = made.window->propertyView()->propertyPage()->videoCaptureGroup;
    for (auto _ : state) {
        page->updateObject(made.capture);
        QCoreApplication::processEvents();
    }
    // Read from the page's own list, so it shows how many entries the load really produced. It has
    // to come before closeCaptureWindow, which destroys the window the page was reached through.
    state.counters["devices"] = page->videoList->count();
    closeCaptureWindow(made);
}
BENCHMARK(BM_VideoCaptureLoadWith32Devices)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("BrellinBench");
    QApplication::setApplicationName("TornquilBench");
    // No pointer is kept; the object is reached again through instance() for the delete at the
    // end, after the shared window is released and while the application still exists.
    new DarkUX;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    studiobench::release();
    delete DarkUX::instance();
    return 0;
}
