// Canvas changes on a running engine: the new size and rate take effect between two frames with
// new texture and read-back managers, and a rebuild that fails leaves the engine rendering on its
// old canvas, said at critical level and through canvasChangeFailed().

#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/readback/DownloadManager.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/LogCapture.h"

#include <QGLFramebufferObject>

#include <atomic>

using enginetest::EngineRunTest;
using enginetest::runProject;
using enginetest::waitFor;

namespace {

class EngineCanvas : public EngineRunTest {
protected:
    // One frame, then the change it applies at its end.
    bool tickAndSettle()
    {
        // A rebuild at the largest frame-buffer the GPU allows clears a gigabyte of memory.
        return tick(60000) && waitFor([&] { return engine->isCanvasChinging() == 0; }, 60000);
    }
};

} // namespace

TEST_F(EngineCanvas, NewSizeAndRateTakeEffectWithNewManagers)
{
    programSource(QColor(0, 255, 0));
    ASSERT_TRUE(tick());
    ASSERT_TRUE(tick());
    const qint64 frameBefore = engine->frameStamp().frame;

    struct Case {
        int width, height;
        double rate;
        unsigned int period;
        bool highRate;
    } cases[] = {
        {256, 144, 50.0, 200000, true},
        {256, 144, 50.0, 200000, true}, // unchanged settings still rebuild
        {kW, kH, 25.0, 400000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1x%2@%3").arg(c.width).arg(c.height).arg(c.rate).toStdString());
        const QList<DownloadManager*> oldManagers = engine->downloadManagers();
        const TextureManager* oldTextures = engine->textureManager();
        ASSERT_TRUE(engine->canvasChange(runProject(c.width, c.height, c.rate), false));
        EXPECT_NE(engine->isCanvasChinging(), 0);
        ASSERT_TRUE(tickAndSettle());

        EXPECT_EQ(engine->canvasChangeFailures(), 0);
        EXPECT_EQ(engine->pulsePeriod(), c.period);
        EXPECT_EQ(engine->frameStamp().highRate, c.highRate);
        EXPECT_EQ(engine->projectPreset()->videoOutput()->width, c.width);
        const QList<DownloadManager*> managers = engine->downloadManagers();
        ASSERT_EQ(managers.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(oldManagers.contains(managers[i]));
            EXPECT_EQ(managers[i]->width(), c.width);
            EXPECT_EQ(managers[i]->height(), c.height);
        }
        EXPECT_NE(engine->textureManager(), oldTextures);
        ASSERT_NE(engine->textureManager()->fbos(0), nullptr);
        EXPECT_EQ(engine->textureManager()->fbos(0)->size(), QSize(c.width, c.height));

        // Frames go on at the new size, their numbers continuing.
        ASSERT_TRUE(tick());
        EXPECT_GT(engine->frameStamp().frame, frameBefore);
        EXPECT_EQ(view.image(0).size(), QSize(c.width, c.height));
    }
}

TEST_F(EngineCanvas, TwoRequestsBeforeAFrameApplyTheLaterOnce)
{
    ASSERT_TRUE(tick());
    ASSERT_TRUE(engine->canvasChange(runProject(160, 90, 25.0), true));
    ASSERT_TRUE(engine->canvasChange(runProject(192, 108, 30.0), false));
    ASSERT_TRUE(tickAndSettle());
    EXPECT_EQ(engine->downloadManagers().value(0)->width(), 192);
    EXPECT_EQ(engine->pulsePeriod(), 10000000u / 30);
    EXPECT_EQ(engine->canvasChangeFailures(), 0);
}

TEST_F(EngineCanvas, FailedRebuildKeepsTheOldCanvasAndSaysSo)
{
    tqtest::LogCapture log;
    programSource(QColor(0, 0, 255));
    ASSERT_TRUE(tick());
    ASSERT_TRUE(tick());
    std::atomic<int> signalled{0};
    QObject::connect(engine.get(), &KinetEngine::canvasChangeFailed, engine.get(), [&] { ++signalled; },
                     Qt::DirectConnection);
    const QList<DownloadManager*> oldManagers = engine->downloadManagers();
    const TextureManager* oldTextures = engine->textureManager();
    const unsigned int oldPeriod = engine->pulsePeriod();

    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    ASSERT_GT(limit, 0);
    struct Case {
        const char* name;
        int width, height;
    } cases[] = {
        {"beyond the GPU's frame-buffer size", 100000, 100000},
        // Just over the limit is refused too, never scaled down to fit and called a success.
        {"one column over the GPU's texture limit", limit + 1, 64},
        {"one row over the GPU's texture limit", 64, limit + 1},
        {"empty canvas", 0, 0},
    };
    int failures = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(engine->canvasChange(runProject(c.width, c.height, 50.0), false));
        ASSERT_TRUE(tickAndSettle());
        ++failures;
        EXPECT_EQ(engine->canvasChangeFailures(), failures);
        EXPECT_EQ(signalled.load(), failures);
        EXPECT_EQ(engine->isCanvasChinging(), 0);
        EXPECT_EQ(engine->downloadManagers(), oldManagers);
        EXPECT_EQ(engine->textureManager(), oldTextures);
        EXPECT_EQ(engine->projectPreset()->videoOutput()->width, kW);
        EXPECT_EQ(engine->projectPreset()->videoOutput()->height, kH);
        EXPECT_EQ(engine->pulsePeriod(), oldPeriod);

        // The engine still renders the program on the old canvas.
        ASSERT_TRUE(tick());
        ASSERT_TRUE(tick());
        const QImage program = view.image(0);
        ASSERT_EQ(program.size(), QSize(kW, kH));
        EXPECT_TRUE(tqtest::imagesClose(program, tqtest::solidImage(kW, kH, 0, 0, 255, 255), 3));
    }
    EXPECT_TRUE(log.has(QtCriticalMsg, "canvas change"));
    EXPECT_TRUE(log.has(QtCriticalMsg, QString("texture limit of %1x%1").arg(limit)));

    // A good change afterwards is applied normally.
    ASSERT_TRUE(engine->canvasChange(runProject(256, 144, 25.0), false));
    ASSERT_TRUE(tickAndSettle());
    EXPECT_EQ(engine->downloadManagers().value(0)->width(), 256);
    EXPECT_EQ(engine->canvasChangeFailures(), failures);
}
