// The canvas lock of path outlines: without an engine outlines are built unlocked (in tools,
// tests and at shutdown); with a running engine they wait for the frame that holds the
// canvas-change mutex, and the processing thread may take outlines itself while it renders.

#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/tests/SceneFileSupport.h"
#include "libkinetstudio/tests/StudioTestCanvas.h"

#include <QPen>
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <thread>

using namespace KStudio;

namespace {

void buildStar(PathShape& shape)
{
    shape.moveTo(QPointF(50, 0));
    for (int i = 1; i < 200; ++i)
        shape.curveTo(QPointF(i, 2 * i), QPointF(3 * i, i), QPointF(50 + i, i % 7));
    shape.close();
}

// A solid source that takes an outline of the shared shape on every decode, on the processing
// thread, inside the frame that holds the canvas-change mutex.
class OutlineSource : public enginetest::SolidSource {
public:
    OutlineSource(MediaPreset& preset, const PathShape* shape, int w, int h)
        : SolidSource(preset, Qt::red, w, h), m_shape(shape)
    {
    }
    bool decodeVideo(const TimeStamp* stamp) override
    {
        if (m_shape->outline().elementCount() == m_expected.load())
            ++outlines;
        return SolidSource::decodeVideo(stamp);
    }
    void setExpected(int count) { m_expected = count; }
    std::atomic<int> outlines{0};

private:
    const PathShape* m_shape;
    std::atomic<int> m_expected{-1};
};

} // namespace

TEST(CanvasLock, WithoutAnEngineOutlinesAreBuiltUnlocked)
{
    ASSERT_EQ(KinetEngine::instance(), nullptr);
    EXPECT_EQ(CanvasLock::mutex(), nullptr);
    PathShape shape;
    buildStar(shape);
    EXPECT_GT(shape.outline().elementCount(), 500);
    EXPECT_FALSE(shape.boundingRect().isEmpty());
    EXPECT_GT(shape.pathStroke(QPen()).elementCount(), 0);
    // And on another thread as well: there is nothing to wait for.
    int elements = 0;
    std::thread other([&] { elements = shape.outline().elementCount(); });
    other.join();
    EXPECT_EQ(elements, shape.outline().elementCount());
}

class CanvasLockEngineTest : public enginetest::EngineRunTest {
protected:
    // Outlived by the fixture's sources, which the engine still decodes while it shuts down.
    PathShape shape;
};

TEST_F(CanvasLockEngineTest, OutlinesWaitForTheFrameAndRenderAlongside)
{
    buildStar(shape);
    const int elements = shape.outline().elementCount();
    ASSERT_EQ(CanvasLock::mutex(), engine->canvasChangeMutex());

    // The processing thread takes outlines inside its frames (the mutex is recursive).
    OutlineSource* source = nullptr;
    engine->registry()->setCreator(kKind, [&](MediaPreset& p) -> Media* {
        source = new OutlineSource(p, &shape, kW, kH);
        return source;
    });
    programSource(Qt::red);
    ASSERT_NE(source, nullptr);
    source->setExpected(elements);

    // Frames render continuously while this thread takes outlines: no deadlock, every outline
    // whole.
    std::atomic<bool> stop{false};
    std::thread pulse([&] {
        while (!stop.load()) {
            engine->timerCallback();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const qint64 framesBefore = engine->framesRendered();
    QElapsedTimer clock;
    clock.start();
    int taken = 0;
    while (clock.elapsed() < 1500 && (taken < 200 || engine->framesRendered() < framesBefore + 10)) {
        EXPECT_EQ(shape.outline().elementCount(), elements);
        ++taken;
        QCoreApplication::processEvents();
    }
    stop = true;
    pulse.join();
    EXPECT_GE(taken, 200);
    EXPECT_GE(engine->framesRendered(), framesBefore + 10);
    EXPECT_GT(source->outlines.load(), 0) << "outlines on the processing thread";

    // While another thread holds the canvas-change mutex an outline waits for it.
    std::atomic<bool> done{false};
    engine->canvasChangeMutex()->lock();
    std::thread reader([&] {
        shape.outline();
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(done.load()) << "the outline did not wait for the lock";
    engine->canvasChangeMutex()->unlock();
    reader.join();
    EXPECT_TRUE(done.load());
}

// Objects made, pasted or deleted on the user-interface thread change the tree the processing
// thread walks for every frame: each change waits for the frame that holds the canvas-change
// mutex, and none happens inside it.
TEST_F(CanvasLockEngineTest, ObjectCreationPasteAndDeletionWaitForTheFrame)
{
    LibKinetStudio library;
    StudioTest::Canvas canvas{1920, 1080};
    StudioTest::Doc d{library};
    d.newScene();
    BaseEditor* original = d.create("Group", d.scene, "original");
    ASSERT_TRUE(original);
    ObjectCopyData copied;
    d.doc->copyRecursive(&copied, original);
    BaseEditor* made = nullptr;
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"creation", [&] { made = d.create("Group", d.scene, "made"); }},
        {"paste", [&] { made = d.doc->paste(&copied, d.scene); }},
        {"deletion", [&] { d.doc->destroyEditorObject(made, true); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> held{false};
        std::atomic<qint64> releasedAt{0};
        QElapsedTimer clock;
        clock.start();
        // A frame in progress on another thread.
        std::thread frame([&] {
            engine->canvasChangeMutex()->lock();
            held = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            releasedAt = clock.elapsed();
            engine->canvasChangeMutex()->unlock();
        });
        while (!held.load())
            std::this_thread::yield();
        c.change();
        const qint64 changedAt = clock.elapsed();
        frame.join();
        EXPECT_GE(changedAt, releasedAt.load()) << "the change waited for the frame";
    }
    EXPECT_TRUE(made == nullptr || !d.scene->childList().contains(made));
}
