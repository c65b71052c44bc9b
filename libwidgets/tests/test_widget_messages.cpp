// The message box shows the captions registered for the whole program, and the balloon tip's
// shape, placement, time-out and closing.

#include "libwidgets/tests/WidgetTestSupport.h"
#include "libwidgets/widgets/messages/QBalloonTip.h"
#include "libwidgets/widgets/messages/QMessageBoxEx.h"

#include <QAbstractButton>
#include <QBitmap>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// Answers the next box with the button whose caption is given, recording every caption.
struct BoxAnswer {
    // Captions are kept without the ampersand that marks the shortcut key, in the order in which
    // the box returns its buttons.
    QStringList captions;
    QString title, text;
    // Members are built in the order they are declared, so the strings the handler writes to exist
    // before it does. The handler holds the address of this object, which must therefore stay in
    // place until the box is answered.
    WidgetTest::ModalAnswer answer;
    explicit BoxAnswer(const QString& press)
        : answer([this, press](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // A failed assertion returns from this handler only; the test body goes on from
            // wherever it was waiting.
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            QAbstractButton* target = nullptr;
            // The loop runs to the end even after a match, because the tests also look at the
            // captions that were not pressed.
            for (QAbstractButton* b : box->buttons()) {
                captions << b->text().remove(QLatin1Char('&'));
                if (b->text().remove(QLatin1Char('&')) == press)
                    target = b;
            }
            ASSERT_NE(target, nullptr);
            // Clicking closes the box, and that lets the blocking question or warning call in the
            // test return.
            target->click();
        })
    {
    }
};

TEST(WidgetMessageBox, StandardButtonsShowTheRegisteredCaptions)
{
    {
        // Nothing registered yet: the standard captions.
        BoxAnswer a(QStringLiteral("Yes"));
        // The call blocks until the answer object has pressed a button, so that object has to be
        // created first. Yes is pressed although No is the default, which shows that the result
        // comes from the click.
        EXPECT_EQ(QMessageBoxEx::question(nullptr, QStringLiteral("Delete"), QStringLiteral("Delete the clip?"),
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
                  QMessageBox::Yes);
        EXPECT_TRUE(a.captions.contains(QStringLiteral("No")));
        EXPECT_EQ(a.title, QStringLiteral("Delete"));
        EXPECT_EQ(a.text, QStringLiteral("Delete the clip?"));
    }
    // Registered captions stay in force for later boxes, so the check of the standard captions has
    // to run before this line.
    QMessageBoxEx::setCustomTextForButton(QMessageBox::Yes, QStringLiteral("Sure"));
    QMessageBoxEx::setCustomTextForButton(QMessageBox::No, QStringLiteral("Nope"));
    // Registering the same button again replaces the earlier caption: Keep it is shown and Nope is
    // gone.
    QMessageBoxEx::setCustomTextForButton(QMessageBox::No, QStringLiteral("Keep it"));
    {
        BoxAnswer a(QStringLiteral("Keep it"));
        // Only the caption changes. The button labelled Keep it still returns No, so callers go on
        // comparing with the standard values.
        EXPECT_EQ(QMessageBoxEx::question(nullptr, QStringLiteral("Delete"), QStringLiteral("Delete the clip?"),
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
                  QMessageBox::No);
        EXPECT_TRUE(a.captions.contains(QStringLiteral("Sure")));
        EXPECT_FALSE(a.captions.contains(QStringLiteral("Nope")));
    }
    {
        BoxAnswer a(QStringLiteral("OK"));
        EXPECT_EQ(QMessageBoxEx::warning(nullptr, QStringLiteral("Disk"), QStringLiteral("Disk almost full")),
                  QMessageBox::Ok);
        // No caption was registered for this button, so it keeps the standard one, and a warning
        // without a button argument has just this one button.
        EXPECT_EQ(a.captions, QStringList{QStringLiteral("OK")});
    }
}

struct BalloonFixture : ::testing::Test {
    // Puts the pointer in a fixed place before each test, far from the points (200, 100) and (300,
    // 300) where balloons are opened.
    void SetUp() override { QCursor::setPos(QPoint(1900, 1060)); }
    // Runs even when an assertion has ended the test early, so a balloon left open cannot reach
    // the next test.
    void TearDown() override { QBalloonTip::hideBalloon(); }
};

TEST_F(BalloonFixture, ShapeAndPlacementFollowTheArrow)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Near the top left: the arrow points up from the balloon's top-left part.
    QBalloonTip::showBalloon(QSystemTrayIcon::Information, QStringLiteral("Recording"),
                             QStringLiteral("Recording started"), nullptr, QPoint(200, 100), -1, true);
    QBalloonTip* tip = QBalloonTip::current();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tip, 10000));
    // A time-out of -1 stands for the default of 10000 milliseconds, unlike 0, which means no
    // time-out.
    EXPECT_EQ(tip->closeTimeout(), 10000);
    // The window starts 18 pixels left of the point, 200 - 18 = 182, so that the arrow meets it;
    // the top edge stays at y 100 because the arrow points up.
    EXPECT_EQ(tip->pos(), QPoint(182, 100));
    // Mask points are relative to the window. With the window at 182, the local point (19, 2) is
    // (201, 102) on the screen, right beside the requested position.
    const QRegion mask = tip->mask();
    EXPECT_TRUE(mask.contains(QPoint(19, 2)));   // the arrow's tip
    EXPECT_FALSE(mask.contains(QPoint(2, 2)));   // above the body, beside the arrow
    EXPECT_FALSE(mask.contains(QPoint(0, 18)));  // the rounded corner
    EXPECT_TRUE(mask.contains(QPoint(tip->width() / 2, tip->height() / 2)));

    // Near the bottom right: above and to the left of the point, arrow at the bottom right.
    const QPoint corner(screen.right() - 10, screen.bottom() - 10);
    QBalloonTip::showBalloon(QSystemTrayIcon::Warning, QStringLiteral("Disk"), QStringLiteral("Almost full"), nullptr,
                             corner, 0, true);
    // The second call puts up another balloon, so the pointer is fetched again instead of using
    // the earlier one.
    tip = QBalloonTip::current();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tip, 10000));
    const QRect g = tip->geometry();
    EXPECT_LE(g.bottom(), corner.y());
    EXPECT_LT(g.left(), corner.x());
    // The mirror image of the first case: the arrow is now 19 pixels from the right edge and 2
    // from the bottom.
    EXPECT_TRUE(tip->mask().contains(QPoint(g.width() - 19, g.height() - 2)));
    EXPECT_FALSE(tip->mask().contains(QPoint(2, g.height() - 2)));
}

TEST_F(BalloonFixture, TimeOutClickAndEmptyText)
{
    QBalloonTip::showBalloon(QSystemTrayIcon::Critical, QStringLiteral("Stream"), QStringLiteral("Stream lost"),
                             nullptr, QPoint(300, 300), 200, true);
    ASSERT_TRUE(QBalloonTip::isBalloonVisible());
    // Polls until the balloon has gone, with 10 seconds as an upper limit; the balloon's own
    // time-out is 200 milliseconds.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QBalloonTip::isBalloonVisible(); }, 10000));

    // No time-out: it stays until clicked.
    QBalloonTip::showBalloon(QSystemTrayIcon::NoIcon, QStringLiteral("Note"), QString(), nullptr, QPoint(300, 300), 0,
                             false);
    QBalloonTip* tip = QBalloonTip::current();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tip, 10000));
    // Waits longer than the 200 milliseconds used above, so a time-out carried over from the
    // previous balloon would show up here.
    QTest::qWait(300);
    EXPECT_TRUE(QBalloonTip::isBalloonVisible());
    QTest::mouseClick(tip, Qt::LeftButton, Qt::NoModifier, QPoint(tip->width() / 2, tip->height() / 2));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QBalloonTip::isBalloonVisible(); }, 10000));

    // Empty title and message: the current balloon goes and nothing new shows.
    QBalloonTip::showBalloon(QSystemTrayIcon::NoIcon, QStringLiteral("Note"), QStringLiteral("x"), nullptr,
                             QPoint(300, 300), 0, true);
    // Makes sure a balloon is up; otherwise the check after the empty call would pass without
    // proving anything.
    ASSERT_TRUE(QBalloonTip::isBalloonVisible());
    QBalloonTip::showBalloon(QSystemTrayIcon::NoIcon, QString(), QString(), nullptr, QPoint(300, 300), 0, true);
    // Checked without waiting: the balloon must be gone by the time the empty call returns.
    EXPECT_FALSE(QBalloonTip::isBalloonVisible());
}

} // namespace
