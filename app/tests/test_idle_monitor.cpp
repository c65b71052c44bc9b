// The program idle: a blank project on the engine's own pulse with the main window's monitors
// shown. The engine counts its frames but does not mix them again and the monitors are not
// drawn for every frame; a source cut to program brings both back to the full pace at once.
#include "app/control/ModelData.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/project/ProjectManager.h"
#include "app/render/RenderViewGL.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/PulsedProgramFixture.h"
#include "app/window/WindowManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/GeneratedSource.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000)
{
    return apptest::waitUntil(done, timeoutMs);
}

struct Counts {
    qint64 rendered, mixed, pictures, ms;
};

class IdleMonitor : public apptest::PulsedProgramTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startProgram("idle.tqprj", 50)); }

    // What the engine and the view did over ms of the running program.
    Counts over(RenderViewGL* view, int ms)
    {
        const Counts start{engine->framesRendered(), engine->framesMixed(), view->picturesShown(), 0};
        QElapsedTimer clock;
        clock.start();
        waitFor([&] { return clock.elapsed() >= ms; }, ms + 1000);
        return {engine->framesRendered() - start.rendered, engine->framesMixed() - start.mixed,
                view->picturesShown() - start.pictures, clock.elapsed()};
    }
};

TEST_F(IdleMonitor, IdleFramesAreCountedNotMixedAndTheMonitorsRestUntilASourceAppears)
{
    WindowManager* window = WindowManager::instance();
    ASSERT_TRUE(window->isVisible());
    RenderViewGL* view = window->renderer();
    const qint64 shown = view->picturesShown();
    ASSERT_TRUE(waitFor([&] { return view->picturesShown() > shown + 3; })) << "the monitors are drawn";
    over(view, 500); // the start settles

    const Counts idle = over(view, 1500);
    EXPECT_GT(idle.rendered, 10) << "the pulse goes on";
    EXPECT_LE(idle.mixed, 1) << "nothing is mixed again";
    EXPECT_GT(idle.pictures, 3) << "the monitors are still drawn now and then";
    EXPECT_LE(idle.pictures, idle.ms / 100 + 3) << "but not for every frame";

    ASSERT_NE(barsInSlot(), nullptr);
    const qint64 mixedBefore = engine->framesMixed();
    engine->setProgram(0, cameraSlot());
    ASSERT_TRUE(waitFor([&] { return engine->framesMixed() > mixedBefore; }, 2000)) << "mixed at once";

    const Counts live = over(view, 1500);
    EXPECT_GT(live.rendered, 10);
    EXPECT_GE(live.mixed, live.rendered - 1) << "every frame is mixed";
    // How many of them the monitors draw depends on the build's speed (the sanitizer build's
    // views draw at about the rest's pace): they go on drawing.
    EXPECT_GT(live.pictures, 3) << "the monitors follow the frames";
}

} // namespace
