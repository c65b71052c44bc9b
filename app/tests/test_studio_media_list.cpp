// The studio's media list: files taken once by name, pictures only inside the program, the
// document's media list following every change, and the list emptied when the project closes.

#include "app/studio/library/MediaListView.h"

#include "app/studio/library/MovieItem.h"
#include "app/tests/AppTestSupport.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/events/Events.h"
#include "libkinetstudio/tests/SceneFileSupport.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

QString picture(const QString& path)
{
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(Qt::green);
    return image.save(path) ? path : QString();
}

QStringList listed(QListWidget* list)
{
    QStringList out;
    for (int row = 0; row < list->count(); ++row)
        out << QFileInfo(static_cast<MovieItem*>(list->item(row))->mediaPath()).fileName();
    return out;
}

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

    panel.load({b, a, a, sameName});
    EXPECT_EQ(listed(panel.list()), (QStringList{"a.png", "b.png"})) << "sorted, each name once";
    EXPECT_EQ(static_cast<MovieItem*>(panel.list()->item(0))->id(), "0");
    EXPECT_EQ(static_cast<MovieItem*>(panel.list()->item(1))->id(), "1");
    EXPECT_EQ(d.doc->rootEditor()->mediaPath(), (QStringList{a, b}));
    EXPECT_EQ(QSettings().value("lastMediaPath").toString(), dir->path());
    panel.load({sameName});
    EXPECT_EQ(panel.list()->count(), 2) << "a listed name from another folder is skipped";

    // Inside the program only pictures are taken, and only pictures are offered.
    library.setInternalMode(true);
    panel.load({dir->filePath("clip.mp4")});
    EXPECT_EQ(panel.list()->count(), 2);
    EXPECT_EQ(MediaListView::fileFilter(true).left(7), "Image (");
    EXPECT_FALSE(MediaListView::fileFilter(true).contains("mp4"));
    library.setInternalMode(false);
    panel.load({dir->filePath("clip.mp4")});
    EXPECT_EQ(listed(panel.list()), (QStringList{"a.png", "b.png", "clip.mp4"}));
    EXPECT_TRUE(MediaListView::fileFilter(false).startsWith("All Media Files (*.avi *.wmv"));

    // The project closes: the list is empty; the files stay.
    KStudio::ObjectStateEvent closed(nullptr, d.doc->rootEditor(), KStudio::ObjectDestroying);
    panel.onObjectState(&closed);
    EXPECT_EQ(panel.list()->count(), 0);
    EXPECT_TRUE(QFileInfo::exists(a));
}
