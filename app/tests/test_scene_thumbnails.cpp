// A studio scene file shows, in the live program's browsers, the thumbnail it stores: the list
// entry reads it from the file without loading the scene, the right way up; a scene that stores
// none shows the empty checkerboard.

#include "app/studio/library/MovieItem.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/PreviewItemSupport.h"
#include "libcommon/image/ImageOps.h"
#include "testsupport/EventWait.h"

#include "libkinetstudio/tests/SceneFileSupport.h"
#include "testsupport/MediaFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QListWidget>
#include <QThread>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A picture that shows its orientation: red top-left quarter, blue bottom-right, grey elsewhere.
QImage orientedPicture()
{
    QImage image(320, 180, QImage::Format_ARGB32);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    painter.fillRect(0, 0, 160, 90, Qt::red);
    painter.fillRect(160, 90, 160, 90, Qt::blue);
    return image;
}

using previewtest::writeScene;

} // namespace

TEST(SceneThumbnails, ASceneEntryShowsTheThumbnailTheSceneStores)
{
    auto dir = tqtest::scratchDir();
    const QString withThumbnail = writeScene(dir->filePath("title.ksprj"), orientedPicture());
    ASSERT_FALSE(withThumbnail.isEmpty());
    MovieItem::Thumbnail read;
    ASSERT_TRUE(MovieItem::readThumbnail(withThumbnail, QSize(140, 78), &read));
    EXPECT_EQ(read.kind, MovieItem::Scene);
    ASSERT_FALSE(read.picture.isNull()) << "the stored thumbnail";
    EXPECT_EQ(read.mediaSize, QSize(320, 180));
    const QImage p = ImageOps::converted(read.picture, QImage::Format_RGB32);
    EXPECT_LE(p.width(), 140);
    EXPECT_LE(p.height(), 78);
    const QColor topLeft = p.pixelColor(p.width() / 8, p.height() / 8);
    const QColor bottomRight = p.pixelColor(p.width() * 7 / 8, p.height() * 7 / 8);
    const QColor topRight = p.pixelColor(p.width() * 7 / 8, p.height() / 8);
    EXPECT_GT(topLeft.red(), 200) << "red at the top left";
    EXPECT_LT(topLeft.blue(), 60);
    EXPECT_GT(bottomRight.blue(), 200) << "blue at the bottom right";
    EXPECT_NEAR(topRight.red(), 128, 30) << "grey at the top right";

    // The entry the browsers show carries it as its icon.
    MovieItem item;
    ASSERT_TRUE(item.loadThumbnail(withThumbnail, nullptr, QSize(140, 78), QFont()));
    const QImage icon = ImageOps::converted(item.icon().pixmap(140, 78).toImage(), QImage::Format_RGB32);
    EXPECT_GT(icon.pixelColor(icon.width() / 4, icon.height() / 4).red(), 200);

    // A scene without one loads, with no picture.
    const QString without = writeScene(dir->filePath("plain.ksprj"), QImage());
    ASSERT_FALSE(without.isEmpty());
    MovieItem::Thumbnail none;
    ASSERT_TRUE(MovieItem::readThumbnail(without, QSize(140, 78), &none));
    EXPECT_EQ(none.kind, MovieItem::Scene);
    EXPECT_TRUE(none.picture.isNull());
}

namespace {

QImage iconOf(MovieItem* item)
{
    return ImageOps::converted(item->icon().pixmap(140, 78).toImage(), QImage::Format_RGB32);
}

void waitMs(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

} // namespace

// Entering a transition entry plays its preview movie once on its icon and stops the others;
// leaving the list stops them all and the first picture comes back.
TEST(ScenePreviews, TheEnteredEntryPlaysItsPreviewAndTheOthersStop)
{
    apptest::TempHome home;
    auto dir = tqtest::scratchDir();
    const QByteArray clipBytes = previewtest::previewClip(*dir);
    ASSERT_FALSE(clipBytes.isEmpty());
    QListWidget list;
    QList<MovieItem*> items;
    for (const char* name : {"wipe", "slide"}) {
        MovieItem* item = previewtest::addTransitionEntry(&list, *dir, name, orientedPicture(), clipBytes);
        ASSERT_NE(item, nullptr);
        items << item;
    }
    const QImage still = iconOf(items[0]);
    ASSERT_FALSE(items[0]->icon().isNull()) << "the preview's first picture";

    MovieItem::playOnly(&list, items[0]);
    EXPECT_TRUE(items[0]->isPlaying());
    EXPECT_FALSE(items[1]->isPlaying());
    waitMs(200);
    const QImage first = iconOf(items[0]);
    EXPECT_NE(first, still) << "the preview moves on from its first picture";
    waitMs(300);
    EXPECT_NE(iconOf(items[0]), first) << "and goes on moving";

    MovieItem::playOnly(&list, items[1]);
    EXPECT_FALSE(items[0]->isPlaying());
    EXPECT_EQ(iconOf(items[0]), still) << "the one left shows its first picture again";
    EXPECT_TRUE(items[1]->isPlaying());
    MovieItem::stopAll(&list);
    EXPECT_FALSE(items[1]->isPlaying());
    EXPECT_EQ(iconOf(items[1]), still);

    // Played once through, the preview stops by itself.
    items[0]->play();
    EXPECT_TRUE(tqtest::pumpUntil([&] { return !items[0]->isPlaying(); }, 10000));
    EXPECT_EQ(items[0]->currentFrame(), 0.0);
    QTest::qWait(50);
    EXPECT_EQ(iconOf(items[0]), still) << "ending on its first picture";
}
