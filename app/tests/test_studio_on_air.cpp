// The studio opened on the title that is on air, as the operator works it: a title whose clip
// changes every frame on program (960 x 540 at 30 frames a second), opened in the studio by a
// double click in the M/E 1 browser, two of its objects grouped from a layer row's menu and the
// group undone, a rectangle drawn with the rectangle tool and undone. The engine's frames draw
// the same scene on their own thread and wait for the canvas while the studio holds it: no
// widget of the program is painted, polished, shown or laid out while the user-interface thread
// holds the canvas (each such event is checked by a thread of the test's own, which tries the
// canvas while the user-interface thread waits), the clip keeps moving on program through every
// step, and the scene is as each step left it. Every frame's program is read on the engine's
// thread (the bars of the clip's frame number); the steps' figures (frames that stood still,
// the longest a frame waited for the canvas) go to the test's record. The layer row's menu is a
// popup, which takes the pointer: a desktop test.
//
// Objects that enter the title while it is on air play at once, as those it held when it started:
// a clip dropped onto the canvas, brought back by the undo of its deletion and by the redo of its
// drop, pasted after a cut, and an animated picture dropped, each judged on program by its frame
// number. And the studio minimised and restored by the window manager keeps the title open: its
// history undoes an edit made before, the canvas read back from the X server shows the scene, and
// program still shows the title with its clip moving.
#include "app/studio/KinetStudioForm.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/strips/PlayWidget.h"
#include "app/studio/timeline/TimeLine.h"
#include "app/studio/timeline/TimeLineLayer.h"
#include "app/tests/CanvasFileDrop.h"
#include "app/tests/CanvasMenuDriver.h"
#include "app/tests/DesktopWindowManager.h"
#include "app/tests/SceneProgramFixture.h"
#include "libcommon/image/ImageOps.h"
#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/media/EngineSourceEditor.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QApplication>
#include <QFile>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

using namespace scenetest;

namespace {

constexpr int kWide = 960;
constexpr int kHigh = 540;
constexpr int kBars = 8;
constexpr int kCodes = 1 << kBars;

// A clip of 30 frames a second whose picture is its frame number modulo 256 in eight upright
// bars, the lowest bit on the left, white for a one and black for a zero: 256 frames drawn
// small and scaled up, then played ten times over in one file (about 85 s).
bool makeCountingClip(const QString& path, const QString& scratch)
{
    const QString bars = QString("color=c=black:s=%1x54:r=30,format=gray,"
                                 "geq=lum='if(bitand(N\\,pow(2\\,floor(X/12)))\\,235\\,16)',"
                                 "scale=%2:%3:flags=neighbor,format=yuv420p")
                             .arg(12 * kBars)
                             .arg(kWide)
                             .arg(kHigh);
    return tqtest::ffmpeg({"-f", "lavfi", "-i", bars, "-frames:v", QString::number(kCodes), "-c:v", "libx264", "-bf",
                           "0", "-g", "32", "-crf", "12", scratch}) &&
           tqtest::ffmpeg({"-stream_loop", "9", "-i", scratch, "-c", "copy", path});
}

// kstudio-tool's edit script at the title's canvas.
bool titleScript(const QString& script, QString* err)
{
    return scenetest::editScript(script, err, QSize(kWide, kHigh));
}

// The same bars as an animated picture, a strip of the title's width and a fifth of its height:
// the first frames numbers, each shown 4 hundredths of a second, looping.
constexpr int kStripHigh = kHigh / 5;
bool makeCountingPicture(const QString& path, int frames)
{
    const QString bars = QString("color=c=black:s=%1x54:r=25,format=gray,"
                                 "geq=lum='if(bitand(N\\,pow(2\\,floor(X/12)))\\,255\\,0)',"
                                 "scale=%2:%3:flags=neighbor,format=gray")
                             .arg(12 * kBars)
                             .arg(kWide)
                             .arg(kStripHigh);
    return tqtest::ffmpeg({"-f", "lavfi", "-i", bars, "-frames:v", QString::number(frames), "-loop", "0", path});
}

// An animated title of five minutes (a still title plays for ten seconds), so that it still
// plays on a busy machine when the test ends: a title that reaches its end stops its clip. The
// clip fills the canvas; without one a grey backdrop does, which the bars' reading tells from
// any picture of the clip. Two small rectangles stand below the middle.
bool makeTitle(const QString& path, const QString& clip, QString* err)
{
    const QString filling =
        clip.isEmpty()
            ? QString("create RectangleShape - Backdrop {\"displayType\":true,%1,%2}\n")
                  .arg(placed(0, 0, kWide, kHigh), flat("#ff808080"))
            : QString("create Clip - Feed {\"displayType\":true,%1,\"mediaPreset\":{\"mediaInfo\":"
                      "{\"kind\":64,\"id\":\"count-1\",\"url\":\"%2\"}}}\n")
                  .arg(placed(0, 0, kWide, kHigh), clip);
    return titleScript(QString("new\nset @Root internalMode 1\n"
                               "set @Scene aliasName \"Title\"\nset @Title duration 9000\n"
                               "set @Title endSceneFrame 8999\n") +
                           filling +
                           QString("create RectangleShape - Left {\"displayType\":true,%1,%2}\n"
                                   "create RectangleShape - Right {\"displayType\":true,%3,%2}\n"
                                   "frame 8999\nkey @Right Opacity\nframe 0\nkey @Right Opacity\n"
                                   "save %4\n")
                               .arg(placed(40, 400, 80, 80), flat("#ffff0000"), placed(160, 400, 80, 80), path),
                       err);
}

// The number the program's bars show in every frame the engine mixes, read on the engine's
// thread from the program frame-buffer's middle row; -1 where a bar is neither white nor black.
class BarRecord : public IVideoRender {
public:
    void mixing() override
    {
        KinetEngine* engine = KinetEngine::instance();
        TextureManager* textures = engine ? engine->textureManager() : nullptr;
        GLFramebufferObject* program = textures ? textures->fbos(engine->programFramebuffer()) : nullptr;
        QOpenGLContext* context = QOpenGLContext::currentContext();
        int code = -1;
        if (program && context) {
            const int w = program->width();
            std::vector<unsigned char> row(size_t(w) * 4);
            program->bind();
            context->functions()->glReadPixels(0, program->height() / 2, w, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
            program->release();
            code = 0;
            for (int bit = 0; bit < kBars && code >= 0; ++bit) {
                const int luma = row[size_t((2 * bit + 1) * w / (2 * kBars)) * 4 + 1];
                if (luma > 170)
                    code |= 1 << bit;
                else if (luma > 85)
                    code = -1;
            }
        }
        QMutexLocker lock(&m_mutex);
        m_codes.push_back(code);
    }
    void mixingFinished() override {}
    unsigned pictures() const override { return ProgramPicture | CleanProgramPicture; }
    std::vector<int> codes() const
    {
        QMutexLocker lock(&m_mutex);
        return m_codes;
    }
    size_t count() const
    {
        QMutexLocker lock(&m_mutex);
        return m_codes.size();
    }

private:
    mutable QMutex m_mutex;
    std::vector<int> m_codes;
};

// A thread of the test's own that tries a mutex when asked, while the asking thread waits.
class LockTry {
public:
    LockTry() : m_thread([this] { run(); }) {}
    ~LockTry()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // Whether the thread got the mutex within timeoutMs.
    bool take(QMutex* mutex, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_asked = mutex;
        m_timeoutMs = timeoutMs;
        m_answered = false;
        m_wake.notify_all();
        m_wake.wait(lock, [this] { return m_answered; });
        return m_got;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_quit || m_asked; });
            if (m_quit)
                return;
            QMutex* asked = std::exchange(m_asked, nullptr);
            const int timeout = m_timeoutMs;
            lock.unlock();
            const bool got = asked->tryLock(timeout);
            if (got)
                asked->unlock();
            lock.lock();
            m_got = got;
            m_answered = true;
            m_wake.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    QMutex* m_asked = nullptr;
    int m_timeoutMs = 0;
    bool m_answered = false;
    bool m_got = false;
    bool m_quit = false;
    std::thread m_thread;
};

// Every paint, polish, show and layout of a widget on the user-interface thread while it is on:
// whether that thread holds the engine's canvas then. The engine's frames hold the canvas a
// frame at a time, so the try waits until they let go of it (at most 20 s); held by the thread
// that waits for the try, it is never let go. The first event found under the canvas is kept and
// the watch ends there (each one found costs the whole wait).
class SlowWorkWatch : public QObject {
public:
    explicit SlowWorkWatch(QMutex* canvas) : m_canvas(canvas) { QCoreApplication::instance()->installEventFilter(this); }
    ~SlowWorkWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    void setOn(bool on) { m_on = on && found.empty(); }
    int watched = 0;
    std::string found;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!m_on || !receiver->isWidgetType() || QThread::currentThread() != thread())
            return false;
        const QEvent::Type type = event->type();
        if (type != QEvent::Paint && type != QEvent::Polish && type != QEvent::Show && type != QEvent::LayoutRequest)
            return false;
        ++watched;
        if (m_try.take(m_canvas, 20000))
            return false;
        const char* kinds[] = {"a paint", "a polish", "a show", "a layout"};
        const int kind = type == QEvent::Paint ? 0 : type == QEvent::Polish ? 1 : type == QEvent::Show ? 2 : 3;
        found = QString("%1 of %2 \"%3\"")
                    .arg(kinds[kind], receiver->metaObject()->className(), receiver->objectName())
                    .toStdString();
        m_on = false;
        return false;
    }

private:
    QMutex* m_canvas;
    LockTry m_try;
    bool m_on = false;
};

struct StepFigures {
    int frames = 0; // engine frames from the step's start to a second after its end
    int stood = 0; // of them, frames whose clip picture was that of the frame before
    int jumps = 0; // frames whose clip picture was more than one frame on
    int unread = 0;
};

StepFigures figuresOf(const std::vector<int>& codes, size_t from)
{
    StepFigures f;
    for (size_t i = std::max<size_t>(from, 1); i < codes.size(); ++i) {
        ++f.frames;
        if (codes[i] < 0 || codes[i - 1] < 0) {
            ++f.unread;
            continue;
        }
        const int step = (codes[i] - codes[i - 1] + kCodes) % kCodes;
        if (step == 0)
            ++f.stood;
        else if (step > 1)
            ++f.jumps;
    }
    return f;
}

class StudioOnAir : public SceneProgramTest {
protected:
    void TearDown() override
    {
        watch.reset();
        if (engine)
            engine->removeVideoRender(&record);
        SceneProgramTest::TearDown();
    }
    // The clip moves on program: two readable pictures a few frames apart differ.
    bool clipMoves()
    {
        const size_t from = record.count();
        return apptest::waitUntil(
            [&] {
                const std::vector<int> codes = record.codes();
                return codes.size() >= from + 4 && codes[from] >= 0 && codes.back() >= 0 &&
                       codes.back() != codes[from];
            },
            20000);
    }
    // One step of the operator's: nothing is painted, polished, shown or laid out under the
    // canvas meanwhile, and the clip moves on program over it and a second after it.
    void step(const char* name, const std::function<void()>& work)
    {
        SCOPED_TRACE(name);
        const size_t from = record.count();
        engine->takeLongestCanvasWait();
        // The watch ends at its first finding (each one costs its whole wait).
        const bool watched = watch->found.empty();
        watch->setOn(true);
        work();
        watch->setOn(false);
        if (watched) {
            EXPECT_EQ(watch->found, "") << "done while the user-interface thread held the engine's canvas";
        }
        EXPECT_TRUE(clipMoves()) << "the clip moves on program" << clipState();
        const size_t settled = record.count() + 30;
        apptest::waitUntil([&] { return record.count() >= settled; }, 20000);
        const qint64 waited = engine->takeLongestCanvasWait();
        const StepFigures f = figuresOf(record.codes(), from);
        const std::string figures = QString("%1 frames, %2 stood still, %3 moved on by more than one, %4 unread, "
                                            "longest canvas wait %5 ms, %6 events watched")
                                        .arg(f.frames)
                                        .arg(f.stood)
                                        .arg(f.jumps)
                                        .arg(f.unread)
                                        .arg(waited / 1000.0, 0, 'f', 1)
                                        .arg(watch->watched)
                                        .toStdString();
        RecordProperty(name, figures);
        std::cout << name << ": " << figures << std::endl;
        watch->watched = 0;
    }
    // What a failure tells of the title and its clip: their play states (2 plays), the title's
    // frame and the last pictures' numbers.
    std::string clipState()
    {
        auto* title = dynamic_cast<Kinet*>(slot(LayoutType::Me, 0)->media());
        KStudio::SceneEditor* scene = title && title->sceneManager() ? title->sceneManager()->currentScene() : nullptr;
        auto* feed = scene ? dynamic_cast<KStudio::EngineSourceEditor*>(scene->findChildAlias("Feed")) : nullptr;
        Media* clip = feed ? feed->media() : nullptr;
        std::string text = "; the title ";
        text += title ? std::to_string(title->playState()) : std::string("gone");
        if (scene)
            text += " at frame " + std::to_string(scene->currentSceneFrame());
        text += ", its clip " + (clip ? std::to_string(clip->playState()) : std::string("gone")) + ", pictures";
        const std::vector<int> codes = record.codes();
        for (size_t i = codes.size() > 8 ? codes.size() - 8 : 0; i < codes.size(); ++i)
            text += " " + std::to_string(codes[i]);
        return text;
    }
    QPoint rowOf(TimeLineLayer* layers, const QString& alias) const
    {
        layers->repaint();
        for (const TimeLineLayer::DrawLayer& row : layers->drawLayers())
            if (row.kind == 0 && row.layer->aliasName() == alias)
                return row.textRect.center();
        return QPoint();
    }
    QString parentOf(KStudio::SceneEditor* scene, const QString& alias) const
    {
        KStudio::BaseLayer* object = scene->findChildAlias(alias);
        KStudio::BaseLayer* parent = object ? object->parent() : nullptr;
        return !parent ? QString("?") : parent == scene ? QString("scene") : parent->typeName();
    }

    // The title made with clip (see makeTitle) listed in the M/E 1 browser, chosen there by a
    // click, playing and on program, its frames read from then on.
    void titleOnAir(const QString& clip)
    {
        const QString title = folder.filePath("title.ksprj");
        QString err;
        ASSERT_TRUE(makeTitle(title, clip, &err)) << qPrintable(err);
        ASSERT_NO_FATAL_FAILURE(open(30.0, {title}, QSize(kWide, kHigh)));
        GfxListWidget* browser = shownBrowser();
        ASSERT_NE(browser, nullptr);
        contents = browser->listWidget();
        ASSERT_EQ(contents->count(), 1);
        entry = contents->visualItemRect(contents->item(0)).center();
        QTest::mouseClick(contents->viewport(), Qt::LeftButton, Qt::NoModifier, entry);
        ASSERT_NE(dynamic_cast<Kinet*>(slot(LayoutType::Me, 0)->media()), nullptr) << "the title plays in M/E 1";
        slot(LayoutType::Me, 0)->play(false);
        toProgram("M/E 1");
        engine->addVideoRender(&record);
    }
    // The title opened in the studio by a double click on its entry, the window made large and
    // the timeline's layer list shown.
    void openStudio(KinetStudio* studio)
    {
        QTest::mouseDClick(contents->viewport(), Qt::LeftButton, Qt::NoModifier, entry);
        ASSERT_TRUE(apptest::waitUntil([&] { return studio->isVisible() && studio->sceneManager(); }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(studio));
        studio->resize(1600, 1000);
        QTest::mouseClick(studio->playWidget()->ui.collapsible, Qt::LeftButton);
        auto* layers = studio->form()->timeline->findChild<TimeLineLayer*>("m_layerList");
        ASSERT_NE(layers, nullptr);
        ASSERT_TRUE(apptest::waitUntil([&] { return layers->isVisible() && layers->height() > 60; }));
    }

    void minimiseAndRestore(bool withClip);

    BarRecord record;
    std::unique_ptr<SlowWorkWatch> watch;
    QListWidget* contents = nullptr;
    QPoint entry;
};

} // namespace

TEST_F(StudioOnAir, TheTitleOnAirIsOpenedGroupedDrawnOnAndUndoneWhileItsClipKeepsMoving)
{
    const QString clip = folder.filePath("count.mp4");
    ASSERT_TRUE(makeCountingClip(clip, folder.filePath("count256.mp4")));
    ASSERT_NO_FATAL_FAILURE(titleOnAir(clip));
    ASSERT_TRUE(clipMoves()) << "the title's clip moves on program" << clipState();
    watch = std::make_unique<SlowWorkWatch>(engine->canvasChangeMutex());
    KinetStudio* studio = manager.studio();
    ASSERT_NE(studio, nullptr);

    step("open", [&] { openStudio(studio); });
    KStudio::SceneManager* document = studio->sceneManager();
    ASSERT_NE(document, nullptr);
    KStudio::SceneEditor* scene = document->currentScene();
    ASSERT_NE(scene, nullptr);
    auto* layers = studio->form()->timeline->findChild<TimeLineLayer*>("m_layerList");
    ASSERT_NE(layers, nullptr);

    step("group", [&] {
        const QPoint left = rowOf(layers, "Left");
        const QPoint right = rowOf(layers, "Right");
        ASSERT_FALSE(left.isNull() || right.isNull()) << "the rows of both rectangles";
        QTest::mouseClick(layers, Qt::LeftButton, Qt::NoModifier, left);
        QTest::mouseClick(layers, Qt::LeftButton, Qt::ControlModifier, right);
        menutest::onMenu([&] { QTest::mouseClick(layers, Qt::RightButton, Qt::NoModifier, rowOf(layers, "Left")); },
                         {"Group"});
    });
    EXPECT_EQ(parentOf(scene, "Left"), "Group");
    EXPECT_EQ(parentOf(scene, "Right"), "Group");

    step("undo the group", [&] { studio->actionUndo->trigger(); });
    EXPECT_EQ(parentOf(scene, "Left"), "scene");
    EXPECT_EQ(parentOf(scene, "Right"), "scene");

    const int before = scene->displayChildren().size();
    GraphicsView* view = studio->graphicsView();
    step("draw", [&] {
        studio->actionToolRectangle->trigger();
        auto mouse = [&](QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons held) {
            const QPoint pos = view->mapFromScene(at);
            QMouseEvent event(type, pos, view->viewport()->mapToGlobal(pos), button, held, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &event);
        };
        mouse(QEvent::MouseButtonPress, QPointF(500, 200), Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 10; ++i) {
            mouse(QEvent::MouseMove, QPointF(500 + 20 * i, 200 + 10 * i), Qt::NoButton, Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        mouse(QEvent::MouseButtonRelease, QPointF(700, 300), Qt::LeftButton, Qt::NoButton);
        QCoreApplication::processEvents();
    });
    EXPECT_EQ(scene->displayChildren().size(), before + 1) << "the drawn rectangle";

    step("undo the rectangle", [&] { studio->actionUndo->trigger(); });
    EXPECT_EQ(scene->displayChildren().size(), before);

    // Closing stores the still title's thumbnail, drawn from the scene the engine draws.
    step("close", [&] { studio->hide(); });
    EXPECT_TRUE(apptest::waitUntil([&] { return contents->isEnabled(); })) << "the browser is handed back";
    EXPECT_TRUE(clipMoves()) << "the clip moves on program once the studio has closed" << clipState();
}

namespace {

// A clip or picture object entering the title needs no more frames than this from its first
// picture on program to its next: one that plays shows a new picture at nearly every frame.
constexpr int kFewFrames = 10;

// What program showed of an object that entered the title: the frames from its entry to its
// first picture there (-1: none), and from that picture to the first other one (-1: none yet).
struct EntryFigures {
    int toPicture = -1;
    int stood = -1;
};

EntryFigures entryOf(const std::vector<int>& codes, size_t from)
{
    EntryFigures f;
    size_t shown = 0;
    for (size_t i = from; i < codes.size(); ++i) {
        if (codes[i] < 0)
            continue;
        if (f.toPicture < 0) {
            shown = i;
            f.toPicture = int(i - from);
        } else if (codes[i] != codes[shown]) {
            f.stood = int(i - shown);
            break;
        }
    }
    return f;
}

// Objects of the scene shown through a source of their own: clips and pictures.
QList<KStudio::BaseEditor*> sourcedObjects(KStudio::SceneEditor* scene)
{
    QList<KStudio::BaseEditor*> found;
    for (KStudio::BaseLayer* layer : scene->displayChildren())
        if (auto* object = dynamic_cast<KStudio::BaseEditor*>(layer))
            if ((object->typeName() == QLatin1String("Clip") || object->typeName() == QLatin1String("Image")) &&
                object->media())
                found.append(object);
    return found;
}

// The canvas as the X server shows it.
QImage canvasOnScreen(GraphicsView* view)
{
    QWidget* canvas = view->viewport();
    QScreen* screen = canvas->window()->windowHandle() ? canvas->window()->windowHandle()->screen()
                                                       : QGuiApplication::primaryScreen();
    return ImageOps::converted(screen->grabWindow(canvas->winId()).toImage(), QImage::Format_RGB32);
}

} // namespace

// The title on air holds a grey backdrop across its middle and no clip. Each way an object
// comes into it while it plays puts a frame-numbered clip over the whole canvas (or a picture
// across its middle): its numbers must move on program within a few frames of its first picture
// there, as a clip that was in the title when it started does, where they stood at the first
// picture.
TEST_F(StudioOnAir, ObjectsEnteringTheTitleOnAirPlayFromTheMomentTheyAreThere)
{
    const QString clip = folder.filePath("count.mp4");
    ASSERT_TRUE(makeCountingClip(clip, folder.filePath("count256.mp4")));
    const QString picture = folder.filePath("count.gif");
    ASSERT_TRUE(makeCountingPicture(picture, 32));
    ASSERT_NO_FATAL_FAILURE(titleOnAir(QString()));
    KinetStudio* studio = manager.studio();
    ASSERT_NE(studio, nullptr);
    ASSERT_NO_FATAL_FAILURE(openStudio(studio));
    KStudio::SceneManager* document = studio->sceneManager();
    ASSERT_NE(document, nullptr);
    KStudio::SceneEditor* scene = document->currentScene();
    ASSERT_NE(scene, nullptr);
    GraphicsView* view = studio->graphicsView();

    // Program shows the backdrop: a few frames in a row without a number.
    const auto backdropOnProgram = [&] {
        const size_t from = record.count();
        return apptest::waitUntil(
            [&] {
                const std::vector<int> codes = record.codes();
                if (codes.size() < from + 3)
                    return false;
                return std::all_of(codes.end() - 3, codes.end(), [](int code) { return code < 0; });
            },
            20000);
    };
    // The entered object chosen by a click on its row in the layer list.
    auto* layers = studio->form()->timeline->findChild<TimeLineLayer*>("m_layerList");
    ASSERT_NE(layers, nullptr);
    const auto select = [&] {
        const QList<KStudio::BaseEditor*> entered = sourcedObjects(scene);
        ASSERT_EQ(entered.size(), 1);
        const QPoint row = rowOf(layers, entered.first()->aliasName());
        ASSERT_FALSE(row.isNull()) << "the object's row";
        // A click below the rows first: an object brought back by Redo comes marked as selected
        // without being in the selection, and a click on a marked row changes nothing.
        QTest::mouseClick(layers, Qt::LeftButton, Qt::NoModifier, QPoint(row.x(), layers->height() - 4));
        QTest::mouseClick(layers, Qt::LeftButton, Qt::NoModifier, row);
        KStudio::MultiSelEditor* selection = document->getSelection();
        ASSERT_TRUE(selection && selection->getAsSingle() == entered.first()) << "the object is selected";
    };
    struct Road {
        const char* name;
        std::function<void()> clear; // takes the object before away
        std::function<void()> enter;
    };
    const Road roads[] = {
        {"a clip dropped", [] {}, [&] { studiotest::dropFile(view, clip, QPointF(0, 0)); }},
        {"the undo of its deletion", [&] { studio->actionDelete->trigger(); }, [&] { studio->actionUndo->trigger(); }},
        {"the redo of its drop", [&] { studio->actionUndo->trigger(); }, [&] { studio->actionRedo->trigger(); }},
        {"a paste after a cut",
         [&] {
             select();
             studio->actionCut->trigger();
         },
         [&] { studio->actionPaste->trigger(); }},
        {"an animated picture dropped",
         [&] {
             select();
             studio->actionDelete->trigger();
         },
         [&] { studiotest::dropFile(view, picture, QPointF(0, (kHigh - kStripHigh) / 2)); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_NO_FATAL_FAILURE(road.clear());
        ASSERT_TRUE(apptest::waitUntil([&] { return sourcedObjects(scene).isEmpty(); })) << "the object before is gone";
        ASSERT_TRUE(backdropOnProgram()) << "program shows the backdrop";
        const size_t from = record.count();
        ASSERT_NO_FATAL_FAILURE(road.enter());
        ASSERT_EQ(sourcedObjects(scene).size(), 1) << "the object is in the title";
        apptest::waitUntil([&] { return entryOf(record.codes(), from).stood >= 0; }, 20000);
        const EntryFigures f = entryOf(record.codes(), from);
        const std::string figures =
            QString("first picture on program %1 frames after the entry, moved %2 frames after it")
                .arg(f.toPicture)
                .arg(f.stood)
                .toStdString();
        RecordProperty(road.name, figures);
        std::cout << road.name << ": " << figures << std::endl;
        EXPECT_GE(f.toPicture, 0) << "its picture reaches program";
        EXPECT_GE(f.stood, 0) << "it moves on program";
        EXPECT_LE(f.stood, kFewFrames) << "it moves within a few frames of its first picture";
    }
}

// The studio on the title on air, a rectangle drawn; the window manager minimises the studio and
// restores it from the task list. The title stays open: Undo takes the rectangle away, the canvas
// (read back from the X server) shows the scene, and program shows the title: a title whose clip
// moves (the canvas has new pictures to paint) and a still one (only the restore repaints it).
void StudioOnAir::minimiseAndRestore(bool withClip)
{
    apptest::DesktopWindowManager desktop;
    ASSERT_TRUE(desktop.running) << "openbox runs on the test's display";
    QString clip;
    if (withClip) {
        clip = folder.filePath("count.mp4");
        ASSERT_TRUE(makeCountingClip(clip, folder.filePath("count256.mp4")));
    }
    ASSERT_NO_FATAL_FAILURE(titleOnAir(clip));
    if (withClip) {
        ASSERT_TRUE(clipMoves()) << "the title's clip moves on program" << clipState();
    }
    KinetStudio* studio = manager.studio();
    ASSERT_NE(studio, nullptr);
    ASSERT_NO_FATAL_FAILURE(openStudio(studio));
    KStudio::SceneManager* document = studio->sceneManager();
    ASSERT_NE(document, nullptr);
    KStudio::SceneEditor* scene = document->currentScene();
    ASSERT_NE(scene, nullptr);
    GraphicsView* view = studio->graphicsView();
    const int before = scene->displayChildren().size();

    studio->actionToolRectangle->trigger();
    const auto mouse = [&](QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons held) {
        const QPoint pos = view->mapFromScene(at);
        QMouseEvent event(type, pos, view->viewport()->mapToGlobal(pos), button, held, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    };
    mouse(QEvent::MouseButtonPress, QPointF(500, 200), Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 10; ++i) {
        mouse(QEvent::MouseMove, QPointF(500 + 20 * i, 200 + 10 * i), Qt::NoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    mouse(QEvent::MouseButtonRelease, QPointF(700, 300), Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(scene->displayChildren().size(), before + 1) << "the drawn rectangle";

    const auto exposed = [studio] { return studio->windowHandle() && studio->windowHandle()->isExposed(); };
    ASSERT_TRUE(desktop.xdotool({"windowminimize", desktop.id(studio)})) << "the window manager takes the request";
    ASSERT_TRUE(apptest::waitUntil([&] { return !exposed() && studio->isMinimized(); }, 10000)) << "minimised";
    EXPECT_EQ(studio->sceneManager(), document) << "the title stays open while minimised";
    EXPECT_FALSE(contents->isEnabled()) << "the browser stays handed to the studio";

    ASSERT_TRUE(tqtest::runTool("wmctrl", {"-i", "-a", desktop.id(studio)}, 10000)) << "restored from the task list";
    ASSERT_TRUE(apptest::waitUntil([&] { return exposed() && !studio->isMinimized(); }, 10000)) << "restored";
    ASSERT_EQ(studio->sceneManager(), document) << "the title is still open";
    ASSERT_TRUE(studio->actionUndo->isEnabled()) << "its history is kept";
    studio->actionUndo->trigger();
    EXPECT_EQ(scene->displayChildren().size(), before) << "the drawn rectangle is undone";

    // The canvas shows the scene: the red rectangle where it stands, and what fills the middle
    // (the clip's bars, black or white, or the grey backdrop), also where the undone rectangle was.
    // Each point is looked at in the middle of one of the clip's bars (120 pixels wide), never on
    // the edge between two, which is grey while the two differ.
    const auto filling = [withClip](const QColor& c) {
        return withClip ? near(c, 0, 0, 0) || near(c, 255, 255, 255) : near(c, 128, 128, 128);
    };
    const QPoint left = view->mapFromScene(QPointF(80, 440));
    const QPoint drawn = view->mapFromScene(QPointF(660, 250));
    const QPoint middle = view->mapFromScene(QPointF(60, 270));
    QColor atLeft, atDrawn, atMiddle;
    const bool shown = apptest::waitUntil(
        [&] {
            const QImage canvas = canvasOnScreen(view);
            atLeft = average(canvas, QRect(left - QPoint(3, 3), QSize(7, 7)));
            atDrawn = average(canvas, QRect(drawn - QPoint(1, 1), QSize(3, 3)));
            atMiddle = average(canvas, QRect(middle - QPoint(1, 1), QSize(3, 3)));
            return near(atLeft, 255, 0, 0) && filling(atDrawn) && filling(atMiddle);
        },
        10000);
    EXPECT_TRUE(shown) << "the canvas shows the scene: " << qPrintable(atLeft.name()) << " at the red rectangle, "
                       << qPrintable(atDrawn.name()) << " where the drawn one was, " << qPrintable(atMiddle.name())
                       << " in the middle";

    if (withClip) {
        EXPECT_TRUE(clipMoves()) << "the clip moves on program" << clipState();
    }
    QColor programLeft, programDrawn;
    EXPECT_TRUE(programShows([&](const QImage& shot) {
        const auto at = [&](int x, int y) {
            const QPoint p(shot.width() * x / kWide, shot.height() * y / kHigh);
            return average(shot, QRect(p - QPoint(1, 1), QSize(3, 3)));
        };
        programLeft = at(80, 440);
        programDrawn = at(660, 250);
        return near(programLeft, 255, 0, 0) && filling(programDrawn);
    })) << "program shows the title as the undo left it: " << qPrintable(programLeft.name())
        << " at the red rectangle, " << qPrintable(programDrawn.name()) << " where the drawn one was";
}

TEST_F(StudioOnAir, AMinimisedStudioKeepsTheTitleOpenAndShowsItWhenRestored)
{
    minimiseAndRestore(true);
}

TEST_F(StudioOnAir, AMinimisedStudioOnAStillTitleShowsItWhenRestored)
{
    minimiseAndRestore(false);
}
