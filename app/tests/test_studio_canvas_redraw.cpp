// The standalone studio draws only what changed: a still scene open on the canvas gets no new
// picture from its scene player, no mix and no repaint over a stretch of engine frames (also
// with a still picture, a stopped clock or grain that stands still on it), while a playing
// animation, a clock's new text and animated grain are drawn, and an edit made with the mouse,
// an undo or a panel shows on the window by the canvas's own paint within a few engine frames
// (read from the window system, nothing painted for the look), on a loaded machine too.
#include "app/studio/strips/PlayWidget.h"
#include "app/tests/StudioCanvasSupport.h"
#include "app/tests/WindowPixelWatch.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/timing/MonotonicClock.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/SceneManager.h"

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/media/ClockEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QTime>
#include <QTimer>

#include <atomic>
#include <functional>

using namespace canvastest;

namespace {

// A change shows on the canvas by its own paint within this many engine frames: the scene draws
// it at the next frame, its copy reaches the window a frame or two later, and the canvas paints
// and shows it then, on a loaded machine too.
constexpr int kFewFrames = 10;

class StudioCanvasRedraw : public StudioCanvas {
protected:
    KinetEngine* engine() const { return KinetEngine::instance(); }
    unsigned pictures() const { return studio->sceneManager()->sceneFramesDrawn.load(); }
    // Waits (running events) until done() holds while the engine goes on finishing frames: the
    // states judged here are counted in engine frames, which a loaded machine finishes slowly,
    // so the wait gives up only on an engine that finished no frame for 20 s. The window's
    // thread sleeps until an event comes, as the program's event loop does, and looks at done()
    // at least every few milliseconds: a thread that spun through the events would spend its
    // share of a loaded machine on nothing, and the scheduler would run it last when the
    // canvas's paint comes.
    bool whileFramesCome(const std::function<bool()>& done)
    {
        qint64 seen = engine()->framesRendered();
        QElapsedTimer idle;
        idle.start();
        QTimer look;
        look.start(2);
        while (!done()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            const qint64 now = engine()->framesRendered();
            if (now != seen) {
                seen = now;
                idle.restart();
            } else if (idle.elapsed() > 20000) {
                return done();
            }
        }
        return true;
    }
    // Waits until the engine has finished frames more frames.
    bool framesPass(int frames)
    {
        const qint64 until = engine()->framesRendered() + frames;
        return whileFramesCome([&] { return engine()->framesRendered() >= until; });
    }
    // Until the scene icon holds a copy of the newest picture and neither the scene player nor
    // the canvas has drawn for quiet engine frames since: the first pictures of a file, the
    // icon's copy and the window's late paints are all behind. The engine's frames run on a
    // thread of their own, so a busy interface thread may let many pass before the icon's
    // refresh (SceneListView::IconRefreshMs) asks the canvas for its copy. A scene that never
    // comes to rest fails after 50 times as many frames.
    bool settle(int quiet = 40)
    {
        SceneListView* icons = studio->sceneListView();
        unsigned seen = pictures();
        int painted = view()->paints();
        const qint64 start = engine()->framesRendered();
        qint64 since = start;
        bool settled = false;
        whileFramesCome([&] {
            if (pictures() != seen || view()->paints() != painted) {
                seen = pictures();
                painted = view()->paints();
                since = engine()->framesRendered();
            }
            const bool iconDone = !icons || (view()->thumbnailCurrent() && !icons->iconCopyWaiting());
            settled = iconDone && engine()->framesRendered() >= since + quiet;
            return settled || engine()->framesRendered() >= start + 50 * quiet;
        });
        return settled;
    }
    KStudio::BaseEditor* onlyObject() const
    {
        KStudio::SceneEditor* scene = studio->sceneManager()->currentScene();
        return scene && scene->displayChildren().size() == 1
                   ? dynamic_cast<KStudio::BaseEditor*>(scene->displayChildren().first())
                   : nullptr;
    }
    static QPointF positionOf(KStudio::BaseEditor* object)
    {
        return object->getProperty("position")->variantValue().toPointF();
    }
    void mouse(QEvent::Type type, const QPointF& scenePoint, Qt::MouseButton button, Qt::MouseButtons held)
    {
        const QPoint pos = view()->mapFromScene(scenePoint);
        QMouseEvent event(type, pos, view()->viewport()->mapToGlobal(pos), button, held, Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &event);
    }
    void drag(const QPointF& from, const QPointF& to)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // The watch on the canvas's window, made at the first look.
    apptest::WindowPixelWatch& watch()
    {
        if (!m_watch)
            m_watch = std::make_unique<apptest::WindowPixelWatch>(quint32(view()->viewport()->winId()));
        return *m_watch;
    }
    // Whether the canvas's own paints show the colours shows() looks for at the scene points
    // within frames engine frames of a change made when the engine had finished `from` frames:
    // the engine frames from the change to the look that first saw them (looked at from a thread
    // of the test's own, as the window system shows the window), or -1 when no look begun by
    // then did.
    using Shows = std::function<bool(const QVector<QColor>&)>;
    qint64 shownWithin(qint64 from, const QVector<QPointF>& points, const Shows& shows, int frames)
    {
        QVector<QPoint> pixels;
        for (const QPointF& point : points)
            pixels.append(view()->mapFromScene(point));
        KinetEngine* counter = engine();
        watch().watch(
            pixels,
            [shows](const QVector<QRgb>& seen) {
                QVector<QColor> colours;
                for (QRgb colour : seen)
                    colours.append(QColor(colour));
                return shows(colours);
            },
            [counter] { return counter->framesRendered(); });
        whileFramesCome([&] { return watch().seenAt() >= 0 || engine()->framesRendered() > from + frames; });
        watch().stop();
        const qint64 seen = watch().seenAt();
        return seen >= 0 && seen <= from + frames ? seen - from : -1;
    }
    // Where the canvas's road to the window stands for a change made with drawnBefore pictures
    // of the scene drawn: what a late change tells.
    std::string road(unsigned drawnBefore, int paintsBefore) const
    {
        const KStudio::PictureExchange& exchange = studio->sceneManager()->scenePicture;
        return QString("the scene drew %1 pictures since the change, the window's copy is of picture %2 (%3 "
                       "before the change), the canvas painted %4 times")
            .arg(pictures() - drawnBefore)
            .arg(exchange.publishedSerial())
            .arg(drawnBefore)
            .arg(view()->paints() - paintsBefore)
            .toStdString();
    }
    // Whether the canvas's own paints show what shows() looks for at the scene points within a
    // few engine frames of a change made when the engine had finished `from` frames, the scene
    // had drawn drawnBefore pictures and the canvas had painted paintsBefore times; why tells
    // what a late one showed and when it came.
    bool shownSoon(qint64 from, unsigned drawnBefore, int paintsBefore, const QVector<QPointF>& points,
                   const Shows& shows, std::string* why)
    {
        if (shownWithin(from, points, shows, kFewFrames) >= 0)
            return true;
        *why = road(drawnBefore, paintsBefore);
        const qint64 took = shownWithin(from, points, shows, 250);
        *why += took >= 0 ? "; shown " + std::to_string(took) + " engine frames after the change"
                          : std::string("; still not shown 250 engine frames after it");
        return false;
    }
    // The same for red at the scene point and not at the other.
    bool showsRedSoon(qint64 from, unsigned drawnBefore, int paintsBefore, const QPointF& red, const QPointF& clear,
                      std::string* why)
    {
        return shownSoon(
            from, drawnBefore, paintsBefore, {red, clear},
            [](const QVector<QColor>& seen) { return isRed(seen[0]) && !isRed(seen[1]); }, why);
    }
    void TearDown() override
    {
        m_watch.reset();
        StudioCanvas::TearDown();
    }
    std::unique_ptr<apptest::WindowPixelWatch> m_watch;
};

constexpr const char* kAnimatedBox = "frame 0\nkey @Box Position\nframe 60\nset @Box position [1500, 800]\n"
                                     "key @Box Position\nframe 0\n";

// A picture file of 160 x 90, half red, half blue, written into folder; its path.
QString writeLogo(const QString& folder)
{
    QImage logo(160, 90, QImage::Format_ARGB32);
    logo.fill(QColor(255, 0, 0));
    for (int y = 0; y < logo.height(); ++y)
        for (int x = logo.width() / 2; x < logo.width(); ++x)
            logo.setPixelColor(x, y, QColor(0, 0, 255));
    const QString path = folder + QStringLiteral("/logo.png");
    EXPECT_TRUE(logo.save(path));
    return path;
}

// An Image object named Logo showing the file at path, placed around (cx, cy).
QString logoAt(const QString& path, int cx, int cy)
{
    return QStringLiteral("create Image - Logo {\"mediaPreset\": {\"mediaInfo\": {\"url\": \"%1\", \"id\": \"%1\", "
                          "\"kind\": %2}}, \"size\": [-80, -45, 160, 90], \"position\": [%3, %4]}\n")
        .arg(path)
        .arg(int(EnumType::MediaImage))
        .arg(cx)
        .arg(cy);
}

// The Noise filter on the box, its grain drawn anew at each render (animated) or fixed.
QString grainOnBox(bool animated)
{
    return QStringLiteral("create Effect @Box Grain {\"effect\": {\"categoryName\": \"Noise\", \"effectName\": "
                          "\"Noise\", \"values\": [{\"kind\": 1, \"name\": \"NoiseValue\", \"minimum\": 0, "
                          "\"maximum\": 100, \"value\": 60}, {\"kind\": 2, \"name\": \"Color\", \"flag\": true}, "
                          "{\"kind\": 2, \"name\": \"Animated\", \"flag\": %1}]}}\n")
        .arg(animated ? "true" : "false");
}

// A clock's time that moves only when the test moves it: the time of day starts at 10:00:00.
class SteppedClock : public MonotonicClock {
public:
    qint64 nowMicros() const override { return m_micros.load(); }
    QTime timeOfDay() const override { return QTime(10, 0).addMSecs(int(m_micros.load() / 1000)); }
    void step(int ms) { m_micros.fetch_add(qint64(ms) * 1000); }

private:
    std::atomic<qint64> m_micros{0};
};

} // namespace

// A still scene, however it is made, costs no drawing while nothing changes: no picture of the
// scene player, no mix, no repaint of the canvas after the engine's frames.
TEST_F(StudioCanvasRedraw, AStillSceneDrawsNothingOverEngineFrames)
{
    const struct Case {
        const char* name;
        QString lines;
        // A point the canvas shows red (the logo's left half); none when null.
        QPointF red{};
    } cases[] = {
        {"an empty scene", QString()},
        {"shapes and a text",
         redRectangle() +
             "create EllipseShape - Round {\"size\": [0, 0, 300, 300], \"position\": [1200, 400], "
             "\"fill\": {\"type\": 1, \"color\": \"#ff2080e0\"}}\n"
             "create Text - Title {\"position\": [700, 880]}\n"},
        {"an animation at rest", redRectangle() + kAnimatedBox},
        {"a still picture", logoAt(writeLogo(home.path()), 960, 540), QPointF(920, 540)},
        {"a title with a logo",
         redRectangle() + "create Text - Title {\"position\": [700, 880]}\n" +
             logoAt(writeLogo(home.path()), 1600, 150),
         QPointF(1560, 150)},
        {"grain that stands still", redRectangle() + grainOnBox(false)},
        {"a stopped stopwatch",
         "create Clock - Watch {\"position\": [300, 600], \"clockType\": 2, \"formatType\": \"hh:mm:ss\", "
         "\"fontFamily\": \"Liberation Sans\", \"fontSize\": 80}\n"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(writeScene(home.path() + QStringLiteral("/still%1.ksprj").arg(index++), c.lines));
        ASSERT_TRUE(settle());
        if (!c.red.isNull()) {
            const QImage seen = shot();
            EXPECT_TRUE(isRed(at(seen, c.red))) << "the picture is on the canvas";
            EXPECT_FALSE(isRed(at(seen, c.red + QPointF(80, 0)))) << "its right half is blue";
        }
        const unsigned drawn = pictures();
        const qint64 mixed = engine()->framesMixed();
        const int repaints = view()->pictureRepaints();
        const int paints = view()->paints();
        const int followed = view()->frameRepaints();
        ASSERT_TRUE(framesPass(50));
        EXPECT_EQ(pictures(), drawn) << "the scene player drew the still scene again";
        EXPECT_EQ(engine()->framesMixed(), mixed) << "the engine mixed a frame that did not change";
        EXPECT_EQ(view()->pictureRepaints(), repaints);
        EXPECT_EQ(view()->paints(), paints) << "the canvas painted without a change";
        EXPECT_GE(view()->frameRepaints(), followed + 40) << "the canvas follows the engine's frames";
        // The scene's icon is taken from its picture: a new one is no change of the picture.
        KStudio::SceneEditor* scene = studio->sceneManager()->currentScene();
        ASSERT_NE(scene, nullptr);
        QImage icon(16, 9, QImage::Format_ARGB32);
        icon.fill(Qt::cyan);
        scene->setThumbnail(icon);
        ASSERT_TRUE(framesPass(10));
        EXPECT_EQ(pictures(), drawn) << "a new icon made the scene player draw the scene again";
        studio.reset();
    }
}

// A box dragged with the mouse shows where it was dropped within a few engine frames, and so
// does Undo putting it back; then the canvas is still again (once the scene icon, which follows
// the canvas at its own pace, has taken the new picture).
TEST_F(StudioCanvasRedraw, AMouseDragAndItsUndoShowOnTheCanvasAtOnce)
{
    open(writeScene(home.path() + "/drag.ksprj", redRectangle()));
    ASSERT_TRUE(settle());
    KStudio::BaseEditor* box = onlyObject();
    ASSERT_NE(box, nullptr);
    // The points looked at lie inside the box away from its centre, where the selected box's
    // tracker marks it.
    const QPointF inside(-60, 25);
    const QPointF start = positionOf(box);
    const QPointF before = start + inside;
    ASSERT_TRUE(isRed(at(shot(), before)));

    const unsigned beforeDrag = pictures();
    const int paintsBeforeDrag = view()->paints();
    const qint64 dragFrom = engine()->framesRendered();
    drag(before, before + QPointF(600, 400));
    // Where the drag (with its snapping) left the box's centre.
    const QPointF dropped = positionOf(box);
    ASSERT_GT(QLineF(dropped, start).length(), 300.0) << "the drag moved the box";
    const QPointF after = dropped + inside;
    std::string why;
    EXPECT_TRUE(showsRedSoon(dragFrom, beforeDrag, paintsBeforeDrag, after, before, &why))
        << "the dropped box is not on the canvas within " << kFewFrames << " engine frames: " << why;

    ASSERT_NE(studio->actionUndo, nullptr);
    ASSERT_TRUE(studio->actionUndo->isEnabled()) << "the move is one undo step";
    const unsigned beforeUndo = pictures();
    const int paintsBeforeUndo = view()->paints();
    const qint64 undoFrom = engine()->framesRendered();
    studio->actionUndo->trigger();
    ASSERT_EQ(positionOf(box), start) << "Undo puts the box back in the document";
    EXPECT_TRUE(showsRedSoon(undoFrom, beforeUndo, paintsBeforeUndo, before, after, &why))
        << "the undone move is not on the canvas within " << kFewFrames << " engine frames: " << why;

    ASSERT_TRUE(settle(60));
    const unsigned drawn = pictures();
    ASSERT_TRUE(framesPass(30));
    EXPECT_EQ(pictures(), drawn) << "the canvas keeps drawing after the edit";
}

// Each change of the document that changes its picture shows on the window by the canvas's own
// paint within a few engine frames, however it is made (a panel's property change, the layer
// list's eye, Delete, Undo, Redo), and the canvas is still again after it.
TEST_F(StudioCanvasRedraw, EveryChangeOfThePictureShowsOnTheCanvasAtOnce)
{
    open(writeScene(home.path() + "/changes.ksprj", redRectangle()));
    ASSERT_TRUE(settle());
    const QPointF inside(-60, 25);
    const QPointF start = positionOf(onlyObject()) + inside;
    const QPointF elsewhere(1100, 500);
    auto box = [&] { return onlyObject(); };
    auto trigger = [](QAction* action) {
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
        action->trigger();
    };
    const struct Step {
        const char* name;
        std::function<void()> act;
        bool shown; // the box is red at where
        QPointF where;
    } steps[] = {
        {"the position set as a panel does",
         [&] { box()->getProperty("position")->setVariantValue(elsewhere - inside); }, true, elsewhere},
        {"the position set back", [&] { box()->getProperty("position")->setVariantValue(start - inside); }, true,
         start},
        {"the layer list's eye off",
         [&] {
             // One undo step, as the layer list's eye makes it.
             KStudio::UndoManager* undo = KStudio::UndoManager::instance();
             undo->beginCollection(QStringLiteral("Visible"));
             box()->setVisible(false);
             undo->endCollection(true, false);
         },
         false, start},
        {"Undo of the eye", [&] { trigger(studio->actionUndo); }, true, start},
        {"Redo of the eye", [&] { trigger(studio->actionRedo); }, false, start},
        {"Undo again", [&] { trigger(studio->actionUndo); }, true, start},
        {"the opacity set to none", [&] { box()->getProperty("opacity")->setVariantValue(0); }, false, start},
        {"the opacity set to full", [&] { box()->getProperty("opacity")->setVariantValue(100); }, true, start},
        {"Delete of the selected box",
         [&] {
             box()->setSelected(true);
             trigger(studio->actionDelete);
             ASSERT_EQ(studio->sceneManager()->currentScene()->displayChildren().size(), 0);
         },
         false, start},
        {"Undo of the delete", [&] { trigger(studio->actionUndo); }, true, start},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The scene is still: it draws no picture but of the change.
        const qint64 from = engine()->framesRendered();
        const unsigned drawnBefore = pictures();
        const int paintsBefore = view()->paints();
        step.act();
        if (HasFatalFailure())
            return;
        std::string why;
        EXPECT_TRUE(shownSoon(
            from, drawnBefore, paintsBefore, {step.where},
            [&](const QVector<QColor>& seen) { return isRed(seen[0]) == step.shown; }, &why))
            << "the canvas's own paints did not show the change within " << kFewFrames << " engine frames: " << why;
        ASSERT_TRUE(settle(60));
        const unsigned drawn = pictures();
        ASSERT_TRUE(framesPass(20));
        EXPECT_EQ(pictures(), drawn) << "the canvas keeps drawing after the change";
    }
}

// While Play runs an animation, its scene is drawn at every frame it moves to: over thirty of
// the animation's steps and thirty of the engine's frames alike (Play steps on the window's
// thread, the engine on its own: on a busy machine either may be the slower), at least ten
// pictures.
TEST_F(StudioCanvasRedraw, APlayingAnimationKeepsDrawing)
{
    open(writeScene(home.path() + "/moving.ksprj", redRectangle() + kAnimatedBox));
    ASSERT_TRUE(settle());
    KStudio::SceneEditor* scene = studio->sceneManager()->currentScene();
    ASSERT_NE(scene, nullptr);
    const unsigned drawn = pictures();
    const qint64 from = engine()->framesRendered();
    int at = scene->currentSceneFrame();
    int steps = 0;
    studio->actionPlay->setChecked(true);
    const bool passed = apptest::waitUntil(
        [&] {
            if (scene->currentSceneFrame() != at) {
                at = scene->currentSceneFrame();
                ++steps;
            }
            return steps >= 30 && engine()->framesRendered() >= from + 30;
        },
        30000);
    studio->actionPlay->setChecked(false);
    ASSERT_TRUE(passed) << steps << " steps of the animation, " << engine()->framesRendered() - from
                        << " engine frames";
    EXPECT_GE(pictures(), drawn + 10) << "a playing animation is drawn at each of its frames";
}

// A clock draws a new picture when the text it shows changes, and only then: a time of day to
// the second stands still until its second moves, is drawn at once then, and stands still again.
TEST_F(StudioCanvasRedraw, AClockDrawsWhenItsTextChanges)
{
    // Kept for the program's life: the clock reads it until the studio has gone.
    static SteppedClock time;
    open(writeScene(home.path() + "/clock.ksprj",
                    "create Clock - Wall {\"position\": [300, 600], \"clockType\": 0, \"formatType\": "
                    "\"hh:mm:ss\", \"fontFamily\": \"Liberation Sans\", \"fontSize\": 80}\n"));
    auto* clock = dynamic_cast<KStudio::ClockEditor*>(onlyObject());
    ASSERT_NE(clock, nullptr);
    {
        QMutexLocker lock(engine()->canvasChangeMutex());
        clock->setClock(&time);
    }
    ASSERT_TRUE(settle());
    const QTime start = time.timeOfDay();
    for (int second = 1; second <= 3; ++second) {
        SCOPED_TRACE(second);
        const unsigned drawn = pictures();
        ASSERT_TRUE(framesPass(50));
        EXPECT_EQ(pictures(), drawn) << "the clock's text did not change, nor did its picture";
        time.step(1000);
        EXPECT_TRUE(whileFramesCome([&] { return pictures() > drawn; })) << "the new second is drawn";
        ASSERT_TRUE(settle());
    }
    EXPECT_EQ(clock->currentText(), start.addSecs(3).toString(QStringLiteral("hh:mm:ss")));
}

// Grain drawn anew at every render moves on an otherwise still scene: the scene player draws the
// scene at every engine frame, and the canvas shows another picture of the box each time.
TEST_F(StudioCanvasRedraw, AnimatedGrainKeepsDrawingOnAStillScene)
{
    open(writeScene(home.path() + "/grain.ksprj", redRectangle() + grainOnBox(true)));
    ASSERT_TRUE(framesPass(10));
    const unsigned drawn = pictures();
    const qint64 frames = engine()->framesRendered();
    ASSERT_TRUE(framesPass(50));
    const qint64 passed = engine()->framesRendered() - frames;
    // The frame under way at either end may count on one side only.
    EXPECT_GE(qint64(pictures() - drawn), passed - 2) << "the grain is drawn at every engine frame";

    // Two pictures of the box, a new scene picture apart, differ.
    const QRect box(view()->mapFromScene(QPointF(310, 210)), view()->mapFromScene(QPointF(490, 290)));
    const QImage first = shot().copy(box);
    const unsigned then = pictures();
    ASSERT_TRUE(whileFramesCome([&] { return pictures() > then + 1; }));
    const QImage second = shot().copy(box);
    EXPECT_NE(first, second) << "the grain moved on the canvas";
}
