// The stinger preview, slider and dialog with clips made by ffmpeg: a red picture with a blue
// top-right quarter (orientation) and a green bar along the bottom whose width is the share of
// the clip played (the frame's place in time). Frame size and place on the canvas, seeks to 0,
// 50 and 100 per cent, two quick seeks, the slider's handles, labels and tool tip, and imports.
#include "app/contents/StingerDialog.h"
#include "app/contents/StingerItem.h"
#include "app/contents/StingerSlider.h"
#include "app/contents/StingerView.h"
#include "app/tests/AppTestSupport.h"
#include "libwidgets/widgets/values/RangeSlider.h"
#include "testsupport/DialogAnswers.h"
#include "testsupport/MediaFixtures.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

using apptest::TempHome;

namespace {
QString makeClip(const QTemporaryDir& dir, int width, int height)
{
    const QString path = dir.filePath(QString("clip%1x%2.mp4").arg(width).arg(height));
    const QString size = QString("%1x%2").arg(width).arg(height);
    const QString bar = QString("%1x%2").arg(width).arg(height / 4);
    if (!tqtest::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=" + size + ":r=30:d=2", "-f", "lavfi", "-i",
                         "color=c=lime:s=" + bar + ":r=30:d=2", "-filter_complex",
                         "[0]drawbox=x=iw/2:y=0:w=iw/2:h=ih/4:color=blue:t=fill[b];[b][1]overlay=x='-w+w*t/2':y=H-h:eval=frame",
                         "-c:v", "libx264", "-pix_fmt", "yuv420p", path}))
        return QString();
    return path;
}

bool isGreen(QRgb c) { return qGreen(c) > 180 && qRed(c) < 80 && qBlue(c) < 80; }

// The share of the bottom row that is green: the share of the clip that the frame shows.
double share(const QImage& frame)
{
    int green = 0;
    const int y = frame.height() - 2;
    for (int x = 0; x < frame.width(); ++x)
        green += isGreen(frame.pixel(x, y)) ? 1 : 0;
    return double(green) / frame.width();
}

// Waits for a frame whose share is near want.
bool waitForShare(StingerItem* item, double want, QSize size = QSize(), double tolerance = 0.04)
{
    QSignalSpy frames(item->notifier(), &StingerNotifier::frameChanged);
    return apptest::waitUntil([&] {
        const QImage f = item->frame();
        if (!f.isNull() && (!size.isValid() || f.size() == size) && std::abs(share(f) - want) <= tolerance)
            return true;
        frames.wait(200);
        return false;
    }, 5000);
}
} // namespace

class StingerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    TempHome home;
    QTemporaryDir dir;
};

TEST_F(StingerTest, ClipsAreFittedIntoTheCanvasAtItsTopLeftAndSeeksShowTheirFrames)
{
    StingerView view;
    view.resize(800, 480);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    StingerItem* item = view.stingerItem;
    EXPECT_FALSE(item->seek(50)) << "no clip yet";
    EXPECT_FALSE(item->loadMedia(dir.filePath("missing.mp4")));
    const QImage empty = view.grab().toImage();
    const struct {
        int width, height;
        QSize fitted;
    } clips[] = {{1920, 1080, {1280, 720}}, {640, 480, {960, 720}}, {1000, 562, {1280, 720}}};
    for (const auto& c : clips) {
        SCOPED_TRACE(c.width);
        const QString path = makeClip(dir, c.width, c.height);
        ASSERT_FALSE(path.isEmpty());
        ASSERT_TRUE(item->loadMedia(path));
        ASSERT_TRUE(waitForShare(item, 0.5, c.fitted)) << "the middle frame first";
        const QImage frame = item->frame();
        EXPECT_EQ(frame.size(), c.fitted);
        EXPECT_GT(qBlue(frame.pixel(frame.width() - 4, 4)), 200) << "blue at the top right";
        EXPECT_GT(qRed(frame.pixel(4, 4)), 200) << "red at the top left";

        // Read back from the view: the frame at the canvas's top-left corner, the
        // checkerboard where a narrower frame leaves it free.
        QTest::qWait(50);
        const QImage shown = view.grab().toImage();
        const QPoint topLeft = view.mapFromScene(QPointF(20, 20));
        EXPECT_GT(qRed(shown.pixel(topLeft)), 200);
        const QPoint right = view.mapFromScene(QPointF(1200, 360));
        if (c.fitted.width() < 1280)
            EXPECT_EQ(shown.pixel(right), empty.pixel(right)) << "the checkerboard shows right of a 4:3 frame";
        else
            EXPECT_NE(shown.pixel(right), empty.pixel(right));
    }
    // Seeks: 0, 50; 100 gives no frame and keeps the one shown.
    ASSERT_TRUE(item->seek(0));
    EXPECT_TRUE(waitForShare(item, 0.0));
    ASSERT_TRUE(item->seek(50));
    EXPECT_TRUE(waitForShare(item, 0.5));
    ASSERT_TRUE(item->seek(100));
    EXPECT_DOUBLE_EQ(item->position(), 60.0);
    QSignalSpy frames(item->notifier(), &StingerNotifier::frameChanged);
    EXPECT_FALSE(frames.wait(1000)) << "no frame past the end";
    EXPECT_NEAR(share(item->frame()), 0.5, 0.04);

    // Two quick seeks: the second's frame is what stays.
    ASSERT_TRUE(item->seek(20));
    ASSERT_TRUE(item->seek(80));
    EXPECT_TRUE(waitForShare(item, 0.8));
    QTest::qWait(100);
    EXPECT_NEAR(share(item->frame()), 0.8, 0.04);
}

TEST_F(StingerTest, TheSliderMovesThePositionOntoTheHandleMovedAndLabelsItsTimes)
{
    StingerSlider slider;
    EXPECT_TRUE(slider.positionSlider->rangeEnabled);
    slider.positionSlider->setRange(0, 1000);
    slider.positionSlider->setValues(0, 1000, 700); // before any clip: labels only
    EXPECT_EQ(slider.elapsedTime->text(), "00:00:23");

    StingerView view;
    const QString path = makeClip(dir, 640, 480);
    ASSERT_TRUE(view.stingerItem->loadMedia(path));
    slider.initialize(view.stingerItem);
    EXPECT_EQ(slider.positionSlider->minimumValue(), 0);
    EXPECT_EQ(slider.positionSlider->mainValue(), 500);
    EXPECT_EQ(slider.positionSlider->maximumValue(), 1000);
    ASSERT_TRUE(waitForShare(view.stingerItem, 0.5));
    const struct {
        int in, out, main;
        const char* elapsed;
        const char* remaining;
        double position; // frame asked for
    } moves[] = {
        {0, 1000, 500, "00:00:16", "-00:00:17", 30},
        {200, 1000, 500, "00:00:06", "-00:00:27", 12}, // the in handle moves the position onto it
        {200, 1000, 1000, "00:00:33", "-00:00:00", 60},
        {200, 1000, 0, "00:00:00", "-00:00:33", 0},
        {200, 1000, 5, "00:00:00", "-00:00:33", 0}, // 0.5 % is truncated to 0
        {200, 900, 5, "00:00:30", "-00:00:03", 54}, // the out handle too
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.elapsed);
        slider.positionSlider->setValues(m.in, m.out, m.main);
        EXPECT_EQ(slider.elapsedTime->text(), m.elapsed);
        EXPECT_EQ(slider.remainingTime->text(), m.remaining);
        EXPECT_DOUBLE_EQ(view.stingerItem->position(), m.position);
    }
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    slider.sliderMoveChange(40, 3, 300);
    EXPECT_EQ(QToolTip::text(), "00:00:10");
}

TEST_F(StingerTest, TheDialogImportsAClipRemembersItAndResetsTheSlider)
{
    StingerDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QString first = makeClip(dir, 1920, 1080);
    const QString second = makeClip(dir, 640, 480);
    for (const QString& clip : {first, second}) {
        SCOPED_TRACE(qPrintable(clip));
        tqtest::answerFileDialog(clip);
        QTest::mouseClick(dialog.importMediaButton, Qt::LeftButton);
        EXPECT_EQ(QSettings().value("stinger_lastMediaPath").toString(), clip);
        EXPECT_EQ(dialog.markerSlider->positionSlider->minimumValue(), 0);
        EXPECT_EQ(dialog.markerSlider->positionSlider->mainValue(), 500);
        EXPECT_EQ(dialog.markerSlider->positionSlider->maximumValue(), 1000);
        EXPECT_TRUE(waitForShare(dialog.graphicsView->stingerItem, 0.5, clip == first ? QSize(1280, 720) : QSize(960, 720)));
        dialog.markerSlider->positionSlider->setValues(300, 1000, 500);
    }
    EXPECT_EQ(dialog.graphicsView->stingerItem->frame().size(), QSize(960, 720)) << "the second clip replaced the first";

    // A cancelled chooser changes nothing, not even the stored path.
    apptest::answerNextModal([](QWidget* modal) { modal->close(); });
    QTest::mouseClick(dialog.importMediaButton, Qt::LeftButton);
    EXPECT_EQ(QSettings().value("stinger_lastMediaPath").toString(), second);
}
