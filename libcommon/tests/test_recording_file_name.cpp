#include "libcommon/presets/CodecPreset.h"
#include "libcommon/presets/RecordingFileName.h"
#include "testsupport/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QDateTime When(QDate(2026, 3, 7), QTime(9, 5, 4));

CodecPreset presetWith(const QString& pattern, const QString& name = "Main", const QString& codec = "H264")
{
    CodecPreset p;
    p.local()->fileTag = pattern;
    p.presetName = name;
    p.videoCodec()->codec = codec;
    return p;
}

bool touch(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x", 1) == 1;
}

} // namespace

TEST(RecordingFileName, Placeholders)
{
    struct Case {
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"%P %Y-%M-%D %h-%m-%s %C_%B_%R", "Main 2026-03-07 09-05-04 H264_1200Kbps_1280x720"},
        {"%Y%M%D", "20260307"},
        {"%h:%m:%s", "09:05:04"},
        {"%S", "PROGRAM"},
        {"take %X %P", "take %X Main"}, // unknown placeholders stay
        {"100%", "100%"},
        {"%%P", "%Main"},
        {"%", "%"},
        {"plain", "plain"},
        {"%P%P", "MainMain"},
    };
    for (const Case& c : cases) {
        const CodecPreset p = presetWith(c.pattern);
        EXPECT_EQ(RecordingFileName::expand(p, When, false), QString(c.expected)) << c.pattern;
    }
}

TEST(RecordingFileName, BitRateSizeAndSourceForms)
{
    struct Case {
        const char* codec;
        int bitRate;
        int quality;
        const char* bitRateText;
        const char* sizeText;
    };
    const Case cases[] = {
        {"H264", 6000, 0, "6000Kbps", "1280x720"},
        {"DV25", 6000, 0, "28770Kbps", "720x480"},
        {"MJPEG", 50000, 0, "50Mbps", "1280x720"},
        {"MJPEG", 999, 0, "0Mbps", "1280x720"},
        {"Apple ProRes", 0, 0, "PROXY", "1280x720"},
        {"Apple ProRes", 0, 3, "HQ", "1280x720"},
        {"Apple ProRes", 0, 5, "HQ", "1280x720"}, // clamped to 0..3
        {"Apple ProRes", 0, -2, "PROXY", "1280x720"},
    };
    for (const Case& c : cases) {
        CodecPreset p = presetWith("%B|%R", "x", c.codec);
        p.videoCodec()->bitRate = c.bitRate;
        p.videoCodec()->quality = c.quality;
        EXPECT_EQ(RecordingFileName::expand(p, When, false), QString(c.bitRateText) + "|" + c.sizeText) << c.codec;
    }

    const char* sources[] = {"PROGRAM", "CLEAN PROGRAM", "PREVIEW", "CLEAN PREVIEW", ""};
    for (int i = 0; i < 5; ++i) {
        CodecPreset p = presetWith("[%S]");
        p.videoSource = i;
        EXPECT_EQ(RecordingFileName::expand(p, When, false), QString("[%1]").arg(sources[i]));
    }
}

TEST(RecordingFileName, EmptyPatternAndExtension)
{
    CodecPreset p = presetWith("");
    EXPECT_EQ(RecordingFileName::expand(p, When, false), "Untitled");
    EXPECT_EQ(RecordingFileName::expand(p, When, true), "Untitled.mov");
    *p.container() = "mp4";
    p.local()->fileTag = "%P";
    EXPECT_EQ(RecordingFileName::expand(p, When, true), "Main.mp4");
    // A hostile container name cannot add a folder either.
    *p.container() = "../mov";
    EXPECT_EQ(RecordingFileName::expand(p, When, true), "Main.___mov");
}

TEST(RecordingFileName, OutsideTextBecomesOnePlainName)
{
    struct Case {
        const char* pattern;
        const char* presetName;
        const char* codec;
        const char* expected;
    };
    const Case cases[] = {
        {"%P", "Main Camera", "H264", "Main Camera"}, // ordinary names unchanged
        {"%P", "Spiel 1 – Übertragung", "H264", "Spiel 1 – Übertragung"},
        {"%P", "../../etc/x", "H264", "___.._etc_x"},
        {"%P", "a/b", "H264", "a_b"},
        {"%P", "a\\b", "H264", "a_b"},
        {"%P", "..", "H264", "__"},
        {"%P", ".hidden", "H264", "_hidden"},
        {"%P", "line\nbreak\ttab\x01", "H264", "line_break_tab_"},
        {"%C", "x", "../codec", "___codec"},
        {"../%P/", "x", "H264", "___x_"},
        {"/abs/%P", "x", "H264", "_abs_x"},
    };
    for (const Case& c : cases) {
        const CodecPreset p = presetWith(QString::fromUtf8(c.pattern), QString::fromUtf8(c.presetName),
                                         QString::fromUtf8(c.codec));
        const QString name = RecordingFileName::expand(p, When, false);
        EXPECT_EQ(name, QString::fromUtf8(c.expected)) << c.presetName;
        EXPECT_FALSE(name.contains('/'));
        EXPECT_NE(name, "..");
    }
}

TEST(RecordingFileName, LongNamesFitOneFileName)
{
    const CodecPreset p = presetWith("%P", QString(400, QChar(0x00e9))); // two UTF-8 bytes each
    const QString name = RecordingFileName::expand(p, When, true);
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_TRUE(name.endsWith(".mov"));
}

TEST(RecordingFileName, UniquePathStaysInsideAndNeverOverwrites)
{
    auto dir = tqtest::scratchDir();
    ASSERT_TRUE(dir && dir->isValid());
    const QString folder = dir->path();

    const QString first = RecordingFileName::uniquePath(folder, "Main.mov");
    EXPECT_EQ(first, QDir(folder).absoluteFilePath("Main.mov"));
    ASSERT_TRUE(touch(first));
    const QString second = RecordingFileName::uniquePath(folder, "Main.mov");
    EXPECT_EQ(QFileInfo(second).fileName(), "Main (2).mov");
    ASSERT_TRUE(touch(second));
    EXPECT_EQ(QFileInfo(RecordingFileName::uniquePath(folder, "Main.mov")).fileName(), "Main (3).mov");
    // The muxer's numbering form.
    EXPECT_EQ(QFileInfo(RecordingFileName::uniquePath(folder, "Main.mov", " %1")).fileName(), "Main 2.mov");
    // No extension.
    ASSERT_TRUE(touch(QDir(folder).absoluteFilePath("clip")));
    EXPECT_EQ(QFileInfo(RecordingFileName::uniquePath(folder, "clip")).fileName(), "clip (2)");

    // Hostile names stay directly inside the folder.
    for (const char* hostile : {"../../etc/x", "a/b", "/etc/passwd", "..", "../", "sub/../../x.mov"}) {
        const QString path = RecordingFileName::uniquePath(folder, hostile);
        ASSERT_FALSE(path.isEmpty()) << hostile;
        EXPECT_TRUE(RecordingFileName::isInside(folder, path)) << hostile << " -> " << qPrintable(path);
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(folder).absolutePath()) << hostile;
    }

    // All numbers taken: no name rather than an overwrite.
    ASSERT_TRUE(touch(QDir(folder).absoluteFilePath("full.mov")));
    ASSERT_TRUE(touch(QDir(folder).absoluteFilePath("full (2).mov")));
    EXPECT_TRUE(RecordingFileName::uniquePath(folder, "full.mov", " (%1)", 2).isEmpty());

    // A dangling link counts as taken.
    ASSERT_TRUE(QFile::link(QDir(folder).absoluteFilePath("nowhere"), QDir(folder).absoluteFilePath("link.mov")));
    EXPECT_EQ(QFileInfo(RecordingFileName::uniquePath(folder, "link.mov")).fileName(), "link (2).mov");

    EXPECT_TRUE(RecordingFileName::uniquePath(folder, "").isEmpty());
    EXPECT_TRUE(RecordingFileName::uniquePath(QString(), "x.mov").isEmpty());
}

TEST(RecordingFileName, IsInside)
{
    struct Case {
        const char* folder;
        const char* path;
        bool inside;
    };
    const Case cases[] = {
        {"/rec", "/rec/a.mov", true},
        {"/rec", "/rec/sub/a.mov", true},
        {"/rec", "/rec", false},
        {"/rec", "/rec/../etc/x", false},
        {"/rec", "/recordings/a.mov", false},
        {"/rec/", "/rec/a.mov", true},
        {"", "/rec/a.mov", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordingFileName::isInside(c.folder, c.path), c.inside) << c.folder << " " << c.path;
}

TEST(RecordingFileName, RecordingPathOfAPreset)
{
    auto dir = tqtest::scratchDir();
    ASSERT_TRUE(dir && dir->isValid());
    CodecPreset p = presetWith("%P %Y", "../up");
    p.local()->path = dir->path();
    *p.container() = "mp4";
    const QString path = RecordingFileName::recordingPath(p, When);
    EXPECT_EQ(QFileInfo(path).fileName(), "___up 2026.mp4");
    EXPECT_TRUE(RecordingFileName::isInside(dir->path(), path));
}
