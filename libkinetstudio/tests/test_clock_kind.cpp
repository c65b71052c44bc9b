// The clock kind's text and timer: Qt time formats for the time of day, a countdown and a
// stopwatch on a clock the test moves, the end of a countdown told on the user-interface
// thread, and the text frame-buffer made once for a text of changing width.
#include "libkinetstudio/media/ClockEditor.h"
#include "libkinetstudio/media/ClockFace.h"
#include "libkinetstudio/media/ScenePicture.h"
#include "libkinetstudio/tests/SceneFileSupport.h"

#include "libkinetstudio/shapes/PostscriptPaintDevice.h"

#include "libcommon/timing/MonotonicClock.h"
#include "testsupport/GLTestContext.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGLFramebufferObject>
#include <QPainter>
#include <QPainterPath>
#include <QElapsedTimer>
#include <QThread>
#include <QTime>
#include <gtest/gtest.h>

#include <atomic>

using namespace KStudio;

namespace {

// A clock that stands still until the test moves it. The two readings are independent: advanceMs
// moves the microsecond count that timers run on and leaves wall alone, and a new wall moves no
// timer.
class SteppedClock : public MonotonicClock {
public:
    qint64 nowMicros() const override { return now.load(); }
    QTime timeOfDay() const override { return wall; }
    void advanceMs(qint64 ms) { now += ms * 1000; }
    // In microseconds, starting at one second. It is atomic because the countdown test has a
    // second thread compute the text.
    std::atomic<qint64> now{1000000};
    QTime wall{15, 7, 0};
};

class CountingListener : public TimerCallback {
public:
    void stopped() override
    {
        ++calls;
        // Taken inside the callback, since the thread that delivers the call can be known only
        // there.
        onGui = QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    int calls = 0;
    bool onGui = false;
};

// Runs the event loop while it waits, because calls queued to this thread are delivered only when
// events are processed. The condition is tested once more after the time is up, so a change made
// by the last round still counts.
bool waitUntil(const std::function<bool()>& cond, int ms = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond() && clock.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return cond();
}

} // namespace

// Below 24 hours the format decides alone, so one full hour in "mm:ss" reads "00:00". From 24
// hours on the hours appear even if the format has none: 25 h 2 min 3 s in "mm:ss" gives
// "25:02:03", and an AM/PM format drops its suffix. Negative values read as zero.
TEST(ClockFace, TimerValuesFormatLikeATimeOfDayAndKeepTheirHoursPastADay)
{
    constexpr qint64 s = 1000, m = 60 * s, h = 60 * m;
    const struct {
        qint64 ms;
        const char* format;
        const char* text;
    } cases[] = {
        {5 * m, "mm:ss", "05:00"},
        {59 * m + 59 * s, "mm:ss", "59:59"},
        {h, "mm:ss", "00:00"},
        {m + 1 * s + 7, "mm:ss.zzz", "01:01.007"},
        {2 * h + 3 * m, "hh:mm:ss", "02:03:00"},
        {15 * h + 7 * m, "h:mm AP", "3:07 PM"},
        {24 * h - 1, "hh:mm:ss", "23:59:59"},
        // A stopwatch past a day still shows its hours.
        {24 * h, "hh:mm:ss", "24:00:00"},
        {25 * h + 2 * m + 3 * s, "hh:mm:ss", "25:02:03"},
        {100 * h + 5 * m, "h:mm AP", "100:05"},
        {25 * h + 2 * m + 3 * s, "mm:ss", "25:02:03"},
        {30 * h, "'run' hh:mm", "run 30:00"},
        {-5, "mm:ss", "00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(ClockFace::durationText(c.ms, c.format), c.text) << c.ms;
    }
}

class ClockKind : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = std::make_unique<StudioTest::Doc>(library);
        doc->newScene();
        clock = dynamic_cast<ClockEditor*>(doc->create("Clock", doc->scene, "Clock"));
        // A fatal failure in SetUp keeps the test body from running, so the tests use clock
        // without checking it.
        ASSERT_NE(clock, nullptr);
        clock->setClock(&time);
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, which would take time away before doc. Resetting
        // doc here ends the document while the time source given to its clock still exists.
        doc.reset();
    }

    LibKinetStudio library;
    std::unique_ptr<StudioTest::Doc> doc;
    ClockEditor* clock = nullptr;
    SteppedClock time;
};

TEST_F(ClockKind, ANewClockShowsTheTimeOfDayAtItsDefaults)
{
    EXPECT_EQ(clock->clockType(), 0);
    EXPECT_EQ(clock->formatType(), "h:mm AP");
    EXPECT_EQ(clock->fontSize(), 100);
    EXPECT_EQ(clock->duration(), 300000);
    EXPECT_TRUE(clock->stop());
    EXPECT_EQ(clock->currentText(), "3:07 PM");
    // The rectangle starts at the position and grows to the right as the text lengthens.
    clock->updateRect();
    const QRectF before = clock->nativeRect();
    EXPECT_EQ(before.x(), 0);
    // "10:00 AM" is one character longer than "3:07 PM", so the width has to grow while the left
    // edge stays at 0.
    time.wall = QTime(10, 0);
    clock->updateRect();
    EXPECT_EQ(clock->nativeRect().x(), 0);
    EXPECT_GT(clock->nativeRect().width(), before.width());
    // The height is halved and cut to a whole number before the sign is applied: a height of 115
    // gives -57, not -58.
    EXPECT_EQ(clock->nativeRect().y(), -int(clock->nativeRect().height() / 2));
}

TEST_F(ClockKind, ACountdownEndsAtItsFullLengthStoppedAndTellsTheListenerOnce)
{
    clock->setClockType(ClockEditor::Countdown);
    clock->setFormatType("mm:ss");
    CountingListener listener;
    EXPECT_EQ(clock->currentText(), "05:00");
    clock->play(true);
    // Attached before the pause below, so the single call expected at the end also shows that
    // pausing does not notify.
    clock->timerListener = &listener;
    EXPECT_FALSE(clock->stop());
    // 300 s less 61 s leaves 239 s, which is 03:59. The 30 s spent paused do not count, and 59 s
    // more leave 180 s.
    time.advanceMs(61000);
    EXPECT_EQ(clock->currentText(), "03:59");
    clock->play(false);
    time.advanceMs(30000);
    EXPECT_EQ(clock->currentText(), "03:59") << "paused";
    clock->play(true);
    time.advanceMs(59000);
    EXPECT_EQ(clock->currentText(), "03:00") << "continues where it paused";

    // The end is noticed where the text is computed: on the painting thread.
    time.advanceMs(180000);
    QString atEnd;
    QThread* painting = QThread::create([&] { atEnd = clock->currentText(); });
    painting->start();
    // wait() blocks this thread without processing events, so a notification queued to it arrives
    // in waitUntil below. It also ensures that atEnd is written before it is read.
    painting->wait();
    delete painting;
    EXPECT_EQ(atEnd, "00:00");
    EXPECT_EQ(clock->currentText(), "05:00") << "back at its full length";
    ASSERT_TRUE(waitUntil([&] { return listener.calls > 0; }));
    EXPECT_TRUE(clock->stop());
    EXPECT_FALSE(clock->isRunning());
    EXPECT_TRUE(listener.onGui) << "the listener hears it on the user-interface thread";
    time.advanceMs(5000);
    EXPECT_EQ(clock->currentText(), "05:00");
    // Gives a second notification, if one were queued, the chance to arrive before the calls are
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(listener.calls, 1);
}

TEST_F(ClockKind, AStopwatchPassesAnHourAndADay)
{
    clock->setClockType(ClockEditor::Stopwatch);
    clock->setFormatType("mm:ss");
    clock->play(true);
    time.advanceMs((59 * 60 + 59) * 1000LL);
    EXPECT_EQ(clock->currentText(), "59:59");
    time.advanceMs(1000);
    EXPECT_EQ(clock->currentText(), "00:00");
    // With the hour already run this makes exactly 24 hours, the first value at which "mm:ss"
    // shows hours.
    time.advanceMs(23LL * 3600 * 1000);
    EXPECT_EQ(clock->currentText(), "24:00:00") << "not an empty text";
    // Setting the same type again starts over, stopped.
    clock->setClockType(ClockEditor::Stopwatch);
    EXPECT_EQ(clock->currentText(), "00:00");
    EXPECT_FALSE(clock->isRunning());
}

// A clock's new text moves its scene's picture (ScenePicture::contentPictures) only where the
// scene shows the clock at its current frame: visible, under groups that are visible however
// deep it lies, and within its frame range.
TEST_F(ClockKind, ANewTextMovesTheScenesPictureOnlyWhereTheSceneShowsTheClock)
{
    BaseEditor* outer = doc->create("Group", doc->scene, "Outer");
    ASSERT_NE(outer, nullptr);
    BaseEditor* parent = outer;
    for (int i = 0; i < 300 && parent; ++i)
        parent = doc->create("Group", parent, QString("G%1").arg(i));
    ASSERT_NE(parent, nullptr);
    auto* deep = dynamic_cast<ClockEditor*>(doc->create("Clock", parent, "Deep"));
    ASSERT_NE(deep, nullptr);
    deep->setClock(&time);
    for (ClockEditor* each : {clock, deep}) {
        each->setStartFrame(0);
        each->setEndFrame(100);
    }
    doc->scene->setCurrentSceneFrame(10);

    // How many of the two clocks' new texts the scene's picture takes in.
    int minute = 8;
    // Counts by difference. The first reading absorbs whatever the preceding visibility or frame
    // change caused, so the result holds just the effect of the new minute. Every call uses a
    // minute not used before (15:08, 15:09 and so on), since a repeated text would not be new.
    const auto newTexts = [&] {
        const unsigned before = ScenePicture::contentPictures(doc->scene);
        time.wall = QTime(15, minute++);
        return ScenePicture::contentPictures(doc->scene) - before;
    };
    ScenePicture::contentPictures(doc->scene); // the texts of now, seen once
    EXPECT_EQ(newTexts(), 2u) << "both shown";
    outer->setVisible(false);
    EXPECT_EQ(newTexts(), 1u) << "the deep clock under a hidden group";
    outer->setVisible(true);
    deep->setVisible(false);
    EXPECT_EQ(newTexts(), 1u) << "the deep clock hidden";
    deep->setVisible(true);
    deep->setStartFrame(11);
    EXPECT_EQ(newTexts(), 1u) << "the deep clock not yet begun";
    // The deep clock starts at 11, so being shown at frame 11 means the start frame belongs to the
    // range.
    doc->scene->setCurrentSceneFrame(11);
    EXPECT_EQ(newTexts(), 2u) << "the deep clock begun";
    clock->setEndFrame(10);
    EXPECT_EQ(newTexts(), 1u) << "the top clock ended";
}

namespace {

class ClockPicture : public tqtest::GLTest {
protected:
    void SetUp() override
    {
        tqtest::GLTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it must be
        // checked here before going on. TearDown still runs then, and resetting an empty doc does
        // nothing.
        if (HasFatalFailure() || IsSkipped())
            return;
        doc = std::make_unique<StudioTest::Doc>(library);
        doc->newScene();
        clock = dynamic_cast<ClockEditor*>(doc->create("Clock", doc->scene, "Clock"));
        clock->setClock(&time);
    }
    void TearDown() override
    {
        // The document goes before the base fixture takes down its GL setup, as its clock may hold
        // a frame-buffer.
        doc.reset();
        tqtest::GLTest::TearDown();
    }

    LibKinetStudio library;
    std::unique_ptr<StudioTest::Doc> doc;
    ClockEditor* clock = nullptr;
    SteppedClock time;
};

// The centre of the red pixels and how many there are.
QPointF redCentre(const QImage& image, int* count)
{
    double x = 0, y = 0;
    int n = 0;
    for (int j = 0; j < image.height(); ++j)
        for (int i = 0; i < image.width(); ++i) {
            const QRgb c = image.pixel(i, j);
            // Faint antialiased edge pixels fall below the red threshold, so mostly the body of
            // the glyphs is counted.
            if (qRed(c) > 128 && qGreen(c) < 80 && qBlue(c) < 80) {
                x += i;
                y += j;
                ++n;
            }
        }
    *count = n;
    // Without red pixels the division is avoided and a null point returned; the count tells this
    // apart from a real centre at the origin.
    return n ? QPointF(x / n, y / n) : QPointF();
}

} // namespace

TEST_F(ClockPicture, TheTextIsDrawnUprightWhereTheObjectStands)
{
    clock->setFontFamily("Liberation Sans");
    clock->setFontSize(60);
    clock->setFill(FillStyle(FillStyle::Solid, Qt::red));
    clock->setStroke(StrokeStyle(FillStyle::None));
    clock->setClockType(ClockEditor::Countdown);
    // Underscores weigh the text downwards: a picture upside down moves its centre up.
    clock->setFormatType("'__'mm'__'");
    clock->load(true);

    QGLFramebufferObject target(512, 128);
    // Each run clears the target first, so the picture read back holds the second painting alone.
    // The painter ends with the lambda, before toImage reads the buffer.
    auto paint = [&] {
        QPainter painter(&target);
        painter.fillRect(0, 0, 512, 128, Qt::black);
        painter.translate(20, 64);
        clock->paint(&painter, nullptr, nullptr);
    };
    paint();
    QCoreApplication::processEvents();
    paint();
    const QImage drawn = target.toImage();

    // The same text painted plainly where the object's rectangle lies.
    const QRectF rect = clock->nativeRect();
    QImage reference(512, 128, QImage::Format_ARGB32_Premultiplied);
    reference.fill(Qt::black);
    {
        QPainter painter(&reference);
        painter.setRenderHint(QPainter::Antialiasing);
        // The font is resolved against the measuring device, not the image, so that the image's
        // own resolution does not change the glyph size.
        const QFont font(clock->font(), measuringDevice());
        QPainterPath path;
        // addText expects the baseline, so the ascent is added to the top of the rectangle. The
        // offsets 20 and 64 repeat the translation used for the target.
        path.addText(QPointF(20 + rect.x(), 64 + rect.y() + QFontMetricsF(font, measuringDevice()).ascent()), font,
                     clock->clockText());
        painter.fillPath(path, Qt::red);
    }
    int drawnCount = 0, referenceCount = 0;
    const QPointF a = redCentre(drawn, &drawnCount);
    const QPointF b = redCentre(reference, &referenceCount);
    EXPECT_EQ(clock->clockText(), "__05__");
    // Without this check two empty pictures would pass: both counts would be 0 and both centres
    // null points.
    ASSERT_GT(referenceCount, 200);
    // The two rasterisers smooth edges differently, hence the margin: 1000 reference pixels allow
    // 850 to 1150.
    EXPECT_NEAR(drawnCount, referenceCount, referenceCount * 0.15);
    EXPECT_NEAR(a.x(), b.x(), 3.0);
    EXPECT_NEAR(a.y(), b.y(), 3.0) << "upright, not mirrored";
}
