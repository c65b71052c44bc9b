// The about box and the frameless-window resizer as the user meets them: the about box's texts
// and its one button, and a frameless window hovered and dragged at its edges with the real
// pointer (xdotool on the test's display).
#include "app/common/About.h"
#include "app/shell/FrameLess.h"
#include "app/tests/AppTestSupport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
bool xdotool(const QStringList& args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

bool pointerAt(const QPoint& p)
{
    return xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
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
    box.setModuleVersion("libwidgets 4.0.0.10849 b1\nlibcommon 4.0.0.10849 b1");
    EXPECT_EQ(box.moduleVersionBox()->toPlainText(), "libwidgets 4.0.0.10849 b1\nlibcommon 4.0.0.10849 b1");
    box.setModuleVersion(QString());
    EXPECT_TRUE(box.moduleVersionBox()->toPlainText().isEmpty());

    QTimer::singleShot(0, &box, [&box] { QTest::mouseClick(box.closeButton(), Qt::LeftButton); });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
}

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
        FrameLess::Edges edges = FrameLess::EdgeRight;
        frame.calculateCursorPosition(c.p, r, edges);
        EXPECT_EQ(int(edges), int(c.edge)) << c.p.x() << "," << c.p.y();
    }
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
    ASSERT_TRUE(apptest::waitUntil([&] { return target.frameGeometry() == QRect(100, 100, 400, 300); }, 3000))
        << target.frameGeometry().x() << "," << target.frameGeometry().y();
    const auto shapeAt = [&](const QPoint& p, Qt::CursorShape expected) {
        pointerAt(p);
        apptest::waitUntil([&] { return target.cursor().shape() == expected; }, 2000);
        return target.cursor().shape();
    };
    ASSERT_TRUE(pointerAt({300, 250}));
    EXPECT_EQ(shapeAt({103, 250}, Qt::SizeHorCursor), Qt::SizeHorCursor) << "3 px inside the left edge";
    EXPECT_EQ(shapeAt({103, 103}, Qt::SizeFDiagCursor), Qt::SizeFDiagCursor) << "3 px inside the top-left corner";
    EXPECT_EQ(shapeAt({300, 398}, Qt::SizeVerCursor), Qt::SizeVerCursor);
    EXPECT_EQ(shapeAt({497, 102}, Qt::SizeBDiagCursor), Qt::SizeBDiagCursor);
    EXPECT_EQ(shapeAt({300, 250}, Qt::ArrowCursor), Qt::ArrowCursor);

    // Drag the left edge: too far keeps the left edge, within the minimum it follows.
    EXPECT_EQ(shapeAt({102, 250}, Qt::SizeHorCursor), Qt::SizeHorCursor);
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    QTest::qWait(50);
    pointerAt({402, 250});
    QTest::qWait(150);
    EXPECT_EQ(target.frameGeometry().left(), 100) << "a width below the minimum keeps the left edge";
    pointerAt({202, 250});
    EXPECT_TRUE(apptest::waitUntil([&] { return target.frameGeometry().left() == 202; }, 2000)) << target.frameGeometry().left();
    EXPECT_EQ(target.frameGeometry().right(), 499);
    // Out of the window while resizing: the resize cursor stays.
    pointerAt({150, 250});
    QTest::qWait(100);
    EXPECT_EQ(target.cursor().shape(), Qt::SizeHorCursor);
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    QTest::qWait(100);
    EXPECT_EQ(target.frameGeometry().left(), 150);

    // The bottom-right corner grows the window.
    const QRect before = target.frameGeometry();
    EXPECT_EQ(shapeAt({before.right() - 1, before.bottom() - 1}, Qt::SizeFDiagCursor), Qt::SizeFDiagCursor);
    xdotool({"mousedown", "1"});
    pointerAt({before.right() + 50, before.bottom() + 40});
    EXPECT_TRUE(apptest::waitUntil([&] { return target.frameGeometry().bottom() == before.bottom() + 40; }, 2000));
    EXPECT_EQ(target.frameGeometry().right(), before.right() + 50);
    xdotool({"mouseup", "1"});

    // Leaving the window without a button: the normal cursor.
    pointerAt({before.left() + 3, before.top() + 100});
    apptest::waitUntil([&] { return target.cursor().shape() == Qt::SizeHorCursor; }, 2000);
    pointerAt({20, 20});
    EXPECT_TRUE(apptest::waitUntil([&] { return target.cursor().shape() == Qt::ArrowCursor; }, 2000));
}
