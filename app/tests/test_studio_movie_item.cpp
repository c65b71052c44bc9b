// The list item of the program's file lists as the lists use it: which files it takes under
// which kinds, the icon and caption it shows, the preview frame a scrub shows, and the preview
// movies of transitions and templates, kept in the user's own preview folder by base name.

#include "app/studio/library/MovieItem.h"

#include "app/studio/render/PreviewFolder.h"
#include "app/tests/AppTestSupport.h"
#include "libcommon/image/ImageOps.h"
#include "testsupport/EventWait.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The icon size most tests ask for; the probes at (70, 39) below read its centre pixel, so the two
// must change together.
const QSize IconSize(140, 78);

// Flattened to a format without alpha so that pixels and cut-outs compare directly. QIcon does not
// scale a pixmap up, so the coordinates used on the result hold only if the item drew its icon at
// IconSize or larger.
QImage iconOf(const QListWidgetItem& item)
{
    return ImageOps::converted(item.icon().pixmap(IconSize).toImage(), QImage::Format_RGB32);
}

// A file that can't be opened gives the same empty array as an empty file. movieOf's empty path on
// failure ends here too, which is why callers assert that the bytes are not empty before they
// compare with them.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates, so writing to the same path again replaces the content. The file closes as
// the function returns, so an item may load it straight after.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A scene file as the studio writes it, with the few properties the item reads.
QString sceneFile(const QString& path, int sceneType, const QByteArray& clip, const QString& clipAlias = QString())
{
    // The clip travels as base64, whose alphabet has no percent sign, so putting it in can't
    // create a new place marker. An empty clip leaves the property there with an empty value.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scene version=\"KinetStudio 1.0\">\n"
                                 "<Object name=\"{r}\" typename=\"Root\"><Property id=\"sceneType\" type=\"2\" value=\"%1\"/></Object>\n"
                                 "<Object name=\"{s}\" typename=\"Scene\" parentnode=\"{r}\">"
                                 "<Property id=\"thumbnailClip\" type=\"40\" value=\"%2\"/></Object>\n")
                      .arg(sceneType)
                      .arg(QString::fromLatin1(clip.toBase64()));
    // Without an alias the scene gets no Clip object at all, which is a different case from a Clip
    // with another name.
    if (!clipAlias.isEmpty())
        xml += QStringLiteral("<Object name=\"{c}\" typename=\"Clip\" parentnode=\"{s}\">"
                              "<Property id=\"aliasName\" type=\"7\" value=\"%1\"/></Object>\n")
                   .arg(clipAlias);
    xml += QStringLiteral("</Scene>\n");
    return writeAll(path, xml.toUtf8()) ? path : QString();
}

// A template file holding one template and its preview movie.
QString templateFile(const QString& path, const QByteArray& clip)
{
    // The Thumbnail carries the same name as the ObjectTemplate, and the movie hangs on the
    // Thumbnail, not on the template itself.
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Templates>\n"
                                       "<ObjectTemplate name=\"Lower\"/>\n<Thumbnail name=\"Lower\"><Clip value=\"%1\"/></Thumbnail>\n"
                                       "</Templates>\n")
                            .arg(QString::fromLatin1(clip.toBase64()));
    return writeAll(path, xml.toUtf8()) ? path : QString();
}

// Five seconds of red then five of blue at 30 frames a second: frame 150 is the first blue one.
QString redThenBlue(const QString& path)
{
    // Up to two B-frames in a row make the coded order differ from the shown order, so a scrub has
    // to land on the right picture by its time and not by its place in the file.
    const bool made = tqtest::ffmpeg({"-f", "lavfi", "-i", "color=red:s=160x90:r=30:d=5", "-f", "lavfi", "-i",
                                      "color=blue:s=160x90:r=30:d=5", "-filter_complex", "[0:v][1:v]concat=n=2:v=1[v]",
                                      "-map", "[v]", "-pix_fmt", "yuv420p", "-c:v", "libx264", "-bf", "2", path});
    return made ? path : QString();
}

// One second, 30 frames, of a single colour: whichever frame a preview takes, the expected colour
// is the same. Gives an empty path if the encoding fails.
QString movieOf(const QString& path, const char* colour, const char* size = "320x180")
{
    const bool made = tqtest::ffmpeg({"-f", "lavfi", "-i", QStringLiteral("color=%1:s=%2:r=30:d=1").arg(colour, size),
                                      "-pix_fmt", "yuv420p", "-c:v", "libx264", path});
    return made ? path : QString();
}

// A neutral grey, its channels less than 6 apart, neither near black nor bright. Pure black fails
// on red > 20, so this tells the board from a black picture.
bool isChecker(const QColor& c)
{
    return std::abs(c.red() - c.green()) < 6 && std::abs(c.green() - c.blue()) < 6 && c.red() > 20 && c.red() < 140;
}

// Each test gets its own home and scratch folder, so preview movies kept by one test can't be
// found by base name in another.
class MovieItemTest : public ::testing::Test {
protected:
    apptest::TempHome home;
    std::unique_ptr<QTemporaryDir> dir = tqtest::scratchDir();
    QString at(const QString& name) const { return dir->filePath(name); }
};

} // namespace

// The kind is read from the name alone, while loading also depends on the file being there and on
// the flags passed.
TEST_F(MovieItemTest, KindsComeFromTheLowerCasedSuffixAndFlagsChooseWhatLoads)
{
    const QString clip = movieOf(at("clip.mp4"), "green");
    ASSERT_FALSE(clip.isEmpty());
    ASSERT_TRUE(QFile::copy(clip, at("CAPS.MOV")));
    ASSERT_TRUE(QFile::copy(clip, at("noSuffix")));
    const QString scene = sceneFile(at("Title.KSPRJ"), 0, QByteArray());
    ASSERT_FALSE(scene.isEmpty());
    struct Case {
        QString file;
        MovieItem::Kind kind;
        bool loadable;
    };
    // noSuffix holds the very bytes of a good movie and still has no kind; missing.mp4 has a kind
    // but can't be loaded. The scene counts as loadable here although its load fails at the end of
    // the test: isLoadable does not tell whether a still is stored.
    const Case cases[] = {{at("CAPS.MOV"), MovieItem::Movie, true},
                          {at("Title.KSPRJ"), MovieItem::Scene, true},
                          {at("noSuffix"), MovieItem::NoKind, false},
                          {at("missing.mp4"), MovieItem::Movie, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.file));
        EXPECT_EQ(MovieItem::kindOf(c.file), c.kind);
        EXPECT_EQ(MovieItem::isLoadable(c.file), c.loadable);
    }

    // A movie under the image-only flags: refused, with only its caption and tooltip set.
    MovieItem refused;
    // The fifth argument is true here and the caption keeps its suffix; in the accepted load below
    // it is false and the caption is just CAPS.
    EXPECT_FALSE(refused.load(at("CAPS.MOV"), nullptr, IconSize, QFont(), true, MovieItem::Image));
    EXPECT_EQ(refused.text(), "CAPS.MOV");
    EXPECT_EQ(refused.toolTip(), "CAPS.MOV");
    EXPECT_TRUE(refused.icon().isNull());
    EXPECT_EQ(refused.kind(), MovieItem::NoKind);

    // Accepted: no icon yet, but its kind, its picture size, its path and the rectangle given.
    MovieItem movie;
    QRectF rect(1, 2, 30, 40);
    // The same file that was refused above, so it is the flags and not the content that decide.
    ASSERT_TRUE(movie.load(at("CAPS.MOV"), &rect, IconSize, QFont(), false, 960));
    EXPECT_EQ(movie.text(), "CAPS");
    EXPECT_TRUE(movie.icon().isNull());
    EXPECT_EQ(movie.kind(), MovieItem::Movie);
    EXPECT_EQ(movie.mediaPreset().mediaInfo()->kind, int(MovieItem::Movie));
    EXPECT_EQ(movie.mediaPath(), at("CAPS.MOV"));
    // The movie's own size, movieOf's default, not the size of the icon.
    EXPECT_EQ(movie.mediaSize(), QSize(320, 180));
    EXPECT_EQ(*movie.originRect(), rect);

    // A scene without a stored still does not load as a list entry.
    MovieItem plain;
    EXPECT_FALSE(plain.load(scene, nullptr, IconSize, QFont(), true, 960));
}

// The same sound gives two different icons: load draws a black picture, loadThumbnail a note on
// the bare board.
TEST_F(MovieItemTest, ASoundWithoutPicturesShowsBlackInListsAndTheNoteAsAThumbnail)
{
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-ar", "44100", at("tone.wav")}));
    MovieItem listed;
    ASSERT_TRUE(listed.load(at("tone.wav"), nullptr, IconSize, QFont(), true, 448));
    EXPECT_EQ(listed.kind(), MovieItem::Audio);
    const QImage black = iconOf(listed);
    EXPECT_EQ(black.pixelColor(70, 39), QColor(0, 0, 0));
    EXPECT_EQ(black.pixelColor(10, 10), QColor(0, 0, 0)) << "black over the whole icon";
    // The corner pixel lies outside the rounding, so the board shows there, while (10, 10) is
    // already well inside the picture.
    EXPECT_TRUE(isChecker(black.pixelColor(0, 0))) << "but its rounded corners";

    MovieItem thumbnail;
    ASSERT_TRUE(thumbnail.loadThumbnail(at("tone.wav"), nullptr, IconSize, QFont()));
    const QImage note = iconOf(thumbnail);
    // A null image gives the board alone. Drawn with the same size, it must equal the thumbnail's
    // icon wherever the note does not reach.
    const QImage board = ImageOps::converted(MovieItem::makeIcon(QImage(), 140, 78, 4).toImage(), QImage::Format_RGB32);
    EXPECT_EQ(note.copy(0, 0, 140, 15), board.copy(0, 0, 140, 15)) << "transparent above the note";
    EXPECT_EQ(note.copy(0, 0, 40, 78), board.copy(0, 0, 40, 78)) << "and beside it";
    // The 40x40 square in the centre of the icon: (140 - 40) / 2 = 50 across and (78 - 40) / 2 =
    // 19 down.
    EXPECT_NE(note.copy(50, 19, 40, 40), board.copy(50, 19, 40, 40)) << "the note in the middle";

    // Nothing to scrub in a sound that never played.
    EXPECT_FALSE(thumbnail.seek(50));
}

// The movie has 300 frames, so a percent stands for three of them: 49 gives 147, still red, and 50
// gives 150, the first blue one.
TEST_F(MovieItemTest, AScrubShowsTheFrameAtItsShareOfTheDuration)
{
    const QString movie = redThenBlue(at("halves.mp4"));
    ASSERT_FALSE(movie.isEmpty());
    MovieItem item;
    ASSERT_TRUE(item.load(movie, nullptr, IconSize, QFont(), true, 960));
    struct Case {
        int percent;
        double frame;
        bool blue;
    };
    // 50 and 49 lie on either side of the colour change. The order also makes the item go
    // backwards, then far forwards, then back to the very start.
    const Case cases[] = {{50, 150, true}, {49, 147, false}, {10, 30, false}, {90, 270, true}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        ASSERT_TRUE(item.seek(c.percent));
        // The position is already the new one when seek returns; the picture may come later, so
        // only the icon is waited for.
        EXPECT_DOUBLE_EQ(item.currentFrame(), c.frame);
        ASSERT_TRUE(tqtest::pumpUntil(
            [&] {
                // Wide limits, since the colours pass through lossy YUV encoding. They still can't
                // both hold for one pixel, so an icon left from the other half is not accepted.
                const QColor middle = iconOf(item).pixelColor(70, 39);
                return c.blue ? middle.blue() > 180 && middle.red() < 60 : middle.red() > 180 && middle.blue() < 60;
            },
            10000))
            << "shown: " << qPrintable(iconOf(item).pixelColor(70, 39).name());
    }
    item.stop();
    EXPECT_FALSE(item.isPlaying());
}

TEST_F(MovieItemTest, TransitionPreviewsGoToTheUsersPreviewFolderAndStingersAreMarkedByTheirExactName)
{
    const QByteArray clip = readAll(movieOf(at("clip.mp4"), "orange", "160x90"));
    ASSERT_FALSE(clip.isEmpty());
    // writeAll makes no folders. Two are needed so that two files can share the base name Sting.
    QDir().mkpath(at("a"));
    QDir().mkpath(at("b"));
    struct Case {
        QString file;
        QString alias;
        bool stinger;
    };
    // The second alias differs from the first only in case and must not mark a stinger; the third
    // scene has no Clip object.
    const Case cases[] = {{at("a/Sting.ksprj"), "STINGER", true},
                          {at("b/Other.ksprj"), "Stinger", false},
                          {at("b/Plain.ksprj"), QString(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.file));
        ASSERT_FALSE(sceneFile(c.file, 1, clip, c.alias).isEmpty());
        MovieItem item;
        ASSERT_TRUE(item.load(c.file, nullptr, IconSize, QFont(), false, 960));
        EXPECT_EQ(item.data(MovieItem::StingerRole).toBool(), c.stinger);
        // The scene file names no size of its own; this is the size of the preview movie inside
        // it.
        EXPECT_EQ(item.mediaSize(), QSize(160, 90));
        const QColor middle = iconOf(item).pixelColor(70, 39);
        EXPECT_GT(middle.red(), 200) << "the preview's first picture, orange";
        EXPECT_GT(middle.green(), 100);
    }
    const QString folder = previewFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(home.path())) << "the user's own folder";
    // entryList sorts by name. Only the base name is kept, without the folder a or b, and the
    // suffix is .mov whatever the clip was encoded as.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"Other.mov", "Plain.mov", "Sting.mov"}));
    // The stored bytes are written out unchanged, not encoded again.
    EXPECT_EQ(readAll(folder + "/Sting.mov"), clip);
    EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + "/Brellin/Sting.mov")) << "nothing in a shared folder";

    // Found again by base name: a second transition of the same name elsewhere shows the movie
    // already there.
    const QByteArray other = readAll(movieOf(at("blue.mp4"), "blue", "160x90"));
    ASSERT_FALSE(sceneFile(at("b/Sting.ksprj"), 1, other, "STINGER").isEmpty());
    MovieItem again;
    ASSERT_TRUE(again.load(at("b/Sting.ksprj"), nullptr, IconSize, QFont(), false, 960));
    // The base name is the only key: the blue movie in b/Sting.ksprj is neither written nor shown.
    // Red above 200 in the icon proves it, as blue has almost none.
    EXPECT_EQ(readAll(folder + "/Sting.mov"), clip) << "a non-empty movie is kept";
    EXPECT_GT(iconOf(again).pixelColor(70, 39).red(), 200);
}

// The opposite of the transitions' rule: an existing preview movie is replaced at each load here,
// so an edited template never shows its old look.
TEST_F(MovieItemTest, ATemplatesPreviewIsWrittenAgainOnEveryLoadAndScrubs)
{
    const QByteArray orange = readAll(movieOf(at("orange.mp4"), "orange", "160x90"));
    const QByteArray blue = readAll(movieOf(at("blue.mp4"), "blue", "160x90"));
    ASSERT_FALSE(orange.isEmpty());
    ASSERT_FALSE(blue.isEmpty());
    const QString file = templateFile(at("Lower.otl"), orange);
    ASSERT_FALSE(file.isEmpty());
    QRectF size(0, 0, 400, 100);
    MovieItem first;
    ASSERT_TRUE(first.load(file, &size, QSize(96, 54), QFont(), false, 960));
    EXPECT_EQ(first.kind(), MovieItem::Template);
    EXPECT_EQ(*first.originRect(), size);
    // Taken once and read after both loads, so the second comparison shows that the same file was
    // overwritten.
    const QString movie = previewMoviePath(file);
    EXPECT_EQ(readAll(movie), orange);

    // Saved again under the same name with another look: the next load writes the new movie.
    ASSERT_FALSE(templateFile(file, blue).isEmpty());
    MovieItem second;
    ASSERT_TRUE(second.load(file, &size, QSize(96, 54), QFont(), false, 960));
    EXPECT_EQ(readAll(movie), blue);
    const QColor middle = second.icon().pixmap(96, 54).toImage().pixelColor(48, 27);
    EXPECT_GT(middle.blue(), 180);
    EXPECT_TRUE(second.seek(50)) << "a template scrubs its preview movie";
    second.stop();

    // A template without a movie is no entry.
    ASSERT_TRUE(writeAll(at("Empty.otl"), "<Templates><ObjectTemplate name=\"E\"/></Templates>"));
    MovieItem empty;
    // The template is there but has no Thumbnail, and that alone makes the load fail.
    EXPECT_FALSE(empty.load(at("Empty.otl"), nullptr, QSize(96, 54), QFont(), false, 960));
}

// Text widths depend on the machine's default font, so the shortened name is checked by its parts
// and their widths, not against a fixed string.
TEST(MovieItemDrawing, NamesAreShortenedInTheMiddleAndIconsLieOnTheCheckerboard)
{
    const QFont font;
    const QFontMetrics metrics(font);
    EXPECT_EQ(MovieItem::boundingText(500, "short.mp4", "...", font), "short.mp4");
    const QString longName = "Evening news opener with lower third final.mov";
    // Two dots are passed in, yet the result holds three; the passed ones count only in the width
    // check below.
    const QString cut = MovieItem::boundingText(120, longName, "..", font);
    ASSERT_TRUE(cut.contains("...")) << "always three dots";
    const QString head = cut.section("...", 0, 0);
    const QString tail = cut.section("...", 1);
    EXPECT_TRUE(longName.startsWith(head) && !head.isEmpty());
    EXPECT_TRUE(longName.endsWith(tail) && !tail.isEmpty());
    // Each part gets half of the 120 pixels. The head also gives up room for the dots passed in,
    // the tail does not.
    EXPECT_LE(2 * metrics.horizontalAdvance(head) + metrics.horizontalAdvance(".."), 120);
    EXPECT_LE(2 * metrics.horizontalAdvance(tail), 120);

    // The plain board: 8-pixel squares in 16-pixel tiles, the darker grey top left.
    const QImage board = MovieItem::makeIcon(QImage(), 40, 20, 4).toImage();
    EXPECT_EQ(board.size(), QSize(40, 20));
    // Squares that touch at a corner are alike and those side by side differ; x = 16 starts the
    // next tile and repeats x = 0.
    EXPECT_EQ(board.pixelColor(0, 0), board.pixelColor(8, 8));
    EXPECT_EQ(board.pixelColor(8, 0), board.pixelColor(0, 8));
    EXPECT_NE(board.pixelColor(0, 0), board.pixelColor(8, 0));
    EXPECT_EQ(board.pixelColor(16, 0), board.pixelColor(0, 0));
    EXPECT_LT(board.pixelColor(0, 0).lightness(), board.pixelColor(8, 0).lightness());

    // A picture drawn centred at its own size; a larger one is cut off.
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    // A 20x10 picture centred on 40x20 covers x 10 to 29 and y 5 to 14, so (20, 10) is red and (5,
    // 10) is still board.
    const QImage icon = MovieItem::makeIcon(red, 40, 20, 2).toImage();
    EXPECT_EQ(icon.pixelColor(20, 10), QColor(Qt::red));
    EXPECT_EQ(icon.pixelColor(5, 10), board.pixelColor(5, 10));
    // (10, 5) is the picture's own top left pixel: the rounding follows the picture, not the edge
    // of the icon.
    EXPECT_NE(MovieItem::makeIcon(red, 40, 20, 4).toImage().pixelColor(10, 5), QColor(Qt::red)) << "a rounded corner";
    QImage wide(100, 10, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    // 100 pixels on 40 lose 30 on each side. The picture reaches the icon's edge at y 5 to 14,
    // while y = 2 above it stays board: it is cropped and not scaled to fit.
    const QImage cutOff = MovieItem::makeIcon(wide, 40, 20, 0).toImage();
    EXPECT_EQ(cutOff.pixelColor(0, 10), QColor(Qt::blue));
    EXPECT_EQ(cutOff.pixelColor(0, 2), board.pixelColor(0, 2));
}
