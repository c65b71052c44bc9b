// The about box and the frameless-window resizer as the user meets them: the about box's texts
// and its one button, the licence texts it shows as the system ships them (and a text that
// cannot be read named as missing), and a frameless window hovered and dragged at its edges
// with the real pointer (xdotool on the test's display).
#include "app/common/About.h"
#include "app/common/LicenceNotices.h"
#include "app/shell/FrameLess.h"
#include "app/tests/AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// True only when xdotool ran and exited with 0; a program that cannot be started gives a negative
// result and so counts as a failure. The call blocks without running the event loop, so the test's
// window sees the pointer's moves only when the test next waits.
bool xdotool(const QStringList& args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// Takes screen coordinates, not the window's own. With --sync xdotool returns once the pointer has
// moved, so a button pressed next is pressed at the new place.
bool pointerAt(const QPoint& p)
{
    return xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
}

// Gives the text without its trailing newlines, so that a search for it does not depend on how the
// box spaces its sections. An unreadable file gives an empty string, which a search finds at
// position 0; callers must rule that case out first.
QString fileText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(file.readAll());
    while (text.endsWith('\n'))
        text.chop(1);
    return text;
}

// One library of the box: its heading and the system files whose texts it shows, with a line
// that tells each file for the published text it is meant to be.
struct LicenceFile {
    QString path;
    QString distinctiveLine;
};
struct LibraryLicences {
    // Must be the whole heading line as shown, since headings() looks for it with a newline behind
    // it.
    QString heading;
    // Kept in the order the box shows them; the tests require rising positions.
    QVector<LicenceFile> files;
};

// The order here is the order the tests demand of the box. The table of expected files in the
// missing-text test runs parallel to this one by index, so a library added, removed or moved here
// needs the same change there. The paths carry package names with their library versions and hold
// only on a system that ships those packages.
const QVector<LibraryLicences>& installedLibraries()
{
    static const QVector<LibraryLicences> libraries = {
        {"FFmpeg",
         {{"/usr/share/doc/libavcodec59/copyright", "Upstream-Name: FFmpeg"},
          {"/usr/share/common-licenses/LGPL-2.1", "Version 2.1, February 1999"},
          {"/usr/share/common-licenses/GPL-2", "Version 2, June 1991"}}},
        {"SDL",
         {{"/usr/share/doc/libsdl2-2.0-0/copyright", "Upstream-Name: SDL"},
          {"/usr/share/common-licenses/LGPL-2.1", "Version 2.1, February 1999"}}},
        {"OpenSSL",
         {{"/usr/share/doc/libssl3/copyright", "Upstream-Name: OpenSSL"},
          {"/usr/share/common-licenses/Apache-2.0", "Version 2.0, January 2004"}}},
        {QStringLiteral("Qt " QT_VERSION_STR),
         {{"/usr/share/doc/libqt5core5a/copyright", "Upstream-Name: qtbase-everywhere-src"},
          {"/usr/share/common-licenses/LGPL-3", "GNU LESSER GENERAL PUBLIC LICENSE"},
          {"/usr/share/common-licenses/GPL-3", "GNU GENERAL PUBLIC LICENSE"}}},
        {"OpenH264", {{"/usr/share/doc/libopenh264-7/copyright", "Upstream-Name: openh264"}}},
    };
    return libraries;
}

// Where each library's heading line stands in text (-1 when it is not there), in the box's order.
QVector<int> headings(const QString& text, const QVector<LibraryLicences>& libraries)
{
    QVector<int> at;
    for (const LibraryLicences& library : libraries) {
        const QString line = library.heading + '\n';
        // Except at the very start, a heading counts only after an empty line, so the same word
        // inside a running licence text is passed over. The position found is that of the first of
        // the two newlines: in "FFmpeg\nabc\n\nSDL\nx" FFmpeg stands at 0 and SDL at 10, not 12.
        at << (text.startsWith(line) ? 0 : text.indexOf("\n\n" + line));
    }
    return at;
}
} // namespace

TEST(AboutTest, NamesTheProgramItsVersionAndTheLibrariesAndClosesWithItsButton)
{
    About box(nullptr);
    EXPECT_EQ(box.windowTitle(), "About");
    EXPECT_EQ(box.productLabel()->text(), QCoreApplication::applicationName());
    EXPECT_EQ(box.versionLabel()->text(), "Version " + QCoreApplication::applicationVersion());
    const QString notices = box.moduleVersionBox()->toPlainText();
    EXPECT_TRUE(notices.startsWith("FFmpeg\n"));
    // Starting at -1 makes one comparison catch both faults: a heading that is absent gives -1,
    // which is not greater than last, and one out of order gives a position below the previous
    // one.
    int last = -1;
    for (const QString& library : QStringList{"SDL", "OpenSSL", QStringLiteral("Qt " QT_VERSION_STR), "OpenH264"}) {
        const int at = notices.indexOf("\n\n" + library + "\n");
        EXPECT_GT(at, last) << qPrintable(library);
        last = at;
    }
    EXPECT_EQ(box.moduleVersionBox()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(box.moduleVersionBox()->isReadOnly());
    EXPECT_EQ(box.moduleVersionBox()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(box.findChildren<QPushButton*>().size(), 1);

    box.setProdect("Tornquil Live");
    EXPECT_EQ(box.productLabel()->text(), "Tornquil Live");
    // Each call replaces the whole text, notices included, and an empty string clears the box.
    box.setModuleVersion("libwidgets 4.0.0.10849 b1\nlibcommon 4.0.0.10849 b1");
    EXPECT_EQ(box.moduleVersionBox()->toPlainText(), "libwidgets 4.0.0.10849 b1\nlibcommon 4.0.0.10849 b1");
    box.setModuleVersion(QString());
    EXPECT_TRUE(box.moduleVersionBox()->toPlainText().isEmpty());

    // exec() blocks in an event loop of its own, so the click has to be queued beforehand; the
    // zero timer fires once that loop runs. Without it the dialog would stay open and the test
    // would hang.
    QTimer::singleShot(0, &box, [&box] { QTest::mouseClick(box.closeButton(), Qt::LeftButton); });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
}

TEST(AboutTest, ShowsThePublishedLicenceTextOfEachLibraryAsTheSystemShipsItInItsOrder)
{
    About box(nullptr);
    const QString shown = box.moduleVersionBox()->toPlainText();
    const QVector<LibraryLicences>& libraries = installedLibraries();
    const QVector<int> at = headings(shown, libraries);
    for (int i = 0; i < libraries.size(); ++i) {
        ASSERT_GE(at[i], 0) << qPrintable(libraries[i].heading);
        if (i > 0) {
            EXPECT_GT(at[i], at[i - 1]) << qPrintable(libraries[i].heading);
        }
        // A section runs up to the next heading, the last one to the end of the text. Searching
        // inside it keeps a licence shared by several libraries, such as LGPL-2.1, from being
        // found under the wrong one.
        const int end = i + 1 < libraries.size() ? at[i + 1] : shown.size();
        const QString section = shown.mid(at[i], end - at[i]);
        int last = -1;
        for (const LicenceFile& file : libraries[i].files) {
            const QString text = fileText(file.path);
            // Stops the test on an unreadable file too: its empty text lacks the line, while the
            // search below would otherwise find it at once and prove nothing.
            ASSERT_TRUE(text.contains(file.distinctiveLine)) << qPrintable(file.path);
            // The file must appear whole and unchanged, apart from its trailing newlines, and
            // after the file before it.
            const int from = section.indexOf(text);
            EXPECT_GT(from, last) << qPrintable(libraries[i].heading + ": " + file.path);
            last = from;
        }
        EXPECT_FALSE(section.contains("MISSING")) << qPrintable(libraries[i].heading);
    }
    EXPECT_GT(shown.size(), 300000) << "the whole texts, not summaries";
    EXPECT_EQ(box.moduleVersionBox()->verticalScrollBar()->value(), 0);
}

TEST(AboutTest, NamesATextThatCannotBeReadAsMissingAndShowsTheRest)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString common = root.filePath("common-licenses");
    const QString docs = root.filePath("doc");
    ASSERT_TRUE(QDir().mkpath(common) && QDir().mkpath(docs + "/libssl3") && QDir().mkpath(docs + "/libsdl2-2.0-0"));
    // Succeeds only when every byte was accepted, so a short write stops the test at its ASSERT.
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    ASSERT_TRUE(write(common + "/LGPL-2.1", "The lesser licence, two point one.\n"));
    ASSERT_TRUE(write(docs + "/libssl3/copyright", "Upstream-Name: OpenSSL\nLicense: Apache-2.0\n"));
    // SDL's package folder holds its copyright file as a folder: it cannot be read either.
    ASSERT_TRUE(QDir().mkpath(docs + "/libsdl2-2.0-0/copyright"));

    About box(nullptr, LicenceNotices(common, docs).text());
    const QString shown = box.moduleVersionBox()->toPlainText();
    const QVector<LibraryLicences>& libraries = installedLibraries();
    const QVector<int> at = headings(shown, libraries);
    // One file the box looks for and whether it was written above.
    struct Expected {
        QString path;
        bool present;
    };
    // One row for each entry of installedLibraries(), in the same order. LGPL-2.1 was written once
    // but is expected under both FFmpeg and SDL; a missing file of one library must not hide the
    // readable ones beside it.
    const QVector<QVector<Expected>> expected = {
        {{docs + "/libavcodec59/copyright", false}, {common + "/LGPL-2.1", true}, {common + "/GPL-2", false}},
        {{docs + "/libsdl2-2.0-0/copyright", false}, {common + "/LGPL-2.1", true}},
        {{docs + "/libssl3/copyright", true}, {common + "/Apache-2.0", false}},
        {{docs + "/libqt5core5a/copyright", false}, {common + "/LGPL-3", false}, {common + "/GPL-3", false}},
        {{docs + "/libopenh264-7/copyright", false}},
    };
    for (int i = 0; i < libraries.size(); ++i) {
        ASSERT_GE(at[i], 0) << qPrintable(libraries[i].heading);
        if (i > 0) {
            EXPECT_GT(at[i], at[i - 1]) << qPrintable(libraries[i].heading);
        }
        const int end = i + 1 < libraries.size() ? at[i + 1] : shown.size();
        const QString section = shown.mid(at[i], end - at[i]);
        int last = -1;
        for (const Expected& file : expected[i]) {
            const QString missing = "MISSING: " + file.path + " cannot be read";
            // The notice stands in the place the text would have had, so text and notice share one
            // order check: for SDL the MISSING line comes first and the lesser licence after it.
            const int from = section.indexOf(file.present ? fileText(file.path) : missing);
            EXPECT_GT(from, last) << qPrintable(libraries[i].heading + ": " + file.path);
            if (file.present) {
                EXPECT_FALSE(section.contains(missing)) << qPrintable(file.path);
            }
            last = from;
        }
    }
}

// The points fix the reach and the precedence of the zones. x = 95, 5 px outside the left edge,
// still counts, and 94 does not. (103, 103) lies in the left and top bands as well, yet the corner
// wins; (105, 105) is past the corner's reach but within both bands, and there left wins over top.
TEST(FrameLessTest, ZonesFollowTheBorderAndTheEarlierZoneWinsWhereTheyMeet)
{
    QWidget target;
    FrameLess frame(&target);
    const QRect r(100, 100, 400, 300); // L 100, T 100, R 500, B 400
    struct Case {
        QPoint p;
        FrameLess::Edge edge;
    };
    const Case cases[] = {
        {{103, 250}, FrameLess::EdgeLeft},      {{95, 250}, FrameLess::EdgeLeft},          {{497, 250}, FrameLess::EdgeRight},
        {{300, 103}, FrameLess::EdgeTop},       {{300, 398}, FrameLess::EdgeBottom},       {{103, 103}, FrameLess::EdgeTopLeft},
        {{105, 105}, FrameLess::EdgeLeft},      {{498, 102}, FrameLess::EdgeTopRight},     {{102, 398}, FrameLess::EdgeBottomLeft},
        {{498, 398}, FrameLess::EdgeBottomRight}, {{300, 250}, FrameLess::EdgeNone},       {{94, 250}, FrameLess::EdgeNone},
    };
    for (const Case& c : cases) {
        // Set to a value most cases do not expect, so that a call which leaves it untouched, above
        // all where EdgeNone is due, is noticed.
        FrameLess::Edges edges = FrameLess::EdgeRight;
        frame.calculateCursorPosition(c.p, r, edges);
        EXPECT_EQ(int(edges), int(c.edge)) << c.p.x() << "," << c.p.y();
    }
    // Both come from constructing the FrameLess on the widget. Without mouse tracking a widget
    // gets move events only while a button is down, and hovering could not change the cursor.
    EXPECT_TRUE(target.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(target.hasMouseTracking());
}

TEST(FrameLessTest, TheRealPointerShowsResizeCursorsAndDraggingResizesWithinTheMinimum)
{
    QWidget target;
    FrameLess frame(&target);
    target.setMinimumSize(200, 150);
    target.setGeometry(100, 100, 400, 300);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    // Every point below is a fixed screen coordinate, so the window must really stand at this
    // place and size before the pointer moves.
    ASSERT_TRUE(apptest::waitUntil([&] { return target.frameGeometry() == QRect(100, 100, 400, 300); }, 3000))
        << target.frameGeometry().x() << "," << target.frameGeometry().y();
    // Moves the pointer, gives the cursor up to 2 seconds to change, then returns the shape it
    // has. A timeout therefore fails in the caller's comparison, which shows the actual shape.
    const auto shapeAt = [&](const QPoint& p, Qt::CursorShape expected) {
        pointerAt(p);
        apptest::waitUntil([&] { return target.cursor().shape() == expected; }, 2000);
        return target.cursor().shape();
    };
    // Starts in the middle, so that the first hover is a real move into the edge zone wherever the
    // pointer was before.
    ASSERT_TRUE(pointerAt({300, 250}));
    EXPECT_EQ(shapeAt({103, 250}, Qt::SizeHorCursor), Qt::SizeHorCursor) << "3 px inside the left edge";
    EXPECT_EQ(shapeAt({103, 103}, Qt::SizeFDiagCursor), Qt::SizeFDiagCursor) << "3 px inside the top-left corner";
    EXPECT_EQ(shapeAt({300, 398}, Qt::SizeVerCursor), Qt::SizeVerCursor);
    EXPECT_EQ(shapeAt({497, 102}, Qt::SizeBDiagCursor), Qt::SizeBDiagCursor);
    EXPECT_EQ(shapeAt({300, 250}, Qt::ArrowCursor), Qt::ArrowCursor);

    // Drag the left edge: too far keeps the left edge, within the minimum it follows.
    EXPECT_EQ(shapeAt({102, 250}, Qt::SizeHorCursor), Qt::SizeHorCursor);
    // From here to the release the checks are EXPECTs, which let the test go on; an ASSERT failing
    // in between would return with the button still held down on the display.
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    QTest::qWait(50);
    // The right edge stays at 499, so a left edge at 402 would leave a width of 98, below the
    // minimum of 200.
    pointerAt({402, 250});
    // A fixed wait, because the expected result is that nothing changes and there is no condition
    // to wait for.
    QTest::qWait(150);
    EXPECT_EQ(target.frameGeometry().left(), 100) << "a width below the minimum keeps the left edge";
    // Now the width would be 499 - 202 + 1 = 298, which is allowed. The same drag goes on after
    // the refused move, and the edge lands on the pointer's own x, without the 2 px between edge
    // and pointer at the press.
    pointerAt({202, 250});
    EXPECT_TRUE(apptest::waitUntil([&] { return target.frameGeometry().left() == 202; }, 2000)) << target.frameGeometry().left();
    // QRect's right() is left + width - 1, so 100 + 400 - 1 = 499: the side opposite the dragged
    // one has not moved.
    EXPECT_EQ(target.frameGeometry().right(), 499);
    // Out of the window while resizing: the resize cursor stays.
    pointerAt({150, 250});
    QTest::qWait(100);
    EXPECT_EQ(target.cursor().shape(), Qt::SizeHorCursor);
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    QTest::qWait(100);
    // The move to 150 was part of the drag too, so the window followed it and is now 350 wide.
    EXPECT_EQ(target.frameGeometry().left(), 150);

    // The bottom-right corner grows the window.
    const QRect before = target.frameGeometry();
    // The window now spans 150 to 499 across and 100 to 399 down, so the pointer goes to (498,
    // 398), inside the corner zone.
    EXPECT_EQ(shapeAt({before.right() - 1, before.bottom() - 1}, Qt::SizeFDiagCursor), Qt::SizeFDiagCursor);
    xdotool({"mousedown", "1"});
    // The corner follows the pointer to (549, 439), past the old edges, so this needs a screen
    // with room there.
    pointerAt({before.right() + 50, before.bottom() + 40});
    EXPECT_TRUE(apptest::waitUntil([&] { return target.frameGeometry().bottom() == before.bottom() + 40; }, 2000));
    EXPECT_EQ(target.frameGeometry().right(), before.right() + 50);
    xdotool({"mouseup", "1"});

    // Leaving the window without a button: the normal cursor.
    pointerAt({before.left() + 3, before.top() + 100});
    // The resize cursor has to show first; otherwise the arrow expected after leaving could simply
    // be the one from before. The left and top of before still hold, as the last drag moved only
    // the other two sides.
    apptest::waitUntil([&] { return target.cursor().shape() == Qt::SizeHorCursor; }, 2000);
    pointerAt({20, 20});
    EXPECT_TRUE(apptest::waitUntil([&] { return target.cursor().shape() == Qt::ArrowCursor; }, 2000));
}
