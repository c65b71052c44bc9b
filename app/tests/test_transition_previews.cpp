// The transition lists' hover previews under the display's pointer: an entry the pointer rests
// on plays its preview; the panel's list stops it when the pointer leaves, on a plain leave as on
// a hover leave; the browser's stingers play none, and leaving either of its lists stops the
// transitions' previews.
#include "app/switcher/TransitionListWidget.h"
#include "app/switcher/TransitionWidget.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/PreviewItemSupport.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "testsupport/EventWait.h"

#include <QApplication>
#include <QHoverEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QImage picture()
{
    QImage image(320, 180, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// The pointer brought onto the entry and rested near its middle (a list just shown takes the
// first motion as the pointer entering it).
void pointAt(QListWidget* list, QListWidgetItem* item)
{
    const QPoint middle = list->visualItemRect(item).center();
    QTest::mouseMove(list->viewport(), middle);
    QTest::qWait(100);
    QTest::mouseMove(list->viewport(), middle + QPoint(3, 3));
}

// The pointer taken off the window.
void pointAway(QWidget* window)
{
    QTest::mouseMove(window, QPoint(window->width() + 40, window->height() + 40));
}

class TransitionPreviews : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir->isValid());
        clip = previewtest::previewClip(*dir);
        ASSERT_FALSE(clip.isEmpty());
    }
    MovieItem* entry(QListWidget* list, const QString& name)
    {
        return previewtest::addTransitionEntry(list, *dir, name, picture(), clip);
    }
    bool shown(QWidget* window)
    {
        window->resize(640, 360);
        window->show();
        return QTest::qWaitForWindowExposed(window);
    }

    apptest::TempHome home;
    std::unique_ptr<QTemporaryDir> dir = tqtest::scratchDir();
    QByteArray clip;
};

} // namespace

TEST_F(TransitionPreviews, ThePanelsListStopsItsPreviewOnAnyLeave)
{
    TransitionWidget panel;
    ListWidget* list = panel.form()->listWidget;
    MovieItem* wipe = entry(list, "Wipe");
    MovieItem* slide = entry(list, "Slide");
    ASSERT_TRUE(wipe && slide);
    ASSERT_TRUE(shown(&panel));

    pointAt(list, wipe);
    ASSERT_TRUE(tqtest::pumpUntil([&] { return wipe->isPlaying(); }, 3000)) << "resting on it plays it";
    pointAt(list, slide);
    ASSERT_TRUE(tqtest::pumpUntil([&] { return slide->isPlaying() && !wipe->isPlaying(); }, 3000))
        << "the next one plays, the last stops";

    // A leave without a hover leave (the pointer went into a popup, say) stops it as well.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(list, &leave);
    EXPECT_FALSE(slide->isPlaying());

    pointAt(list, wipe);
    ASSERT_TRUE(tqtest::pumpUntil([&] { return wipe->isPlaying(); }, 3000));
    pointAway(&panel);
    EXPECT_TRUE(tqtest::pumpUntil([&] { return !wipe->isPlaying(); }, 3000)) << "the pointer leaving stops it";
}

TEST_F(TransitionPreviews, StingersPlayNoPreviewAndLeavingEitherListStopsTheTransitions)
{
    TransitionListWidget browser;
    Ui_TransitionListWidget* ui = browser.form();
    MovieItem* cube = entry(ui->listWidget, "Cube");
    MovieItem* sting = entry(ui->stingerList, "Sting");
    ASSERT_TRUE(cube && sting);
    ASSERT_TRUE(shown(&browser));

    ui->tabWidget->setCurrentWidget(ui->Stinger);
    ASSERT_TRUE(tqtest::pumpUntil([&] { return ui->stingerList->isVisible(); }, 3000));
    pointAt(ui->stingerList, sting);
    QTest::qWait(400);
    EXPECT_FALSE(sting->isPlaying()) << "a stinger has no hover preview";

    pointAway(&browser);
    ui->tabWidget->setCurrentIndex(0);
    ASSERT_TRUE(tqtest::pumpUntil([&] { return ui->listWidget->isVisible(); }, 3000));
    pointAt(ui->listWidget, cube);
    ASSERT_TRUE(tqtest::pumpUntil([&] { return cube->isPlaying(); }, 3000)) << "a transition has one";

    // The stinger list's hover leave stops the transitions' previews too.
    QHoverEvent hoverLeave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(5, 5));
    QApplication::sendEvent(ui->stingerList, &hoverLeave);
    EXPECT_FALSE(cube->isPlaying());

    pointAway(&browser);
    pointAt(ui->listWidget, cube);
    ASSERT_TRUE(tqtest::pumpUntil([&] { return cube->isPlaying(); }, 3000));
    pointAway(&browser);
    EXPECT_TRUE(tqtest::pumpUntil([&] { return !cube->isPlaying(); }, 3000));
}
