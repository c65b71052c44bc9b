// The studio's media list: files taken once by name, pictures only inside the program, the
// document's media list following every change, and the list emptied when the project closes.
// An entry dragged onto the studio's canvas becomes a picture object in one undo step.

#include "app/studio/library/MediaListView.h"

#include "app/studio/library/MovieItem.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/StudioCanvasSupport.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/events/Events.h"
#include "libkinetstudio/tests/SceneFileSupport.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMutexLocker>
#include <QPainter>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

QString picture(const QString& path)
{
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(Qt::green);
    return image.save(path) ? path : QString();
}

// Loads files into the panel and waits until they are read.
void loadWhole(MediaListView& panel, const QStringList& files)
{
    panel.load(files);
    EXPECT_TRUE(apptest::waitUntil([&] { return !panel.isLoading(); }, 20000)) << "the files were read";
}

QStringList listed(QListWidget* list)
{
    QStringList out;
    for (int row = 0; row < list->count(); ++row)
        out << QFileInfo(static_cast<MovieItem*>(list->item(row))->mediaPath()).fileName();
    return out;
}

using StudioMediaListDrag = canvastest::StudioCanvas;

} // namespace

TEST(StudioMediaList, FilesAreTakenOnceByNameAndTheDocumentFollows)
{
    apptest::TempHome home;
    auto dir = tqtest::scratchDir();
    QDir().mkpath(dir->filePath("other"));
    const QString a = picture(dir->filePath("a.png"));
    const QString sameName = picture(dir->filePath("other/a.png"));
    const QString b = picture(dir->filePath("b.png"));
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x180:rate=30", "-t", "1", "-pix_fmt", "yuv420p",
                                dir->filePath("clip.mp4")}));
    LibKinetStudio library;
    StudioTest::Doc d(library);
    d.newScene();
    MediaListView panel;
    panel.initialize();

    loadWhole(panel, {b, a, a, sameName});
    EXPECT_EQ(listed(panel.list()), (QStringList{"a.png", "b.png"})) << "sorted, each name once";
    EXPECT_EQ(static_cast<MovieItem*>(panel.list()->item(0))->id(), "0");
    EXPECT_EQ(static_cast<MovieItem*>(panel.list()->item(1))->id(), "1");
    EXPECT_EQ(d.doc->rootEditor()->mediaPath(), (QStringList{a, b}));
    EXPECT_EQ(QSettings().value("lastMediaPath").toString(), dir->path());
    loadWhole(panel, {sameName});
    EXPECT_EQ(panel.list()->count(), 2) << "a listed name from another folder is skipped";

    // Inside the program only pictures are taken, and only pictures are offered.
    library.setInternalMode(true);
    loadWhole(panel, {dir->filePath("clip.mp4")});
    EXPECT_EQ(panel.list()->count(), 2);
    EXPECT_EQ(MediaListView::fileFilter(true).left(7), "Image (");
    EXPECT_FALSE(MediaListView::fileFilter(true).contains("mp4"));
    library.setInternalMode(false);
    loadWhole(panel, {dir->filePath("clip.mp4")});
    EXPECT_EQ(listed(panel.list()), (QStringList{"a.png", "b.png", "clip.mp4"}));
    EXPECT_TRUE(MediaListView::fileFilter(false).startsWith("All Media Files (*.avi *.wmv"));

    // The project closes: the list is empty; the files stay.
    KStudio::ObjectStateEvent closed(nullptr, d.doc->rootEditor(), KStudio::ObjectDestroying);
    panel.onObjectState(&closed);
    EXPECT_EQ(panel.list()->count(), 0);
    EXPECT_TRUE(QFileInfo::exists(a));
}

// The current entry dragged over the canvas shows a placeholder of the picture's size centred
// under the pointer, no undo step; away again nothing is left; dropped, a picture object of
// that file takes the placeholder's place as the one step "Create Media", which undo removes.
TEST_F(StudioMediaListDrag, TheCurrentEntryDraggedOntoTheCanvasBecomesAPictureInOneStep)
{
    open(canvastest::writeScene(home.path() + "/m.ksprj", QString(), QSize(640, 360)), QSize(640, 360));
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, 40, 20, Qt::red);
    const QString file = home.path() + "/quarters.png";
    ASSERT_TRUE(image.save(file));
    MediaListView panel;
    panel.initialize();
    loadWhole(panel, {file});
    ASSERT_EQ(panel.list()->count(), 1);
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    KStudio::SceneEditor* scene = studio->sceneManager()->currentScene();
    QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
    undo->clear();
    const int before = scene->childList().size();

    QPointF point(100, 100);
    EXPECT_FALSE(panel.onDragEnter(nullptr, point)) << "no current entry, no drag";
    panel.list()->setCurrentRow(0);
    ASSERT_TRUE(panel.onDragEnter(nullptr, point));
    ASSERT_NE(panel.placeholder(), nullptr);
    EXPECT_TRUE(panel.placeholder()->isPreviewType());
    panel.onDragLeave();
    EXPECT_EQ(panel.placeholder(), nullptr);
    EXPECT_EQ(scene->childList().size(), before);
    EXPECT_EQ(undo->size(), 0) << "a cancelled drag leaves no step";

    ASSERT_TRUE(panel.onDragEnter(nullptr, point));
    QPointF to(300, 200);
    EXPECT_TRUE(panel.onDragMove(KStudio::HandlerCanvas, 0, to));
    const QRectF box = panel.placeholder()->sceneBoundingRect();
    EXPECT_NEAR(box.center().x(), 300, 1.5);
    EXPECT_NEAR(box.center().y(), 200, 1.5);
    EXPECT_EQ(undo->size(), 0);
    const QList<KStudio::BaseLayer*> kept = scene->childList();
    KStudio::BaseLayer* preview = panel.placeholder();
    panel.onDragDropped(KStudio::HandlerCanvas, to);
    EXPECT_EQ(panel.placeholder(), nullptr);
    ASSERT_EQ(scene->childList().size(), before + 1);
    KStudio::BaseEditor* made = nullptr;
    for (KStudio::BaseLayer* child : scene->childList())
        if (!kept.contains(child) || child == preview)
            made = dynamic_cast<KStudio::BaseEditor*>(child);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->typeName(), "Image");
    EXPECT_FALSE(made->isPreviewType());
    EXPECT_EQ(made->sceneBoundingRect().center().toPoint(), QPoint(300, 200));
    ASSERT_EQ(undo->size(), 1);
    EXPECT_EQ(undo->getUndoString(), "Create Media");
    undo->undo();
    EXPECT_EQ(scene->childList().size(), before) << "undo takes the picture away";
}
