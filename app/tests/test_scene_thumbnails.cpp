// A studio scene file shows, in the live program's browsers, the thumbnail it stores: the list
// entry reads it from the file without loading the scene, the right way up; a scene that stores
// none shows the empty checkerboard.

#include "app/studio/MovieItem.h"

#include "libkinetstudio/tests/SceneFileSupport.h"
#include "testsupport/MediaFixtures.h"

#include <QFont>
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

QString writeScene(const QString& path, const QImage& thumbnail)
{
    LibKinetStudio library;
    StudioTest::Doc d(library);
    d.newScene();
    if (!thumbnail.isNull())
        d.scene->setThumbnail(thumbnail);
    KStudio::SceneSerializer serializer("Scene Serializer");
    return serializer.writeFile(d.doc, path, false) == KStudio::SFR_SUCCESS ? path : QString();
}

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
    const QImage p = read.picture.convertToFormat(QImage::Format_RGB32);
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
    const QImage icon = item.icon().pixmap(140, 78).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(icon.pixelColor(icon.width() / 4, icon.height() / 4).red(), 200);

    // A scene without one loads, with no picture.
    const QString without = writeScene(dir->filePath("plain.ksprj"), QImage());
    ASSERT_FALSE(without.isEmpty());
    MovieItem::Thumbnail none;
    ASSERT_TRUE(MovieItem::readThumbnail(without, QSize(140, 78), &none));
    EXPECT_EQ(none.kind, MovieItem::Scene);
    EXPECT_TRUE(none.picture.isNull());
}
