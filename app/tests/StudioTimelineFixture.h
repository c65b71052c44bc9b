#pragma once
// What the studio timeline's tests share: the standalone studio window with a scene made by
// kstudio-tool, its timeline panes, drags by events sent to a widget alone, and the engine's
// canvas-change mutex held by another thread.
#include "app/inputs/SceneFiles.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/KinetStudioForm.h"
#include "app/studio/timeline/TimeLine.h"
#include "app/studio/timeline/TimeLineLayer.h"
#include "app/studio/timeline/TimeLineTrack.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/StudioTestSupport.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace timelinetest {

using apptest::TempHome;
using apptest::waitUntil;
using KStudio::BaseEditor;
using KStudio::BaseLayer;
using KStudio::SceneEditor;

inline QLineEdit* editOf(QAbstractSpinBox* field)
{
    return field->findChild<QLineEdit*>();
}

// The keyframe channel of the position rows.
inline constexpr int kPosition = 305;

// A pointer event sent to the widget alone (a real move would warp the display's pointer): the
// left button for presses and releases, buttons held.
inline void send(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// A left-button drag: press, a move with the button held, release.
inline void drag(QWidget* widget, const QPoint& from, const QPoint& to)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
}

inline const QString kCanvas = QStringLiteral("1920x1080");

// "Box" keyed on Position at 0 and 60 and on Opacity at 10, a Group "Pair" of two rectangles, and
// a Generator effect on Box, in a 150-frame scene; shown in the timeline as the canvas makes them.
inline QString makeScene(const QString& path)
{
    const studiotest::ToolResult run = studiotest::runTool(
        "new\n"
        "create RectangleShape - Box {\"displayType\": true, \"size\": [0, 0, 200, 100], \"position\": [100, 100]}\n"
        "frame 0\nkey @Box Position\n"
        "frame 60\nset @Box position [700, 100]\nkey @Box Position\n"
        "frame 10\nset @Box opacity 50\nkey @Box Opacity\n"
        "create Effect @Box Noise {\"effect\": {\"categoryName\": \"Generator\", \"effectName\": \"Noise\", \"values\": []}}\n"
        "create Group - Pair {\"displayType\": true}\n"
        "create RectangleShape @Pair Left {\"displayType\": true, \"size\": [0, 0, 50, 50]}\n"
        "create RectangleShape @Pair Right {\"displayType\": true, \"size\": [0, 0, 50, 50]}\n"
        "frame 0\n"
        "save " + path + "\n",
        kCanvas);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return path;
}

// The engine's canvas-change mutex held by another thread for a while.
class CanvasHolder : public QThread {
public:
    CanvasHolder(QMutex* mutex, int ms) : m_mutex(mutex), m_ms(ms) {}
    std::atomic<bool> holding{false}; // from the moment it has the mutex on
    std::atomic<bool> holdsNow{false}; // only while it has it

protected:
    void run() override
    {
        QMutexLocker lock(m_mutex);
        holding = true;
        holdsNow = true;
        msleep(m_ms);
        holdsNow = false;
    }

private:
    QMutex* m_mutex;
    int m_ms;
};

// The frames a widget shows, read before each queued call it takes (its play steps).
class FrameSteps : public QObject {
public:
    explicit FrameSteps(std::function<int()> frame) : m_frame(std::move(frame)) {}
    QList<int> frames;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall) {
            const int frame = m_frame();
            if (frames.isEmpty() || frames.last() != frame)
                frames.append(frame);
        }
        return false;
    }

private:
    std::function<int()> m_frame;
};

// Waits until the holder has the canvas, without running the event loop: a canvas paint run
// meanwhile would itself wait out the whole hold.
inline bool untilHolding(const CanvasHolder& holder)
{
    QElapsedTimer clock;
    clock.start();
    while (!holder.holding.load() && clock.elapsed() < 5000)
        QThread::usleep(200);
    return holder.holding.load();
}

// The canvas's object menu as the layer list calls it.
class MenuRecorder : public IGraphicsView {
public:
    void contextMenu(const QList<BaseLayer*>& objects) override
    {
        calls.append(objects);
    }
    QList<QList<BaseLayer*>> calls;
};

class StudioTimeline : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SceneFiles::setInstance(nullptr);
    }
    void TearDown() override { studio.reset(); }

    void start(const QString& path, const ProjectPreset& preset = ProjectPreset())
    {
        studio = std::make_unique<KinetStudio>(nullptr);
        ASSERT_TRUE(studio->initializeGui());
        ASSERT_TRUE(studio->initializeEngine(preset, nullptr));
        ASSERT_TRUE(studio->initializeProject(path));
        studio->resize(1600, 1000);
        studio->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(studio.get()));
        timeline = studio->form()->timeline;
        layers = timeline->findChild<TimeLineLayer*>("m_layerList");
        tracks = timeline->findChild<TimeLineTrack*>("m_trackList");
        ASSERT_TRUE(layers && tracks);
        ASSERT_TRUE(waitUntil([&] { return layers->isVisible() && tracks->isVisible() && tracks->width() > 100; }));
        repaint();
    }
    void startWithScene() { start(makeScene(home.path() + "/timeline.ksprj")); }
    void repaint()
    {
        layers->repaint();
        tracks->repaint();
    }
    SceneEditor* scene() const { return studio->sceneManager()->currentScene(); }
    BaseEditor* object(const QString& alias) const
    {
        return dynamic_cast<BaseEditor*>(scene()->findChildAlias(alias));
    }
    QStringList rowTexts() const
    {
        QStringList texts;
        for (const TimeLineLayer::DrawLayer& row : layers->drawLayers())
            texts << row.text;
        return texts;
    }
    int rowOf(const QString& alias) const
    {
        const QList<TimeLineLayer::DrawLayer>& rows = layers->drawLayers();
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i).kind == 0 && rows.at(i).layer->aliasName() == alias)
                return i;
        return -1;
    }
    QPoint nameOf(const QString& alias) const
    {
        const int row = rowOf(alias);
        return row < 0 ? QPoint() : layers->drawLayers().at(row).textRect.center();
    }
    // A click in the track area's header band, above the ruler's zone bar.
    void scrubClick(int frame) { QTest::mouseClick(tracks, Qt::LeftButton, Qt::NoModifier, QPoint(tracks->getFrameX(frame), 6)); }

    TempHome home;
    std::unique_ptr<KinetStudio> studio;
    TimeLine* timeline = nullptr;
    TimeLineLayer* layers = nullptr;
    TimeLineTrack* tracks = nullptr;
};


} // namespace timelinetest
