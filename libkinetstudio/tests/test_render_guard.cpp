// A frame rendered by the engine's processing thread while it holds the canvas-change mutex:
// the keyframes reach the objects, the path outlines take the (recursive) mutex again without
// hanging, and neither the undo history nor the panels' listeners hear of it from there.

#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/tests/AnimationTestDoc.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QPainterPath>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

using namespace KStudio;

namespace {

class CountingListener : public PropertySetListener {
public:
    void onPropertyChanged(PropertySet*, PropertyBase*) override
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++onGui;
        else
            ++offGui;
    }
    std::atomic<int> onGui{0};
    std::atomic<int> offGui{0};
};

class RenderGuard : public enginetest::EngineRunTest {
protected:
    StudioTest::AnimationDoc a;
};

} // namespace

TEST_F(RenderGuard, AFrameOnTheProcessingThreadRecordsNothingAndTellsNoListener)
{
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(100, 0);
    path.lineTo(100, 100);
    QMap<QString, PropertyValue> map;
    map.insert("painterPath", PropertyValue{PT_PAINTER_PATH, QVariant::fromValue(path), QString()});
    auto* shape = a.layer<ShapeEditor>("Shape", map);
    ASSERT_TRUE(shape);
    const QList<GeometryList> start = shape->geometry();
    QList<GeometryList> moved = start;
    for (GeometryList& sub : moved)
        for (GeometryData& d : sub)
            d.point += QPointF(50, 50);
    a.key<GeometryEditor>(shape, 304, 0)->setGeometry(start);
    a.key<GeometryEditor>(shape, 304, 10)->setGeometry(moved);
    a.key<OpacityEditor>(shape, 314, 0)->setOpacity(0);
    a.key<OpacityEditor>(shape, 314, 10)->setOpacity(100);
    shape->render(0, 1, false, false);

    CountingListener listener;
    shape->getProperties()->addListener(&listener);
    UndoManager* undo = UndoManager::instance();
    ASSERT_TRUE(undo);
    undo->beginCollection("Edit");

    QMutex* canvas = engine->canvasChangeMutex();
    auto frame = std::async(std::launch::async, [&] {
        QMutexLocker lock(canvas);
        for (int f = 1; f <= 10; ++f) {
            shape->render(f, 1, false, false);
            shape->path(); // the outline takes the mutex this thread holds
        }
    });
    // Frames keep coming meanwhile; the render must end.
    ASSERT_EQ(frame.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the render hung";
    frame.get();
    EXPECT_EQ(shape->opacity(), 100);
    EXPECT_EQ(shape->geometry().first().first().point, start.first().first().point + QPointF(50, 50));
    EXPECT_EQ(listener.offGui.load(), 0) << "no listener is called from the processing thread";
    // On the user-interface thread the panels still follow a rendered frame, but nothing is
    // recorded either way.
    shape->render(5, 1, false, false);
    EXPECT_GT(listener.onGui.load(), 0);
    EXPECT_EQ(undo->endCollection(true, false), nullptr);
    shape->getProperties()->removeListener(&listener);
    EXPECT_TRUE(tick());
}
