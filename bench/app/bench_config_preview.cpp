// Costs of the input configuration dialog's live preview on the user-interface thread: one
// repaint per engine frame (the queued draw and the paint of the slot's texture through the
// shared GL context, llvmpipe here, so compare figures relatively) with the allocations of the
// draw step, and the delay from a crop drag's mouse move to the engine's next finished frame.

#include "BenchApp.h"
#include "app/config/ConfigDialog.h"
#include "app/config/preview/PreviewItem.h"
#include "app/config/preview/PreviewWidget.h"
#include "app/control/ModelData.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/project/ProjectManager.h"
#include "app/window/WindowManager.h"
#include "libkinetengine/gpu/GLTexture.h"

#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Counts calls of the replaced operator new from all threads, hence atomic. It is initialized at
// compile time, so allocations made by other static objects before main() are counted correctly
// too.
std::atomic<long> g_allocations{0};

// Brings up the engine, a clip in a slot and the dialog that previews it. The constructor can give
// up at several points; ok becomes true only at its end, once a picture was painted, so a
// benchmark must test it before using the pointers. Slot, dialog and preview are borrowed, only
// the manager is owned.
struct Program {
    Program()
    {
        // Home and settings paths are redirected before the project manager exists, so nothing it
        // reads or stores there touches the user's own files.
        setenv("HOME", qPrintable(home.path()), 1);
        setenv("XDG_CONFIG_HOME", qPrintable(home.path() + "/.config"), 1);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
        // SDL's dummy driver lets the audio side start on a machine without a sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        manager = new ProjectManager;
        ModelData defaults(nullptr);
        QJsonObject document = defaults.defaultJson();
        document.insert("APPLICATION", QJsonObject{{"APPNAME", QCoreApplication::applicationName()}});
        manager->setJsonObject(document);
        preset.videoOutput()->width = 1280;
        preset.videoOutput()->height = 720;
        preset.videoOutput()->frameRate = 25;
        if (!manager->initializeEngine(preset))
            return;
        manager->projectLoad(home.path() + "/bench.tqprj", preset, true);
        const QString clip = home.path() + "/clip.mp4";
        // Generates a test clip of 20 seconds with the size and rate of the project's output.
        // execute() waits for ffmpeg to end, so the file is complete before the slot opens it.
        QProcess::execute("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=s=1280x720:r=25:d=20",
                                     "-c:v", "libx264", clip});
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaStream;
        SourcePath::set(p, clip);
        MediaManager* media = MediaManager::instance();
        if (!media || !media->setMedia(LayoutType::Clip, 0, &p))
            return;
        slot = media->itemOfType(LayoutType::Clip, 0);
        QElapsedTimer wait;
        wait.start();
        // Handling events here lets queued work go on while the slot gets its first texture.
        while (!(slot->texture() && slot->texture()->textureFbo()) && wait.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        slot->play(false);
        dialog = WindowManager::instance()->findChild<ConfigDialog*>();
        dialog->setLayoutType(LayoutType::Clip, 0, 0);
        dialog->show();
        preview = dialog->form()->graphicsView;
        // The clock was not restarted, so 30 s is the limit for both waits together. If the
        // texture took 12 s, 18 s are left for the first painted picture.
        while (preview->previewItem()->paintedPictures() == 0 && wait.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ok = preview->previewItem()->paintedPictures() > 0;
    }
    ~Program()
    {
        if (dialog)
            dialog->hide();
        // The slots are emptied while the project manager still exists, and the dialog is hidden
        // before that so it no longer shows a slot being cleared.
        if (MediaManager* media = MediaManager::instance())
            media->clearItems();
        delete manager;
    }
    // Declared first and so destroyed last: the clip and the settings stay on disk until the
    // destructor has deleted the manager.
    QTemporaryDir home;
    ProjectManager* manager = nullptr;
    ProjectPreset preset;
    MediaGroup* slot = nullptr;
    ConfigDialog* dialog = nullptr;
    PreviewWidget* preview = nullptr;
    bool ok = false;
};

} // namespace

// Replaces the global operator new for the whole program. The array form ends up here as well by
// default.
void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // A request for zero bytes must still return a valid pointer, while malloc(0) may return null
    // and would look like a lack of memory.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Both forms have to be replaced together with operator new, as its memory comes from malloc and
// must go back through free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// The repaint an engine frame queues: draw() (refit check, item update) and the paint.
static void BM_PreviewRepaintPerFrame(benchmark::State& state)
{
    Program program;
    if (!program.ok) {
        state.SkipWithError("no engine or no clip picture");
        return;
    }
    long drawAllocations = 0;
    for (auto _ : state) {
        // Read directly around draw(), so the repaint's allocations stay out. Those of other
        // threads in the same moment are included.
        const long before = g_allocations.load();
        program.preview->draw();
        drawAllocations += g_allocations.load() - before;
        program.preview->viewport()->repaint();
    }
    // An average: 600 allocations over 300 frames would give 2.
    state.counters["draw_allocations_per_frame"] = double(drawAllocations) / state.iterations();
}
BENCHMARK(BM_PreviewRepaintPerFrame)->Unit(benchmark::kMicrosecond)->Iterations(300);

// A crop drag's move: the margins reach the source, then the engine's next frame is finished.
static void BM_CropMoveToPicture(benchmark::State& state)
{
    Program program;
    if (!program.ok) {
        state.SkipWithError("no engine or no clip picture");
        return;
    }
    PreviewItem* item = program.preview->previewItem();
    item->setMedia(program.slot);
    QGraphicsScene* scene = item->scene();
    // Sends the item a mouse event with matching item and scene positions. As in Qt's own events,
    // button() names the button that caused the event and buttons() those held down: a move has
    // none and left, a release left and none.
    auto send = [&](QEvent::Type type, const QPointF& at) {
        QGraphicsSceneMouseEvent event(type);
        event.setPos(at);
        event.setScenePos(item->mapToScene(at));
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        event.setModifiers(Qt::ShiftModifier);
        scene->sendEvent(item, &event);
    };
    send(QEvent::GraphicsSceneMousePress, item->handle(3).center());
    int x = 1200;
    for (auto _ : state) {
        // Goes to 1100 first and then back and forth, so each move really changes the crop by 100.
        x = x == 1200 ? 1100 : 1200;
        // Read before the move is sent, so a frame queued during the send also ends the wait.
        const int frames = program.preview->queuedDraws();
        send(QEvent::GraphicsSceneMouseMove, QPointF(x, 360));
        // The next finished frame after the move (the preview counts every one it queues).
        while (program.preview->queuedDraws() == frames)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    // Ends the drag where the last move left it, while the slot and the dialog still exist.
    send(QEvent::GraphicsSceneMouseRelease, QPointF(x, 360));
}
BENCHMARK(BM_CropMoveToPicture)->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char** argv)
{
    return runAppBenchmarks(argc, argv);
}
