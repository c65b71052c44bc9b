// The engine's frame waits for whoever holds the canvas: what the operator does while PROGRAM
// plays CLIP 1 never holds it long. Files slow to open (a clip on a network share, a slow disk)
// are opened before the canvas is taken: each file's open is held for 2.5 s by a lease (the
// reader waits until the test lets it go), and the longest the engine's frame waited for the
// canvas and PROGRAM's longest gap between two mixed frames stay under a second, where an open
// under the lock held them for the whole 2.5 s. The roads: a title chosen in an M/E slot, a
// clip chosen in a CLIP slot, a clip dropped onto the embedded studio's canvas and the undo of
// its deletion there. Closing the studio draws the scene's thumbnail with the canvas held only
// for the drawing. The figures go to the test's record.
#include "app/tests/QuadrantClip.h"
#include "app/tests/SceneProgramFixture.h"
#include "app/tests/FrameGaps.h"
#include "app/tests/SlowFile.h"
#include "app/studio/canvas/GraphicsView.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetengine/sources/Media.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <functional>
#include <iostream>
#include <memory>

using namespace scenetest;

namespace {

constexpr int kHoldMs = 2500;
constexpr qint64 kBoundMs = 1000;
// The close holds the canvas for the drawing of a small picture; the thumbnail's frame buffers,
// read-back and their first set-up in the driver (tens of milliseconds, hundreds on the software
// renderer's first use) are no part of it.
constexpr qint64 kCloseBoundMs = 250;

class CanvasHolds : public SceneProgramTest {
protected:
    void TearDown() override
    {
        if (engine)
            engine->removeVideoRender(&gaps);
        SceneProgramTest::TearDown();
    }
    // PROGRAM plays CLIP 1: every frame is mixed.
    void programPlays()
    {
        open(25.0);
        source = folder.filePath("quadrants.mp4");
        ASSERT_TRUE(apptest::makeQuadrantClip(source, 30.0, kW, kH));
        ASSERT_TRUE(clipInSlot(0, source));
        toProgram("CLIP 1");
        engine->addVideoRender(&gaps);
        const qint64 from = gaps.frames();
        ASSERT_TRUE(apptest::waitUntil([&] { return gaps.frames() > from + 10; }, 20000)) << "PROGRAM is mixed";
    }
    // A copy of the clip of its own, whose open no source has made yet.
    QString clipCopy(const QString& name)
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(QFile::copy(source, path));
        return path;
    }
    // Runs work, waits until done, and judges the engine's longest canvas wait and PROGRAM's
    // longest frame gap from work's start to a few frames after done.
    void judge(const char* road, qint64 boundMs, const std::function<void()>& work, const std::function<bool()>& done)
    {
        engine->takeLongestCanvasWait();
        gaps.takeLongest();
        work();
        EXPECT_TRUE(apptest::waitUntil(done, 30000)) << "the work is done";
        const qint64 after = gaps.frames() + 5;
        EXPECT_TRUE(apptest::waitUntil([&] { return gaps.frames() >= after; }, 20000)) << "PROGRAM is mixed after";
        const qint64 waited = engine->takeLongestCanvasWait() / 1000;
        const qint64 gap = gaps.takeLongest();
        const std::string figures =
            QString("longest canvas wait %1 ms, longest frame gap %2 ms").arg(waited).arg(gap).toStdString();
        RecordProperty(road, figures);
        std::cout << road << ": " << figures << std::endl;
        EXPECT_LT(waited, boundMs) << "the engine's frame waited for the canvas";
        EXPECT_LT(gap, boundMs) << "PROGRAM stood still";
    }
    // judge, with path's open slow meanwhile.
    void whileSlow(const char* road, const QString& path, const std::function<void()>& work,
                   const std::function<bool()>& done)
    {
        SCOPED_TRACE(road);
        apptest::SlowFile slow(kHoldMs, false);
        ASSERT_TRUE(slow.start(path)) << "the file is held";
        judge(road, kBoundMs, work, done);
        EXPECT_TRUE(apptest::waitUntil([&] { return slow.slowedOpens() > 0; }, 30000)) << "its open waited on the file";
    }

    apptest::FrameGaps gaps;
    QString source;
};

MediaPreset clipPreset(const ProjectPreset& project, const QString& path)
{
    MediaPreset p(project);
    p.mediaInfo()->kind = EnumType::MediaStream;
    SourcePath::set(p, path);
    return p;
}

std::unique_ptr<QMimeData> urls(const QString& path)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(path)});
    return data;
}

// The scene's clip objects that have their source.
int clipsWithSource(KStudio::SceneEditor* scene)
{
    int count = 0;
    for (KStudio::BaseLayer* layer : scene->displayChildren())
        if (auto* object = dynamic_cast<KStudio::BaseEditor*>(layer))
            if (object->typeName() == QLatin1String("Clip") && object->media())
                ++count;
    return count;
}

} // namespace

// A title whose clip is slow to open, chosen in M/E 2 (the slot opens the title's clip as it
// loads the title), and a clip slow to open chosen in CLIP 2.
TEST_F(CanvasHolds, SlotsOpenTheirFilesWithoutHoldingProgram)
{
    ASSERT_NO_FATAL_FAILURE(programPlays());
    const QString titled = clipCopy("titled.mp4");
    const QString title = package("slow title", QString("create Clip - Feed {\"displayType\":true,%1,\"mediaPreset\":"
                                                        "{\"mediaInfo\":{\"kind\":64,\"id\":\"feed-1\",\"url\":\"%2\"}}}")
                                                    .arg(placed(0, 0, kW, kH), titled));
    whileSlow("a title whose clip is slow, chosen in M/E 2", titled, [&] { sceneInSlot(1, title); },
              [&] { return slot(LayoutType::Me, 1)->media() != nullptr; });

    const QString clip = clipCopy("clip.mp4");
    MediaPreset chosen = clipPreset(preset, clip);
    whileSlow("a clip slow to open, chosen in CLIP 2", clip, [&] { media->setMedia(LayoutType::Clip, 1, &chosen); },
              [&] { return slot(LayoutType::Clip, 1)->media() != nullptr; });
}

// In the embedded studio (opened by "+" on M/E 1) while PROGRAM plays CLIP 1: a clip file
// dropped onto the canvas, deleted, and brought back by Undo, its file slow each time; then the
// studio closed.
TEST_F(CanvasHolds, TheStudioOpensDroppedAndUndoneClipsWithoutHoldingProgram)
{
    ASSERT_NO_FATAL_FAILURE(programPlays());
    GfxListWidget* browser = nullptr;
    KinetStudio* studio = nullptr;
    ASSERT_NO_FATAL_FAILURE(openNewProject("Slow clips", browser, studio));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(studio));
    KStudio::SceneEditor* scene = studio->sceneManager()->currentScene();
    ASSERT_NE(scene, nullptr);
    QWidget* canvas = studio->graphicsView()->viewport();
    const QPoint at = canvas->rect().center();

    const QString dropped = clipCopy("dropped.mp4");
    const std::unique_ptr<QMimeData> data = urls(dropped);
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the canvas takes the clip";
    whileSlow("a clip dropped onto the studio's canvas", dropped,
              [&] {
                  QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, {});
                  QApplication::sendEvent(canvas, &drop);
              },
              [&] { return clipsWithSource(scene) == 1; });

    // The dropped clip is selected: Delete, then Undo brings it back with its file opened again.
    studio->actionDelete->trigger();
    ASSERT_TRUE(apptest::waitUntil([&] { return clipsWithSource(scene) == 0; })) << "the clip is deleted";
    whileSlow("the undo of a clip's deletion in the studio", dropped, [&] { studio->actionUndo->trigger(); },
              [&] { return clipsWithSource(scene) == 1; });

    // Closing the studio draws the scene's thumbnail (the clip's picture in it) and saves it.
    SCOPED_TRACE("closing the studio");
    judge("closing the studio", kCloseBoundMs, [&] { studio->hide(); },
          [&] { return browser->listWidget()->isEnabled(); });
    EXPECT_EQ(scene->thumbnail().size(), QSize(KinetStudio::kThumbnailWidth, KinetStudio::kThumbnailHeight));
}
