// The thumbnail a title gets when the studio closes shows the title as PREVIEW does, its clips
// and pictures included: a title with a clip of four colour quadrants over its left half and a
// yellow box, in M/E 1 on preview, opened in the studio by a double click on its entry in the M/E
// 1 browser, a picture of two halves dropped on the canvas, the studio closed. The entry's icon
// and the thumbnail stored in the title's file (what comes back at the next start) are judged
// against PREVIEW, where each part of the title stands.

#include "app/media/GfxListWidget.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/library/MovieItem.h"
#include "app/tests/CanvasFileDrop.h"
#include "app/tests/SceneProgramFixture.h"

#include <QListWidget>
#include <QPainter>

using namespace scenetest;

namespace {

// A still clip of the canvas's size in four quadrants: red, green over blue, white.
bool makeQuadrantClip(const QString& path)
{
    QStringList args;
    for (const char* colour : {"red", "lime", "blue", "white"})
        args << "-f" << "lavfi" << "-i" << QString("color=c=%1:s=%2x%3:r=25:d=20").arg(colour).arg(kW / 2).arg(kH / 2);
    args << "-filter_complex" << "[0][1]hstack[t];[2][3]hstack[b];[t][b]vstack,format=yuv420p" << "-c:v" << "libx264"
         << "-g" << "25" << path;
    return tqtest::ffmpeg(args);
}

// A picture of 160 x 90: magenta on its left half, cyan on its right.
QString writeHalves(const QString& folder)
{
    QImage picture(160, 90, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));
    QPainter painter(&picture);
    painter.fillRect(80, 0, 80, 90, QColor(0, 255, 255));
    painter.end();
    const QString path = folder + "/halves.png";
    return picture.save(path) ? path : QString();
}

// The mean colour of a picture of the title around a point of the title's frame, the picture
// over black (a thumbnail is clear where the title is).
QColor around(const QImage& picture, const QPointF& point)
{
    const QImage over = ImageOps::converted(picture, QImage::Format_ARGB32_Premultiplied);
    const QPoint at(int(point.x() * over.width() / kW), int(point.y() * over.height() / kH));
    const int reach = std::max(1, over.width() / 60);
    return average(over, QRect(at - QPoint(reach, reach), at + QPoint(reach, reach)));
}

class StudioCloseThumbnail : public SceneProgramTest {};

} // namespace

TEST_F(StudioCloseThumbnail, ShowsTheTitleAsPreviewDoesItsClipAndPictureIncluded)
{
    const QString clip = folder.filePath("quadrants.mp4");
    ASSERT_TRUE(makeQuadrantClip(clip));
    const QString picture = writeHalves(folder.path());
    ASSERT_FALSE(picture.isEmpty());
    const QString title = package(
        "title", QString("set @Root internalMode 1\nset @Scene aliasName \"Title\"\n"
                         "create Clip - Feed {\"displayType\":true,%1,\"mediaPreset\":{\"mediaInfo\":"
                         "{\"kind\":64,\"id\":\"quadrants\",\"url\":\"%2\"}}}\n"
                         "create RectangleShape - Box {\"displayType\":true,%3,%4}\n")
                     .arg(placed(0, 0, kW / 2, kH), clip, placed(180, 10, 120, 70), flat("#ffffff00")));
    ASSERT_NO_FATAL_FAILURE(open(25.0, {title}));
    GfxListWidget* browser = shownBrowser();
    ASSERT_NE(browser, nullptr);
    QListWidget* contents = browser->listWidget();
    ASSERT_EQ(contents->count(), 1);
    const QPoint entry = contents->visualItemRect(contents->item(0)).center();
    QTest::mouseClick(contents->viewport(), Qt::LeftButton, Qt::NoModifier, entry);
    ASSERT_NE(dynamic_cast<Kinet*>(slot(LayoutType::Me, 0)->media()), nullptr) << "the title is in M/E 1";
    slot(LayoutType::Me, 0)->play(false);
    toPreview("M/E 1");

    KinetStudio* studio = manager.studio();
    ASSERT_NE(studio, nullptr);
    QTest::mouseDClick(contents->viewport(), Qt::LeftButton, Qt::NoModifier, entry);
    ASSERT_TRUE(apptest::waitUntil([&] { return studio->isVisible() && studio->sceneManager(); }))
        << "the double click opens the title in the studio";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(studio));
    ASSERT_NO_FATAL_FAILURE(studiotest::dropFile(studio->graphicsView(), picture, QPointF(kW / 2, kH / 2)));

    // Where each part of the title stands, and its colour.
    const struct Part {
        const char* name;
        QPointF at;
        QColor colour;
    } parts[] = {{"the clip's red quadrant", QPointF(40, 45), QColor(255, 0, 0)},
                 {"the clip's green quadrant", QPointF(120, 45), QColor(0, 255, 0)},
                 {"the clip's blue quadrant", QPointF(40, 135), QColor(0, 0, 255)},
                 {"the clip's white quadrant", QPointF(120, 135), QColor(255, 255, 255)},
                 {"the box", QPointF(240, 45), QColor(255, 255, 0)},
                 {"the picture's left half", QPointF(200, 135), QColor(255, 0, 255)},
                 {"the picture's right half", QPointF(280, 135), QColor(0, 255, 255)}};
    const auto showsTheTitle = [&](const QImage& shown, std::string* why) {
        bool all = true;
        for (const Part& part : parts) {
            const QColor seen = around(shown, part.at);
            if (!near(seen, part.colour.red(), part.colour.green(), part.colour.blue(), 60)) {
                all = false;
                if (why)
                    *why += std::string(part.name) + " " + text(seen).toStdString() + "; ";
            }
        }
        return all;
    };
    QImage preview;
    std::string previewWhy;
    const bool shownOnPreview = apptest::waitUntil(
        [&] {
            preview = this->preview();
            previewWhy.clear();
            return !preview.isNull() && showsTheTitle(preview, &previewWhy);
        },
        20000);
    ASSERT_TRUE(shownOnPreview) << "PREVIEW shows the title with its clip, box and picture: " << previewWhy;

    studio->hide();
    ASSERT_TRUE(apptest::waitUntil([&] { return contents->isEnabled(); })) << "the browser is handed back";
    MovieItem::Thumbnail stored;
    ASSERT_TRUE(MovieItem::readThumbnail(title, QSize(140, 78), &stored));
    ASSERT_FALSE(stored.picture.isNull()) << "the title's file holds a thumbnail";
    const QImage icon = contents->item(0)->icon().pixmap(140, 78).toImage();
    for (const auto& [name, thumbnail] : {std::pair<const char*, QImage>{"the stored thumbnail", stored.picture},
                                          std::pair<const char*, QImage>{"the entry's icon", icon}}) {
        SCOPED_TRACE(name);
        for (const Part& part : parts) {
            const QColor seen = around(thumbnail, part.at);
            const QColor expected = around(preview, part.at);
            EXPECT_TRUE(near(seen, expected.red(), expected.green(), expected.blue(), 60))
                << part.name << ": " << qPrintable(text(seen)) << " where PREVIEW shows " << qPrintable(text(expected));
        }
    }
}
