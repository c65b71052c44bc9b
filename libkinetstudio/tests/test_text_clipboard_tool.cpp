// kstudio-tool's text, clipboard and template commands run as a process: a red title painted
// on the canvas (and retitled), copy and paste with undo, cut, and a template saved, loaded and
// made again from a folder the run is given.
#include "testsupport/StudioToolProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using studiotool::ToolRun;

// Exercises titles, the clipboard and templates by running scripts on a 1920 x 1080 canvas with a
// template folder inside a temporary directory. Titles are written as script lines, painted to
// image files and measured there: the red pixels found must fit the rectangle the tool reports for
// the object. Clipboard and template steps are followed through printed text between markers, and
// the saved template is also read back as a file.
ToolRun runTool(const QString& script, const QString& templates)
{
    QProcess process;
    studiotool::startTool(process, {"edit", "--canvas", "1920x1080", "--templates", templates}, script);
    return studiotool::finishTool(process);
}

// Gives every letter its own run of text with font and fill, so "Hi" becomes two entries joined by
// a comma. The letters go into the JSON as they are, so they must not be quotes or backslashes.
QString redTitle(const QString& alias, const QString& letters)
{
    QString formats;
    for (QChar c : letters)
        formats += QStringLiteral("%1{\"text\":\"%2\",\"font\":{\"family\":\"Liberation Sans\",\"pointSize\":100},"
                                  "\"fill\":{\"type\":1,\"color\":\"#ff0000\"}}")
                       .arg(formats.isEmpty() ? "" : ",")
                       .arg(c);
    // Both places are filled in one call, so a percent sign in the inserted text isn't taken for
    // another placeholder.
    return QStringLiteral("create Text - %1 {\"position\":[400,300],\"text\":{\"lines\":[{\"leading\":0,"
                          "\"alignment\":1,\"formats\":[%2]}]}}\n")
        .arg(alias, formats);
}

// The rectangle holding the image's red pixels, and whether any other colour was painted.
QRect redPixels(const QImage& image, bool* otherColour)
{
    // Starts as a null rectangle. Uniting it with the first red pixel gives just that pixel, and
    // without any red it stays empty.
    QRect r;
    *otherColour = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0)
                continue;
            // Clear red widens the rectangle. Another pixel counts as a different colour only if
            // it is more than about half opaque and its red isn't more than 100 above its green,
            // so the soft edges of letters count as neither.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                r |= QRect(x, y, 1, 1);
            else if (c.alpha() > 128 && !(c.red() > c.green() + 100))
                *otherColour = true;
        }
    return r;
}

QRect sizeRect(const QString& json)
{
    // "[x,y,w,h]"
    const QStringList n = QString(json).remove('[').remove(']').trimmed().split(',');
    // Missing numbers read as 0. The result is rounded outwards to whole pixels, so it never cuts
    // off part of the reported rectangle.
    return QRectF(n.value(0).toDouble(), n.value(1).toDouble(), n.value(2).toDouble(), n.value(3).toDouble())
        .toAlignedRect();
}

} // namespace

TEST(TextClipboardTool, ARedTitleIsPaintedInsideItsRectangleAndKeepsItsLookWhenRetitled)
{
    QTemporaryDir dir;
    const ToolRun run = runTool("new\n" + redTitle("Title", "Hi") + "get @Title size\n" + "paint " +
                                    dir.filePath("before.png") + "\n" + "retitle @Title Hello\n" +
                                    "get @Title size\n" + "paint " + dir.filePath("after.png") + "\n",
                                dir.filePath("Templates"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList sizes = run.out.split('\n', Qt::SkipEmptyParts);
    // The two get commands are the only ones expected to print here. A line from any other command
    // would break the pairing of sizes with images.
    ASSERT_EQ(sizes.size(), 2) << run.out.toStdString();
    // Must match the position written by redTitle, because the reported size is relative to the
    // object's own origin. Retitling leaves the position alone, so it serves both rectangles.
    const QPoint at(400, 300);
    const QRect before = sizeRect(sizes[0]).translated(at);
    const QRect after = sizeRect(sizes[1]).translated(at);
    // Five letters replace two, so the rectangle should grow to more than twice its width.
    EXPECT_GT(after.width(), before.width() * 2) << "the size follows the new words";
    for (const auto& [file, base] : {std::pair{QString("before.png"), before}, std::pair{QString("after.png"), after}}) {
        const QImage image(dir.filePath(file));
        ASSERT_FALSE(image.isNull());
        bool other = false;
        const QRect red = redPixels(image, &other);
        ASSERT_FALSE(red.isEmpty()) << file.toStdString();
        EXPECT_FALSE(other) << "only the title's red";
        // One pixel of margin on each side allows for the smoothing of letter edges.
        EXPECT_TRUE(base.adjusted(-1, -1, 1, 1).contains(red))
            << file.toStdString() << " red " << red.x() << "," << red.y() << " " << red.width() << "x" << red.height();
        // Being inside the rectangle isn't enough, as a single red speck would be too. The red
        // must span more than half its width.
        EXPECT_GT(red.width(), base.width() / 2) << file.toStdString();
    }
}

TEST(TextClipboardTool, CopyPasteCutAndTemplatesThroughTheTool)
{
    QTemporaryDir dir;
    const QString templates = dir.filePath("Templates");
    // The tool saves a template in the given folder under its name with .otl added.
    const QString file = templates + "/Banner.otl";
    // The second paste comes after an undo, so it shows that undoing removes the pasted object but
    // not the copy. The template is loaded from the file just saved and made again by name, and
    // the title is cut last because the earlier steps need it.
    const ToolRun run = runTool("new\n" + redTitle("Title", "Hi") +
                                    "copy @Title\npaste\necho ---\nundo\npaste\necho ---\n"
                                    "template-save @Title Banner\necho ---\n"
                                    "template-load " + file + "\ntemplate-new Banner\necho ---\n"
                                    "cut @Title\npaste\necho ---\n",
                                templates);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList parts = run.out.split("---\n");
    ASSERT_GE(parts.size(), 5) << run.out.toStdString();
    EXPECT_TRUE(parts[0].startsWith("copy 1\npasted {")) << parts[0].toStdString();
    EXPECT_TRUE(parts[1].startsWith("pasted {")) << "the copy can be pasted again after undo";
    EXPECT_TRUE(parts[2].startsWith("template " + file + " ")) << parts[2].toStdString();
    EXPECT_TRUE(parts[3].contains("loaded Banner\nmade {")) << parts[3].toStdString();
    EXPECT_TRUE(parts[4].startsWith("cut 1\npasted {")) << parts[4].toStdString();

    // A file that can't be opened gives empty text, which then fails the line count below before
    // any line is indexed.
    const QString text = QString::fromUtf8([&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }());
    const QStringList lines = text.split('\n');
    ASSERT_GT(lines.size(), 6);
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    EXPECT_EQ(lines[1], "<Templates>");
    EXPECT_EQ(lines[2], "  <ObjectTemplate name=\"Banner\">");
    // The object's name is generated in braces, so only the fixed parts at both ends of the line
    // are compared.
    EXPECT_TRUE(lines[3].startsWith("    <Object name=\"{") && lines[3].endsWith("typename=\"Text\">"));
    EXPECT_TRUE(lines[4].startsWith("      <Property id=\""));
    // The title's keyframe manager is saved along with it and refers to its parent by a braced
    // name.
    EXPECT_TRUE(text.contains("typename=\"KeyframeManager\" parentnode=\"{"));
    EXPECT_TRUE(text.endsWith("  </ObjectTemplate>\n  <Thumbnail name=\"Banner\">\n    <Clip value=\"" +
                              QByteArray("preview of Banner").toBase64() + "\"></Clip>\n  </Thumbnail>\n</Templates>\n"));

    // Refusals fail the run without writing outside the folder.
    const ToolRun bad = runTool("new\n" + redTitle("Title", "Hi") + "template-save @Title ../Escape\n", templates);
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("not a template name")) << bad.err.toStdString();
    // From inside the Templates folder, ../Escape would land here in its parent.
    EXPECT_FALSE(QFile::exists(dir.filePath("Escape.otl")));
}
