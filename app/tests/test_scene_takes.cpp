// Takes through scenes keep their time, as the audience sees them in the recording: the built-in
// "Fade" at 0.8 s and a stinger whose clip lasts 1.5 s (0.75 s yellow, then 0.75 s cyan, its
// frames numbered), taken with AUTO from CLIP 1 to CLIP 2, on an idle machine and with the
// program held to two cores beside a busy job. Each recording is decoded frame by frame: the
// take lasts its set time (beside the busy job, which makes the outputs take frames late, by its
// frames' own periods on the engine's clock), its first changed frame follows AUTO within two
// frames, and once it has begun no frame shows the outgoing source again. On an engine whose frames take three
// periods each (and on two busy cores), the frame after a click on TAKE shows CLIP 2 and the
// frame after a click on AUTO the first mix of a "Fade" or "SlideRight", which lasts its 0.8 s
// within 10 % of the periods its frames stand for, or the stinger clip's first picture, each
// frame of its take the clip's picture of that frame's time, and the stinger stands on its start
// frame from the moment its take has ended. Three stinger takes in a row each open on the clip's
// yellow start; the T-bar held through the stinger shows the clip's picture of its time. A Fade
// into a title with a transparent background dissolves the outgoing picture out over the take,
// and one into an opaque clip mixes the two without a darker middle. A scene's keyed move in M/E
// 1 keeps real time under the same load; with M/E 1 on program two clicks on Recording 5 s apart
// make a file of 5 s.
#include "app/switcher/SwitcherSlider.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/ProgramFrames.h"
#include "app/tests/SceneTransitionFixture.h"
#include "app/tests/StingerFixture.h"
#include "app/window/Ui_WindowManager.h"
#include "libcommon/image/ImageOps.h"
#include "libkinetstudio/editors/SceneEditor.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QMutexLocker>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <mutex>
#include <thread>
#include <ostream>
#include <vector>

using namespace scenetest;

namespace {

constexpr double kRate = 25.0;


// The recording at w x h (32 x 18 unless told), one picture every 1/rate s of its time (1/25 s
// unless told).
std::vector<QImage> recordedFrames(const QString& file, const QString& folder, int w = 32, int h = 18,
                                   double rate = kRate)
{
    std::vector<QImage> frames;
    const QString raw = folder + "/frames.rgb";
    QFile::remove(raw);
    const QString filter = QString("fps=%1,scale=%2:%3").arg(rate).arg(w).arg(h);
    if (!tqtest::ffmpeg({"-i", file, "-vf", filter, "-f", "rawvideo", "-pix_fmt", "rgb24", raw}, 120000))
        return frames;
    QFile in(raw);
    if (!in.open(QIODevice::ReadOnly))
        return frames;
    const QByteArray bytes = in.readAll();
    const int size = w * h * 3;
    for (int at = 0; at + size <= bytes.size(); at += size)
        frames.push_back(
            ImageOps::converted(QImage(reinterpret_cast<const uchar*>(bytes.constData() + at), w, h, w * 3, QImage::Format_RGB888), QImage::Format_RGB32));
    return frames;
}

double fileSeconds(const QString& file)
{
    const QJsonObject info = QJsonDocument::fromJson(tqtest::ffprobeJson(file).toUtf8()).object();
    return info.value("format").toObject().value("duration").toString().toDouble();
}

// What a recorded frame of a take shows.
enum class Seen { Outgoing, Mix, Incoming, Yellow, Cyan, Other };

Seen seen(const QImage& frame)
{
    const QColor whole = average(frame, frame.rect().adjusted(2, 2, -2, -2));
    const QColor corner = topLeft(frame);
    if (near(whole, 255, 255, 0, 60))
        return Seen::Yellow;
    if (near(whole, 0, 255, 255, 60))
        return Seen::Cyan;
    // Red fading into magenta: only the blue rises, so the first and last steps of a mix are
    // told apart from the sources by a few levels of blue.
    if (near(whole, 255, 0, 255, 4))
        return Seen::Incoming;
    if (near(corner, 255, 0, 0, 4))
        return Seen::Outgoing;
    if (corner.red() > 200 && corner.green() < 60)
        return Seen::Mix;
    return Seen::Other;
}

QString letters(const std::vector<Seen>& frames)
{
    QString out;
    for (Seen s : frames)
        out += QString("OMIYC?").at(int(s));
    return out;
}

struct TakeCase {
    const char* name;
    bool stinger;
    bool loaded;
};

void PrintTo(const TakeCase& c, std::ostream* out)
{
    *out << c.name;
}

// Waits until the recording runs and then until the engine has drawn `frames` more frames, so
// that many frames of what shows stand in the recording (counted, not timed).
void recordEngineFrames(KinetEngine* engine, int frames)
{
    EXPECT_TRUE(apptest::waitUntil([&] { return engine->isRecording(); }, 20000));
    const qint64 from = engine->framesRendered();
    EXPECT_TRUE(apptest::waitUntil([&] { return engine->framesRendered() >= from + frames; }, 20000));
}

} // namespace

// The number of the stinger clip's frame a picture shows, from its bottom band.
int stingFrame(const QImage& picture)
{
    const QImage p = ImageOps::smoothScaled(picture, 64, 36);
    return qRound(average(p, QRect(4, 33, 56, 2)).green() / 6.0);
}

class SceneTakeTest : public StingerTest, public ::testing::WithParamInterface<TakeCase> {};

TEST_P(SceneTakeTest, ATakeLastsItsSetTimeStartsAtAutoAndEndsOnTheIncomingSource)
{
    const TakeCase c = GetParam();
    startClips();
    KinetTransition* effect = nullptr;
    double seconds = 0.8;
    if (c.stinger) {
        effect = chooseStinger(&seconds);
        ASSERT_NE(effect, nullptr);
        EXPECT_NEAR(seconds, 1.5, 0.05);
    } else {
        effect = chooseRow("Fade");
        ASSERT_NE(effect, nullptr);
        value(CommandType::DskDuration)->setValue(8, true); // 0.8 s
    }
    ASSERT_EQ(engine->transition(0)->transition(), effect);

    // The first frame the bus draws the take, counted in engine frames from AUTO.
    std::atomic<qint64> firstTakeFrame{-1};
    std::atomic<qint64> firstTakeMs{-1}, endMs{-1}, takeFrames{0};
    // The periods of the engine's clock from the take's first frame to the frame that ends it,
    // each frame's by its own stamp: the take's length on the program, whatever the outputs'
    // lateness does to the recording on a loaded machine.
    std::atomic<qint64> takePeriods{0};
    // The periods of the frame that ended the take: on a starved machine the engine draws a
    // frame every few periods, and the take ends on the first frame at or past its time.
    std::atomic<qint64> endSpan{1};
    QElapsedTimer wall;
    wall.start();
    QObject guard;
    QObject::connect(engine->transition(0), &GfxTransition::transitionState, &guard,
                     [&](int, int state, bool immediate, qreal) {
                         qint64 none = -1;
                         if (state == GfxTransition::TakeRunning && !immediate) {
                             ++takeFrames;
                             if (firstTakeFrame.compare_exchange_strong(none, engine->framesRendered()))
                                 firstTakeMs = wall.elapsed();
                             else {
                                 takePeriods += engine->frameStamp().framesPassed;
                                 endSpan = engine->frameStamp().framesPassed;
                             }
                         } else if (state == GfxTransition::Idle && firstTakeMs.load() >= 0 && endMs.load() < 0) {
                             endMs = wall.elapsed();
                         }
                     },
                     Qt::DirectConnection);
    std::unique_ptr<HeldToTwoCores> load;
    if (c.loaded) {
        load = std::make_unique<HeldToTwoCores>();
        ASSERT_TRUE(load->held);
    }
    qint64 autoFrame = 0;
    QElapsedTimer took;
    double takeSeconds = 0.0;
    const QString recorded = record([&] {
        QTest::qWait(1000);
        autoFrame = engine->framesRendered();
        pressAuto();
        took.start();
        EXPECT_TRUE(apptest::waitUntil([&] { return firstTakeFrame.load() >= 0; }, 5000));
        EXPECT_TRUE(apptest::waitUntil([&] { return takeEnded() && effect->playState() == ITransition::Stopped; }, 20000));
        takeSeconds = took.elapsed() / 1000.0;
        QTest::qWait(1000);
    });
    load.reset();
    if (!c.loaded) {
        EXPECT_LE(firstTakeFrame.load() - autoFrame, 2) << "the take's first frame follows AUTO";
    }
    EXPECT_TRUE(programShows(isMagenta)) << "CLIP 2 on program";

    ASSERT_FALSE(recorded.isEmpty());
    std::vector<Seen> frames;
    for (const QImage& frame : recordedFrames(recorded, folder.path()))
        frames.push_back(seen(frame));
    ASSERT_GT(frames.size(), size_t(2 * kRate)) << "take " << takeSeconds << " s";
    const QString all = letters(frames);
    SCOPED_TRACE(qPrintable(all + QString(" (the take ended %1 s after AUTO, engine frames %2)")
                                      .arg(takeSeconds)
                                      .arg(engine->framesRendered() - autoFrame) +
                                  QString(", drawn for %1 ms in %2 frames, %3 periods, the last frame %4)")
                                      .arg(endMs - firstTakeMs)
                                      .arg(takeFrames)
                                      .arg(takePeriods)
                                      .arg(endSpan)));
    // The take: from its first changed frame after CLIP 1 to the first frame of CLIP 2 alone
    // (the file's first pictures, before its rate settles, may miss CLIP 1's colour by a few
    // levels).
    const int outgoing = int(all.indexOf('O'));
    ASSERT_GE(outgoing, 0) << "CLIP 1 first";
    const int begun = int(all.indexOf(QRegularExpression("[^O]"), outgoing));
    ASSERT_GT(begun, outgoing) << "then the take";
    const int ended = int(all.indexOf('I', begun));
    ASSERT_GT(ended, begun) << "ends on CLIP 2";
    const double want = seconds * kRate;
    const double tolerance = c.loaded ? std::max(2.0, want * 0.1) : 2.0;
    std::cout << "[ take     ] " << c.name << ": " << ended - begun << " frame(s) in the recording, " << takePeriods
              << " period(s) on the engine's clock in " << takeFrames << " frames (the last " << endSpan << "), of "
              << want << std::endl;
    if (c.loaded) {
        // Beside the busy job the recording takes each frame when the outputs get it, which that
        // job delays by frame periods at a time: there the take's length is its frames' own, on
        // the engine's clock. A starved engine draws a frame only every few periods: the take
        // ends on the first frame at or past its time, which may stand for several periods.
        EXPECT_GE(double(takePeriods), want - tolerance) << "the take's periods on the engine's clock";
        EXPECT_LE(double(takePeriods), want + tolerance + double(endSpan - 1))
            << "the take's periods on the engine's clock (the frame that ended it " << endSpan << ")";
    } else if (c.stinger) {
        // The clip covers the take: its frames are the take's length, yellow half of them.
        const int covered = int(all.count('Y') + all.count('C'));
        EXPECT_NEAR(covered, want, tolerance) << "the clip's frames";
        // The clip may show its first picture a frame longer while it starts.
        EXPECT_NEAR(all.count('Y'), want / 2, tolerance + 1) << "the clip keeps its own time";
    } else {
        EXPECT_NEAR(ended - begun, want, tolerance)
            << "the take's frames; the effect's frames " << effect->endFrame() + 1 << " at "
            << engine->transition(0)->timeScale() << " s";
    }
    // Once begun, never the outgoing source again: the frame after the last changed one is
    // CLIP 2 and so is every later one.
    EXPECT_EQ(all.indexOf('O', begun), -1) << "a frame of CLIP 1 after the take had begun";
    EXPECT_EQ(all.mid(ended).count('I'), all.size() - ended) << "CLIP 2 alone after the take";
    engine->transition(0)->setTransition(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Takes, SceneTakeTest,
                         ::testing::Values(TakeCase{"FadeIdle", false, false},
                                           TakeCase{"FadeOnTwoBusyCores", false, true},
                                           TakeCase{"StingerIdle", true, false},
                                           TakeCase{"StingerOnTwoBusyCores", true, true}),
                         [](const ::testing::TestParamInfo<TakeCase>& info) { return std::string(info.param.name); });

// Three takes through the stinger in a row, CLIP 1 to CLIP 2, back and again, each clicked as
// soon as the one before has ended and its source stands on program: every take opens on the
// clip's yellow start, never on the cyan its last play ended with, and the clip plays on to its
// cyan.
TEST_F(StingerTest, EveryPlayOfAStingerOpensOnItsClipsFirstPicture)
{
    startClips();
    double seconds = 0.0;
    KinetTransition* effect = chooseStinger(&seconds);
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(engine->transition(0)->transition(), effect);
    const auto clip1 = [](const QImage& p) { return near(topLeft(p), 255, 0, 0); };
    // Some frames of the outgoing source in the recording before the first take and after the
    // last: counted in engine frames once the recording runs.
    const auto recordFrames = [&](int frames) { recordEngineFrames(engine, frames); };
    const QString recorded = record([&] {
        recordFrames(15);
        for (int take = 0; take < 3; ++take) {
            pressAuto();
            EXPECT_TRUE(apptest::waitUntil([&] { return effect->playState() == ITransition::Playing; }, 3000));
            EXPECT_TRUE(apptest::waitUntil([&] { return takeEnded() && effect->playState() == ITransition::Stopped; },
                                           10000));
            if (take % 2 == 0)
                EXPECT_TRUE(programShows(isMagenta)) << "CLIP 2 after take " << take + 1;
            else
                EXPECT_TRUE(programShows(clip1)) << "CLIP 1 after take " << take + 1;
        }
        recordFrames(15);
    });
    ASSERT_FALSE(recorded.isEmpty());
    std::vector<Seen> frames;
    for (const QImage& frame : recordedFrames(recorded, folder.path()))
        frames.push_back(seen(frame));
    const QString all = letters(frames);
    SCOPED_TRACE(qPrintable(all));
    // The takes: the runs of frames between those of a source alone that show the clip (from
    // CLIP 1's first frame: the file's first pictures may miss its colour by a few levels).
    ASSERT_GE(all.indexOf('O'), 0) << "CLIP 1 first";
    QStringList takes;
    for (const QString& run : all.mid(all.indexOf('O')).replace('I', 'O').split('O', Qt::SkipEmptyParts))
        if (run.contains('Y') || run.contains('C'))
            takes << run;
    ASSERT_EQ(takes.size(), 3);
    for (const QString& take : takes) {
        EXPECT_EQ(take.at(0), QChar('Y')) << "a take opens on the clip's first colour: " << qPrintable(take);
        EXPECT_EQ(take.indexOf('C'), take.lastIndexOf('Y') + 1) << "yellow, then cyan: " << qPrintable(take);
    }
}

// The operator holds the T-bar at a quarter, at three quarters and at a quarter again of a
// stinger: the clip shows its picture of the lever's time, yellow, cyan and yellow.
TEST_F(StingerTest, TheTBarThroughAStingerShowsTheClipAtTheLeversTime)
{
    startClips();
    double seconds = 0.0;
    KinetTransition* effect = chooseStinger(&seconds);
    ASSERT_NE(effect, nullptr);
    SwitcherSlider* tbar = window->switcherSlider();
    ASSERT_NE(tbar, nullptr);
    ASSERT_TRUE(tbar->isVisible());
    const QPoint grab = tbar->handleRect().center();
    QTest::mousePress(tbar, Qt::LeftButton, Qt::NoModifier, grab);
    int y = grab.y();
    // Along the groove a pixel a move, the way that brings the lever nearer the target.
    auto dragTo = [&](int target) {
        for (int way : {-1, 1})
            for (int step = 0; step < 4 * tbar->height() && std::abs(tbar->value() - target) > 3; ++step) {
                const int before = std::abs(tbar->value() - target);
                y += way;
                QMouseEvent move(QEvent::MouseMove, QPointF(grab.x(), y), tbar->mapToGlobal(QPoint(grab.x(), y)),
                                 Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(tbar, &move);
                if (std::abs(tbar->value() - target) > before)
                    break;
            }
        return std::abs(tbar->value() - target) <= 3;
    };
    const auto colour = [](int r, int g, int b) {
        return [=](const QImage& p) { return near(average(p, p.rect().adjusted(8, 8, -8, -8)), r, g, b); };
    };
    struct Hold {
        int percent;
        const char* shows;
        std::function<bool(const QImage&)> check;
    } holds[] = {{25, "yellow", colour(255, 255, 0)}, {75, "cyan", colour(0, 255, 255)}, {25, "yellow", colour(255, 255, 0)}};
    for (const Hold& hold : holds) {
        SCOPED_TRACE(hold.percent);
        ASSERT_TRUE(dragTo(hold.percent)) << "the lever stands at " << tbar->value();
        EXPECT_TRUE(programShows(hold.check, 5000))
            << "the clip's " << hold.shows << " at " << tbar->value() << " %: "
            << qPrintable(text(average(program(), program().rect().adjusted(8, 8, -8, -8))));
        EXPECT_EQ(effect->playState(), ITransition::Stopped) << "the lever positions it, nothing plays";
    }
    QTest::mouseRelease(tbar, Qt::LeftButton, Qt::NoModifier, tbar->mapFromGlobal(QCursor::pos()));
    engine->transition(0)->setTransition(nullptr);
}

// An engine whose every frame takes about three frame periods, as on a machine too busy for the
// project's rate: after each frame a thread of the test holds the frame loop's canvas-change
// mutex for 100 ms.
class SlowFrames {
public:
    explicit SlowFrames(KinetEngine* engine)
        : m_thread([this, engine] {
              qint64 seen = engine->framesRendered();
              while (!m_stop.load()) {
                  if (engine->framesRendered() == seen) {
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                      continue;
                  }
                  seen = engine->framesRendered();
                  QMutexLocker hold(engine->canvasChangeMutex());
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              }
          })
    {
    }
    ~SlowFrames()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Two stinger takes on an engine whose frames take three periods: from the moment each take has
// ended (the bus idle, the stinger stopped) until a few frames later, whatever the frame loop
// draws meanwhile (the next take's frame, out of sight), the stinger read from the window's
// thread stands on its start frame, where the next take begins.
TEST_F(StingerTest, AStingerStandsOnItsStartFrameFromTheMomentItsTakeHasEnded)
{
    startClips();
    double seconds = 0.0;
    KinetTransition* effect = chooseStinger(&seconds);
    ASSERT_NE(effect, nullptr);
    GfxTransition* bus = engine->transition(0);
    ASSERT_EQ(bus->transition(), effect);
    SlowFrames slow(engine);
    for (int take = 0; take < 2; ++take) {
        SCOPED_TRACE(take);
        // The take's start and end are counted on the bus: a take that begins and ends while this
        // thread waits for the canvas-change mutex the slow frames hold is seen all the same.
        const quint64 steps = bus->takeSteps();
        pressAuto();
        ASSERT_TRUE(apptest::waitUntil([&] { return bus->takeSteps() > steps; }, 5000)) << "the take starts";
        ASSERT_TRUE(apptest::waitUntil(
            [&] { return bus->takeSteps() >= steps + 2 && takeEnded() && effect->playState() == ITransition::Stopped; },
            20000))
            << "the take ends";
        // Read as often as it can, without a pause, until three more frames have been drawn.
        const qint64 ended = engine->framesRendered();
        QElapsedTimer reading;
        reading.start();
        int reads = 0;
        QStringList off;
        while (engine->framesRendered() < ended + 3 && reading.elapsed() < 10000) {
            const int frame = effect->currentFrame();
            ++reads;
            if (frame != effect->startFrame())
                off << QString::number(frame);
        }
        EXPECT_GE(engine->framesRendered(), ended + 3) << "the frames after the take drawn";
        EXPECT_TRUE(off.isEmpty()) << off.size() << " of " << reads << " reads off the start frame: "
                                   << qPrintable(off.mid(0, 10).join(' '));
    }
    engine->transition(0)->setTransition(nullptr);
}

// What a picture of CLIP 1 (quadrants) taken to CLIP 2 (magenta) shows, read at 64 x 36: each
// quadrant within a few levels of its colour, the whole within a few levels of magenta, the
// stinger clip's yellow or cyan over the whole, or anything else (a mix, however little of it).
enum class Shown { Outgoing, Mix, Incoming, Yellow, Cyan };

Shown shown(const QImage& picture)
{
    const QImage p = ImageOps::smoothScaled(picture, 64, 36);
    // Above the clip's numbered band.
    const QColor clip = average(p, QRect(2, 2, 60, 28));
    if (near(clip, 255, 255, 0, 40))
        return Shown::Yellow;
    if (near(clip, 0, 255, 255, 40))
        return Shown::Cyan;
    const QRect quarter(1, 1, 30, 16);
    const struct {
        QPoint at;
        int r, g, b;
    } quadrants[] = {{{0, 0}, 255, 0, 0}, {{32, 0}, 0, 255, 0}, {{0, 18}, 0, 0, 255}, {{32, 18}, 255, 255, 255}};
    bool outgoing = true;
    for (const auto& q : quadrants)
        outgoing = outgoing && near(average(p, quarter.translated(q.at)), q.r, q.g, q.b, 8);
    if (outgoing)
        return Shown::Outgoing;
    return near(average(p, p.rect()), 255, 0, 255, 8) ? Shown::Incoming : Shown::Mix;
}

char letter(Shown s)
{
    return "OMIYC"[int(s)];
}

struct SlowTakeCase {
    const char* name;
    const char* row;    // the background panel's row; null for a cut
    const char* button; // the switcher's button clicked
    bool stinger;       // the row is a stinger, given the 1.5 s clip
    bool busyCores;     // slowed by two busy cores the program is held to, not by the lock
};

void PrintTo(const SlowTakeCase& c, std::ostream* out)
{
    *out << c.name;
}

// A Fade by AUTO from CLIP 1 (lime) into a source the green goes out under, over 2.0 s: into a
// title in M/E 1 (a bar across the bottom quarter on a transparent background) or into CLIP 2
// (red, opaque). Decoded from the recording, frame by frame, the lime's share of the picture's
// top half (the title's transparent part) falls over the take from whole to none, is about
// half midway, and ends where the take ends: the last mixed frame is within one step of the
// mix of the first frame after it. Into the opaque clip each frame is the two colours mixed,
// shares that add to the whole (no darker middle).
struct DissolveCase {
    const char* name;
    bool intoTitle;
};

void PrintTo(const DissolveCase& c, std::ostream* out)
{
    *out << c.name;
}

class SlowEngineTakeTest : public StingerTest, public ::testing::WithParamInterface<SlowTakeCase> {};

// On an engine that renders a frame every three periods (or held to two busy cores), a take
// clicked between two frames: the frame after the click shows the cut's incoming source, the
// transition's first mix or the stinger clip's first picture (never the outgoing source), and
// the transition lasts its 0.8 s (the stinger its clip's 1.5 s) within 10 %, counted in the
// frame periods the engine's frames stand for, from that frame to the first of CLIP 2 alone;
// every frame of the stinger's take shows the clip's picture of its time. Every frame's program
// is grabbed with its stamp; the recording shows the same take.
TEST_P(SlowEngineTakeTest, TheFrameAfterTheClickShowsTheTakeAndTheTakeKeepsItsLength)
{
    const SlowTakeCase c = GetParam();
    startClips();
    GfxTransition* bus = engine->transition(0);
    double seconds = 0.8;
    KinetTransition* effect = nullptr;
    if (c.stinger) {
        effect = chooseStinger(&seconds);
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(bus->transition(), effect);
    } else {
        if (c.row) {
            effect = chooseRow(c.row);
            ASSERT_NE(effect, nullptr);
            ASSERT_EQ(bus->transition(), effect);
        }
        value(CommandType::DskDuration)->setValue(8, true); // 0.8 s
    }
    ASSERT_TRUE(apptest::waitUntil([&] { return !bus->isPreparePending(); }, 5000));
    // The take's frames as its run set them, each standing for a period from its first one on.
    int takeFrames = 0;
    auto* button = window->videoMixerWidget()->findChild<QPushButton*>(c.button);
    ASSERT_NE(button, nullptr);

    // Every frame's program at 64 x 36 with the frame's number and the periods it stands for:
    // each grab asks for the next frame's.
    struct Traced {
        qint64 frame;
        int passed;
        QImage picture;
    };
    std::mutex tracing;
    std::vector<Traced> trace;
    std::atomic<bool> tracingOn{true};
    bool traceClosed = false; // under tracing: no more frames are kept
    Snapshot small;
    small.size = QSize(64, 36);
    QObject guard;
    QObject::connect(engine, &KinetEngine::grabChanged, &guard,
                     [&](Snapshot, QImage image) {
                         {
                             std::lock_guard<std::mutex> lock(tracing);
                             if (traceClosed)
                                 return;
                             trace.push_back({engine->frameStamp().frame, int(engine->frameStamp().framesPassed),
                                              ImageOps::converted(image, QImage::Format_RGB32)});
                         }
                         if (tracingOn.load())
                             engine->snapshots({small});
                     },
                     Qt::DirectConnection);
    auto traced = [&] {
        std::lock_guard<std::mutex> lock(tracing);
        return trace.size();
    };
    std::unique_ptr<SlowFrames> slow;
    std::unique_ptr<HeldToTwoCores> load;
    if (c.busyCores) {
        load = std::make_unique<HeldToTwoCores>();
        ASSERT_TRUE(load->held);
    } else {
        slow = std::make_unique<SlowFrames>(engine);
    }
    qint64 clickedAfter = -1;
    const QString recorded = record([&] {
        ASSERT_TRUE(apptest::waitUntil([&] { return engine->isRecording(); }, 20000));
        engine->snapshots({small});
        ASSERT_TRUE(apptest::waitUntil([&] { return traced() >= 8; }, 20000));
        ASSERT_TRUE(apptest::waitUntil([&] { return button->isEnabled(); }, 5000));
        {
            // Between two frames: the next one is where a cut shows.
            QMutexLocker between(engine->canvasChangeMutex());
            clickedAfter = engine->frameStamp().frame;
            QTest::mouseClick(button, Qt::LeftButton);
        }
        EXPECT_TRUE(apptest::waitUntil([&] { return takeEnded(); }, 20000));
        // The take's own scaling stays with the effect once it has ended.
        if (effect)
            takeFrames = effect->endFrame() - effect->startFrame();
        EXPECT_TRUE(programShows(isMagenta));
        const size_t after = traced();
        EXPECT_TRUE(apptest::waitUntil([&] { return traced() >= after + 8; }, 20000));
        tracingOn = false;
    });
    slow.reset();
    load.reset();
    {
        std::lock_guard<std::mutex> lock(tracing);
        traceClosed = true;
    }

    QString letters;
    QStringList stamps;
    int clicked = -1;
    for (const Traced& t : trace) {
        if (t.frame == clickedAfter + 1)
            clicked = letters.size();
        letters += letter(shown(t.picture));
        stamps << QString::number(t.passed);
    }
    SCOPED_TRACE(qPrintable("program " + letters + ", periods " + stamps.join(' ')));
    ASSERT_GT(clicked, 0) << "the frame after the click grabbed";
    for (size_t i = 1; i < trace.size(); ++i)
        ASSERT_EQ(trace[i].frame, trace[i - 1].frame + 1) << "every frame grabbed";
    EXPECT_EQ(letters.left(clicked).count('O'), clicked) << "CLIP 1 before the take";
    EXPECT_EQ(letters.at(clicked), QChar(c.stinger ? 'Y' : c.row ? 'M' : 'I')) << "the frame after the click";
    const int ends = int(letters.indexOf('I', clicked));
    ASSERT_GE(ends, clicked) << "the take ends on CLIP 2";
    EXPECT_EQ(letters.mid(ends).count('I'), letters.size() - ends) << "CLIP 2 alone after the take";
    EXPECT_EQ(letters.indexOf('O', clicked), -1) << "no frame of CLIP 1 once the take has begun";
    // The periods from the take's first frame (one period of it) to the first of CLIP 2 alone:
    // the whole take is shown, none of it lost to frames that did not show it. Its end shows at
    // the first frame from its time on: a frame of several periods (the slowest of them on a
    // loaded machine, or in the much slower sanitizer build) may show it that much later.
    const int begins = c.row ? int(letters.indexOf(QRegularExpression("[^O]"), clicked)) : -1;
    int longest = 1;
    const auto periodsTo = [&](int last) {
        int periods = begins >= 0 ? 1 : 0;
        for (int i = begins + 1; begins >= 0 && i <= last; ++i) {
            periods += trace[size_t(i)].passed;
            longest = std::max(longest, trace[size_t(i)].passed);
        }
        return periods;
    };
    const int periods = periodsTo(ends);
    const double want = c.row ? seconds * kRate : 0.0;
    const double tolerance = std::max(2.0, want * 0.1);
    if (c.row) {
        EXPECT_GE(periods, want - tolerance) << "the take's periods";
        EXPECT_LE(periods, want + tolerance + (longest - 1)) << "the take's periods";
        // A frame whose time has passed the take's last frame shows the incoming source: the
        // take's last picture is never drawn late, which would make the take a slow frame longer.
        EXPECT_LE(periodsTo(ends - 1), takeFrames) << "the take's last frame stands within its time";
        // (A Fade's last frames look like the incoming source alone; a stinger's are the clip's.)
        if (c.stinger) {
            EXPECT_GT(periods, takeFrames) << "the take ends when its time has come, not before";
        }
    }
    if (c.stinger) {
        // Every frame of the take shows the clip's picture of its time (the clip's first picture
        // at the take's first frame): never one ahead of it, at most one frame behind.
        QString clipFrames;
        int off = 0;
        for (int i = begins; i < ends; ++i) {
            const int due = std::min(periodsTo(i) - 1, kStingFrames - 1);
            const int at = stingFrame(trace[size_t(i)].picture);
            clipFrames += QString(" %1:%2").arg(due).arg(at);
            const bool colour = letters.at(i) == QChar(at < kStingCyanFrame ? 'Y' : 'C');
            off += at > due || at < due - 1 || !colour ? 1 : 0;
        }
        EXPECT_EQ(off, 0) << "frames off the take's time (the clip's frame due:shown):" << qPrintable(clipFrames);
    }

    // The recording: CLIP 1, the take, then CLIP 2 alone; its frames are the engine's, repeated
    // to the clock, so the take's ends land on them, within a frame.
    ASSERT_FALSE(recorded.isEmpty());
    QString all;
    for (const QImage& frame : recordedFrames(recorded, folder.path(), 64, 36))
        all += letter(shown(frame));
    SCOPED_TRACE(qPrintable("recorded " + all));
    const int outgoing = int(all.indexOf('O'));
    ASSERT_GE(outgoing, 0) << "CLIP 1 first";
    const int begun = int(all.indexOf(QRegularExpression("[^O]"), outgoing));
    ASSERT_GT(begun, outgoing) << "then the take";
    const int ended = int(all.indexOf('I', begun));
    ASSERT_GE(ended, begun) << "ends on CLIP 2";
    EXPECT_EQ(all.indexOf('O', begun), -1) << "no frame of CLIP 1 once the take has begun";
    EXPECT_EQ(all.mid(ended).count('I'), all.size() - ended) << "CLIP 2 alone after the take";
    if (c.row)
        EXPECT_NEAR(ended - begun + 1, want, tolerance + 2 * longest) << "the recorded take's frames";
    else
        EXPECT_EQ(ended, begun) << "a cut";
}

INSTANTIATE_TEST_SUITE_P(Takes, SlowEngineTakeTest,
                         ::testing::Values(SlowTakeCase{"Cut", nullptr, "switcher_take_btn", false, false},
                                           SlowTakeCase{"Fade", "Fade", "switcher_auto_btn", false, false},
                                           SlowTakeCase{"SlideRight", "SlideRight", "switcher_auto_btn", false, false},
                                           SlowTakeCase{"Stinger", "Stinger2", "switcher_auto_btn", true, false},
                                           SlowTakeCase{"StingerOnTwoBusyCores", "Stinger2", "switcher_auto_btn", true, true},
                                           SlowTakeCase{"FadeOnTwoBusyCores", "Fade", "switcher_auto_btn", false, true}),
                         [](const ::testing::TestParamInfo<SlowTakeCase>& info) { return std::string(info.param.name); });

// Holds the frame loop once for ms, from the end of the third frame of a take on the bus: the
// engine starved for longer than a second in the middle of the take.
class StallInTake {
public:
    StallInTake(KinetEngine* engine, GfxTransition* bus, int ms)
        : m_thread([this, engine, bus, ms] {
              const auto waitFor = [this](const std::function<bool()>& done) {
                  while (!m_stop.load() && !done())
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  return !m_stop.load();
              };
              if (!waitFor([bus] { return bus->state() == GfxTransition::TakeRunning; }))
                  return;
              const qint64 from = engine->framesRendered();
              if (!waitFor([&] { return engine->framesRendered() >= from + 3; }))
                  return;
              QMutexLocker hold(engine->canvasChangeMutex());
              m_stalled = true;
              std::this_thread::sleep_for(std::chrono::milliseconds(ms));
          })
    {
    }
    ~StallInTake()
    {
        m_stop = true;
        m_thread.join();
    }
    bool stalled() const { return m_stalled.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_stalled{false};
    std::thread m_thread;
};

struct StallCase {
    const char* name;
    const char* row; // the background panel's row
    bool stinger;    // the row is a stinger, given the 1.5 s clip
    int tenths;      // the take's length, in tenths of a second, when no stinger
};

void PrintTo(const StallCase& c, std::ostream* out)
{
    *out << c.name;
}

class StalledTakeTest : public StingerTest, public ::testing::WithParamInterface<StallCase> {};

// A take (a 3 s Fade, the stinger's 1.5 s) whose frame loop stands still for 1.6 s a few frames
// after its start keeps its set time by the clock: the frame after the stall stands for all the
// periods the stall took (not one second of them) and the take's frames skip them, so that the
// take's last frame is drawn within its time from the take's first frame and the frame that
// ends it comes once that time has passed; a take never stands still while the clock runs.
TEST_P(StalledTakeTest, ATakeKeepsItsTimeOverAStallOfMoreThanASecond)
{
    const StallCase c = GetParam();
    constexpr int kStallMs = 1600;
    startClips();
    GfxTransition* bus = engine->transition(0);
    double seconds = c.tenths / 10.0;
    KinetTransition* effect = nullptr;
    if (c.stinger) {
        effect = chooseStinger(&seconds);
    } else {
        effect = chooseRow(c.row);
        // As the transition panel sets a take's length.
        value(CommandType::DskDuration)->setValue(c.tenths, true);
        bus->setTimeScale(seconds);
    }
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(bus->transition(), effect);
    ASSERT_TRUE(apptest::waitUntil([&] { return !bus->isPreparePending(); }, 5000));

    // The bus's frames in the take as it tells them, on the frame loop's thread: each frame's
    // number, the periods it stands for, when its tick began, and whether it ended the take.
    struct Told {
        qint64 frame;
        int passed;
        qint64 tickMicros;
        bool ends;
    };
    std::mutex telling;
    std::vector<Told> told;
    QObject guard;
    QObject::connect(bus, &GfxTransition::transitionState, &guard,
                     [&](int, int state, bool immediate, qreal) {
                         if (immediate || (state != GfxTransition::TakeRunning && state != GfxTransition::Idle))
                             return;
                         const TimeStamp& stamp = engine->frameStamp();
                         std::lock_guard<std::mutex> lock(telling);
                         if (state == GfxTransition::Idle && (told.empty() || told.back().ends))
                             return;
                         told.push_back({stamp.frame, int(stamp.framesPassed), stamp.tickMicros,
                                         state == GfxTransition::Idle});
                     },
                     Qt::DirectConnection);
    bool stalledInTake = false;
    {
        StallInTake stall(engine, bus, kStallMs);
        pressAuto();
        ASSERT_TRUE(apptest::waitUntil([&] { return takeEnded(); }, 20000)) << "the take ends";
        stalledInTake = stall.stalled();
    }
    QObject::disconnect(bus, nullptr, &guard, nullptr);
    ASSERT_TRUE(stalledInTake) << "the frame loop stood still in the take";

    std::vector<Told> frames;
    {
        std::lock_guard<std::mutex> lock(telling);
        frames = told;
    }
    QStringList stamps;
    for (const Told& t : frames)
        stamps << QString("%1%2@%3").arg(t.ends ? "end " : "").arg(t.passed).arg(t.tickMicros / 1000);
    SCOPED_TRACE(qPrintable("the take's frames, periods@ms: " + stamps.join(' ')));
    ASSERT_GE(frames.size(), 3u);
    ASSERT_TRUE(frames.back().ends) << "the take ended";
    // The frame that ends the take tells its step first, then the end.
    const size_t end = frames.size() - 1;
    const size_t last = end - 2;
    ASSERT_EQ(frames[end - 1].frame, frames[end].frame);
    // The stall: the take's frame whose tick came 1.6 s after the one before counts its periods
    // whole.
    size_t stalled = 1;
    while (stalled <= end && frames[stalled].tickMicros - frames[stalled - 1].tickMicros < (kStallMs - 100) * 1000LL)
        ++stalled;
    ASSERT_LE(stalled, end) << "a frame of the take ticked after the stall";
    EXPECT_GE(frames[stalled].passed, (kStallMs - 100) / 40) << "the frame after the stall stands for it";
    // By the clock from the take's first frame: its last frame within its time (and a period
    // for the clock's rounding), the frame that ends it not before that time (and as much).
    // Every frame steps the take by a period at least: each one the loop drew less than half a
    // period after the one before (the pulses that came during the stall, drawn at once) may
    // bring it a period early.
    int early = 0;
    for (size_t i = 1; i < end; ++i)
        early += frames[i].tickMicros - frames[i - 1].tickMicros < qint64(0.5e6 / kRate) ? 1 : 0;
    const double lastAt = (frames[last].tickMicros - frames.front().tickMicros) / 1e6;
    const double endAt = (frames[end].tickMicros - frames.front().tickMicros) / 1e6;
    EXPECT_LT(lastAt, seconds + 1.0 / kRate) << "the take's last frame stands within its time";
    EXPECT_GE(endAt, seconds - (early + 1.5) / kRate) << "the take ends when its time has come, not before";
}

INSTANTIATE_TEST_SUITE_P(Takes, StalledTakeTest,
                         ::testing::Values(StallCase{"Fade", "Fade", false, 30}, StallCase{"Stinger", "Stinger2", true, 0}),
                         [](const ::testing::TestParamInfo<StallCase>& info) { return std::string(info.param.name); });

// Ten AUTO takes through the stinger at 1080p with the program held to two busy cores, back and
// forth between the two clips, as an operator takes them on a loaded machine: every take begins
// with the clip's first picture on the frame after the click, its last frame stands within the
// take's time and the frame that first passes it shows the incoming source; in the recording
// each take lasts the clip's 1.5 s within 10 % (and the one slow frame its end may land in).
TEST_F(StingerTest, TenTakesAt1080OnTwoBusyCoresEachKeepTheClipsLength)
{
    constexpr int kTakes = 10;
    m_size = QSize(1920, 1080);
    startClips(m_size);
    double seconds = 0.0;
    KinetTransition* effect = nullptr;
    QPushButton* button = nullptr;
    ASSERT_NO_FATAL_FAILURE(readyStinger(&effect, &seconds, &button));

    // Every frame's program with its number, the periods it stands for and whether it shows
    // the stinger's clip.
    struct Traced {
        qint64 frame;
        int passed;
        bool sting;
    };
    apptest::ProgramFrames<Traced> program(engine, [&](const QImage& picture) {
        const Shown s = shown(ImageOps::converted(picture, QImage::Format_RGB32));
        return Traced{engine->frameStamp().frame, int(engine->frameStamp().framesPassed),
                      s == Shown::Yellow || s == Shown::Cyan};
    });
    auto traced = [&] { return program.count(); };
    std::vector<qint64> clickedAfter;
    // The take's frames as its run set them, each standing for a period from its first one on.
    int takeFrames = 0;
    auto load = std::make_unique<HeldToTwoCores>();
    ASSERT_TRUE(load->held);
    const QString recorded = record([&] {
        ASSERT_TRUE(apptest::waitUntil([&] { return engine->isRecording(); }, 20000));
        for (int take = 0; take < kTakes; ++take) {
            ASSERT_NO_FATAL_FAILURE(waitForNextTake(traced, effect, button, take));
            {
                // Between two frames: the next one is where a cut shows.
                QMutexLocker between(engine->canvasChangeMutex());
                clickedAfter.push_back(engine->frameStamp().frame);
                QTest::mouseClick(button, Qt::LeftButton);
            }
            ASSERT_TRUE(apptest::waitUntil([&] { return takeEnded(); }, 20000))
                << "take " << take << " ends";
            // The take's own scaling stays with the effect once it has ended.
            takeFrames = effect->endFrame() - effect->startFrame();
        }
        const size_t after = traced();
        EXPECT_TRUE(apptest::waitUntil([&] { return traced() >= after + 8; }, 20000));
        program.stop();
    });
    load.reset();
    ASSERT_EQ(int(clickedAfter.size()), kTakes);
    const std::vector<Traced> trace = program.frames();

    QString letters;
    QStringList stamps;
    for (const Traced& t : trace) {
        letters += t.sting ? 'S' : '-';
        stamps << QString::number(t.passed);
    }
    SCOPED_TRACE(qPrintable("program " + letters + ", periods " + stamps.join(' ')));
    for (size_t i = 1; i < trace.size(); ++i)
        ASSERT_EQ(trace[i].frame, trace[i - 1].frame + 1) << "every frame grabbed";
    for (int take = 0; take < kTakes; ++take) {
        SCOPED_TRACE(take);
        int first = -1;
        for (size_t i = 0; i < trace.size(); ++i)
            if (trace[i].frame == clickedAfter[size_t(take)] + 1)
                first = int(i);
        ASSERT_GE(first, 0) << "the frame after the click grabbed";
        EXPECT_TRUE(trace[size_t(first)].sting) << "the frame after the click shows the stinger";
        int ends = first;
        while (ends < int(trace.size()) && trace[size_t(ends)].sting)
            ++ends;
        ASSERT_LT(ends, int(trace.size())) << "the take ends";
        // The periods from the take's first frame (one period of it) to each frame after it.
        int periods = 1;
        int lastPeriods = 1;
        for (int i = first + 1; i <= ends; ++i) {
            periods += trace[size_t(i)].passed;
            if (i == ends - 1)
                lastPeriods = periods;
        }
        EXPECT_LE(lastPeriods, takeFrames) << "the take's last frame stands within its time";
        EXPECT_GT(periods, takeFrames) << "the take ends when its time has come, not before";
    }

    // The recording: ten runs of the stinger's pictures, each as long as the clip within 10 %
    // (and the slowest frame at its end).
    ASSERT_FALSE(recorded.isEmpty());
    QString all;
    for (const QImage& frame : recordedFrames(recorded, folder.path(), 64, 36)) {
        const Shown s = shown(frame);
        all += s == Shown::Yellow || s == Shown::Cyan ? 'S' : '-';
    }
    SCOPED_TRACE(qPrintable("recorded " + all));
    int longest = 1;
    for (const Traced& t : trace)
        longest = std::max(longest, t.passed);
    const QStringList runs = all.split('-', Qt::SkipEmptyParts);
    ASSERT_EQ(runs.size(), kTakes) << "a run of the stinger's pictures for each take";
    const double want = seconds * kRate;
    for (int take = 0; take < kTakes; ++take) {
        EXPECT_GE(runs[take].size(), want * 0.9) << "take " << take;
        EXPECT_LE(runs[take].size(), want * 1.1 + (longest - 1)) << "take " << take;
    }
}

// Five AUTO takes through the stinger in a 1080p project at 30 fps, recorded at 1080p, with the
// program held to two busy cores, back and forth between the two clips: each take plays the clip
// at the take's pace. Every program frame of a take (read back with its number and the periods
// it stands for) shows the clip's picture of the take's time then, at most one frame of the
// engine behind it and never ahead; the take lasts the clip's 1.5 s within 10 % (and the slowest
// frame its end may land in), its cyan half coming at the clip's own time. The recording shows
// both halves of each take, yellow then cyan, in the clip's proportion.
TEST_F(StingerTest, StingerTakesAt1080OnTwoBusyCoresPlayTheClipAtTheTakesPace)
{
    constexpr int kTakes = 5;
    constexpr double kProjectRate = 30.0;
    m_size = QSize(1920, 1080);
    startClips(m_size, kProjectRate);
    double seconds = 0.0;
    KinetTransition* effect = nullptr;
    QPushButton* button = nullptr;
    ASSERT_NO_FATAL_FAILURE(readyStinger(&effect, &seconds, &button));

    struct Traced {
        qint64 frame;
        int passed;
        int number; // the clip frame's number, -1 where the clip does not show
    };
    apptest::ProgramFrames<Traced> program(engine, [&](const QImage& picture) {
        const QImage p = ImageOps::converted(picture, QImage::Format_RGB32);
        const Shown s = shown(p);
        return Traced{engine->frameStamp().frame, int(engine->frameStamp().framesPassed),
                      s == Shown::Yellow || s == Shown::Cyan ? stingFrame(p) : -1};
    });
    auto load = std::make_unique<HeldToTwoCores>();
    ASSERT_TRUE(load->held);
    const QString recorded = record(
        [&] {
            // The takes are judged on the two busy cores; the recording of their frames, which
            // fell behind there, is finished on the whole machine, also after a take that failed.
            const auto letGo = qScopeGuard([&] { load.reset(); });
            ASSERT_TRUE(apptest::waitUntil([&] { return engine->isRecording(); }, 20000));
            for (int take = 0; take < kTakes; ++take) {
                ASSERT_NO_FATAL_FAILURE(waitForNextTake([&] { return program.count(); }, effect, button, take));
                QTest::mouseClick(button, Qt::LeftButton);
                ASSERT_TRUE(apptest::waitUntil([&] { return takeEnded(); }, 20000))
                    << "take " << take << " ends";
            }
            const size_t after = program.count();
            EXPECT_TRUE(apptest::waitUntil([&] { return program.count() >= after + 8; }, 20000));
            program.stop();
        },
        m_size);
    load.reset();

    const std::vector<Traced> frames = program.frames();
    for (size_t i = 1; i < frames.size(); ++i)
        ASSERT_EQ(frames[i].frame, frames[i - 1].frame + 1) << "every frame grabbed";
    // The clip's frame of a time in the take (its pictures stand from their own time on).
    const auto clipFrameAt = [](int periods) {
        return std::min(int(std::floor(periods / kProjectRate * kRate + 0.5)), kStingFrames - 1);
    };
    const double want = seconds * kProjectRate;
    const double tolerance = std::max(2.0, want * 0.1);
    const int cyanDue = int(std::ceil((kStingCyanFrame - 0.5) / kRate * kProjectRate));
    int takes = 0;
    for (size_t at = 0; at < frames.size();) {
        if (frames[at].number < 0) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < frames.size() && frames[end].number >= 0)
            ++end;
        SCOPED_TRACE(testing::Message() << "take " << takes);
        // Each frame's periods from the take's first frame, the clip frame due then and the one
        // shown.
        QString clipFrames;
        int periods = 0;
        int longest = 1;
        int ahead = 0;
        int behind = 0;
        int cyanAt = -1;
        for (size_t i = at; i < end; ++i) {
            const int before = periods;
            if (i > at) {
                periods += frames[i].passed;
                longest = std::max(longest, frames[i].passed);
            }
            const int shownFrame = frames[i].number;
            clipFrames += QString(" %1:%2").arg(periods).arg(shownFrame);
            // Never ahead of the frame's time; never behind that of the frame before.
            ahead += shownFrame > clipFrameAt(periods) ? 1 : 0;
            behind += shownFrame < clipFrameAt(before) - 1 ? 1 : 0;
            if (cyanAt < 0 && shownFrame >= kStingCyanFrame)
                cyanAt = periods;
        }
        const int length = end < frames.size() ? periods + frames[end].passed : -1;
        if (end < frames.size())
            longest = std::max(longest, frames[end].passed);
        SCOPED_TRACE(qPrintable("the take's frames (periods from its first:clip frame shown):" + clipFrames));
        EXPECT_EQ(frames[at].number, 0) << "the take opens on the clip's first picture";
        EXPECT_EQ(ahead, 0) << "frames ahead of the take's time";
        EXPECT_GE(length, want - tolerance) << "the take's periods";
        EXPECT_LE(length, want + tolerance + (longest - 1)) << "the take's periods";
        ++takes;
        at = end;
        // The sanitizer build decodes a 1080p clip slower than real time on two busy cores:
        // whatever the clip's road, its pictures cannot keep the take's pace there.
        if (apptest::kSanitizerBuild)
            continue;
        EXPECT_EQ(behind, 0) << "frames behind the take's time";
        ASSERT_GE(cyanAt, 0) << "the clip's cyan half shown";
        EXPECT_GE(cyanAt, cyanDue - 1) << "the cyan half at its time";
        EXPECT_LE(cyanAt, cyanDue + longest) << "the cyan half at its time";
    }
    EXPECT_EQ(takes, kTakes) << "a run of the stinger's pictures for each take";

    // The recording, a picture a period: both halves of each take, yellow then cyan. Where the
    // clip keeps the take's pace, they stand in the clip's proportion: yellow up to the cyan
    // half's time, cyan from it to the take's end, each within the take's tolerance and the
    // slowest frame (which the change and the end may land in). The sanitizer build, whose clip
    // falls behind the take, is judged only to record the yellow half.
    ASSERT_FALSE(recorded.isEmpty());
    QString all;
    for (const QImage& frame : recordedFrames(recorded, folder.path(), 64, 36, kProjectRate))
        all += letter(shown(frame));
    SCOPED_TRACE(qPrintable("recorded " + all));
    int slowest = 1;
    for (const Traced& t : frames)
        slowest = std::max(slowest, t.passed);
    const QRegularExpression take("[YC]+");
    const QRegularExpression yellowThenCyan("^Y+C+$");
    int recordedTakes = 0;
    for (auto match = take.globalMatch(all); match.hasNext(); ++recordedTakes) {
        const QString run = match.next().captured();
        EXPECT_GT(run.count('Y'), 0) << "the yellow half recorded in " << qPrintable(run);
        if (!apptest::kSanitizerBuild) {
            EXPECT_TRUE(yellowThenCyan.match(run).hasMatch()) << "yellow, then cyan: " << qPrintable(run);
            EXPECT_NEAR(run.count('Y'), cyanDue, tolerance + slowest)
                << "the yellow half recorded in " << qPrintable(run);
            EXPECT_NEAR(run.count('C'), want - cyanDue, tolerance + slowest)
                << "the cyan half recorded in " << qPrintable(run);
        }
    }
    EXPECT_EQ(recordedTakes, kTakes) << "each take recorded";
}

class FadeDissolveTest : public SceneTransitionTest, public ::testing::WithParamInterface<DissolveCase> {};

TEST_P(FadeDissolveTest, TheOutgoingPictureDissolvesOutOverTheTakeAndEndsWithIt)
{
    const DissolveCase c = GetParam();
    open(kRate);
    const QString size = QString("%1x%2").arg(kW).arg(kH);
    const QString lime = folder.filePath("lime.mp4");
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "color=c=lime:s=" + size + ":r=25:d=20", "-c:v", "libx264",
                                "-pix_fmt", "yuv420p", lime}));
    ASSERT_TRUE(clipInSlot(0, lime));
    QString incoming = "CLIP 2";
    if (c.intoTitle) {
        const QString title = package("title", "create RectangleShape - Bar {" + placed(0, kH * 3 / 4, kW, kH / 4) +
                                                   ", " + flat("#ff0000ff") + "}");
        ASSERT_NE(sceneInSlot(0, title), nullptr);
        incoming = "M/E 1";
    } else {
        const QString red = folder.filePath("red.mp4");
        ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=" + size + ":r=25:d=20", "-c:v", "libx264",
                                    "-pix_fmt", "yuv420p", red}));
        ASSERT_TRUE(clipInSlot(1, red));
    }
    toProgram("CLIP 1");
    toPreview(incoming);
    // Of the recording's 32 x 18: the top half, and the bottom rows the title's bar covers.
    const QRect top(2, 1, 28, 7);
    const QRect bottom(2, 15, 28, 2);
    ASSERT_TRUE(programShows([](const QImage& p) { return near(topLeft(p), 0, 255, 0, 8); }));
    KinetTransition* fade = chooseRow("Fade");
    ASSERT_NE(fade, nullptr);
    ASSERT_EQ(engine->transition(0)->transition(), fade);
    // As the transition panel sets a take's length: 2.0 s, longer than the scene's frames, so
    // that one recorded frame moves the mix by no more than one of them.
    value(CommandType::DskDuration)->setValue(20, true);
    engine->transition(0)->setTimeScale(2.0);
    const QString recorded = record([&] {
        recordEngineFrames(engine, 25);
        pressAuto();
        EXPECT_TRUE(apptest::waitUntil([&] { return fade->playState() == ITransition::Playing; }, 3000));
        EXPECT_TRUE(apptest::waitUntil([&] { return takeEnded() && fade->playState() == ITransition::Stopped; }, 20000));
        recordEngineFrames(engine, 25);
    });
    ASSERT_FALSE(recorded.isEmpty());

    // The top half's colour in each recorded frame, and whether the whole picture is still
    // CLIP 1's.
    std::vector<QColor> colours;
    std::vector<bool> outgoingAlone;
    QString figures;
    const auto outgoing = [](const QColor& k) { return k.green() >= 247 && k.red() <= 8 && k.blue() <= 8; };
    for (const QImage& frame : recordedFrames(recorded, folder.path())) {
        colours.push_back(average(frame, top));
        outgoingAlone.push_back(outgoing(colours.back()) && outgoing(average(frame, bottom)));
        figures += text(colours.back()) + " ";
    }
    SCOPED_TRACE(qPrintable(figures));
    // After the take: the title's transparent part (black on program) or the red clip.
    const auto after = [&](const QColor& k) {
        return c.intoTitle ? near(k, 0, 0, 0, 8) : near(k, 255, 0, 0, 8);
    };
    const int first = int(std::find(outgoingAlone.begin(), outgoingAlone.end(), true) - outgoingAlone.begin());
    ASSERT_LT(first, int(colours.size())) << "CLIP 1 first";
    const int begun = int(std::find(outgoingAlone.begin() + first, outgoingAlone.end(), false) - outgoingAlone.begin());
    ASSERT_LT(begun, int(colours.size())) << "then the take";
    const int ended = int(std::find_if(colours.begin() + begun, colours.end(), after) - colours.begin());
    ASSERT_LT(ended, int(colours.size())) << "ends on " << qPrintable(incoming);
    ASSERT_GT(ended, begun + 2) << "mixed frames between";
    for (int i = ended; i < int(colours.size()); ++i)
        EXPECT_TRUE(after(colours[size_t(i)])) << "frame " << i << " after the take";

    // One step of the mix: the share one frame of the scene moves, in levels.
    const double step = 255.0 / std::max(1, fade->endFrame() - fade->startFrame());
    const double codec = 8; // levels the recording's coding may move a flat colour by
    QString shares;
    for (int i = begun; i < ended; ++i)
        shares += QString::number(colours[size_t(i)].green()) + " ";
    SCOPED_TRACE(qPrintable("the lime's share over the take: " + shares));
    const int jump = colours[size_t(ended - 1)].green() - colours[size_t(ended)].green();
    EXPECT_LE(jump, step + codec) << "the last mixed frame against the first after the take";
    const QColor middle = colours[size_t((begun + ended) / 2)];
    EXPECT_NEAR(middle.green(), 128, 48) << "about half of the lime midway";
    for (int i = begun + 1; i < ended; ++i)
        EXPECT_LE(colours[size_t(i)].green(), colours[size_t(i - 1)].green() + codec) << "frame " << i << " falls";
    if (!c.intoTitle) {
        EXPECT_NEAR(middle.red(), 128, 48) << "about half of the red midway";
        for (int i = begun; i < ended; ++i)
            EXPECT_NEAR(colours[size_t(i)].red() + colours[size_t(i)].green(), 255, 3 * codec)
                << "frame " << i << ": the shares add to the whole";
    }
    engine->transition(0)->setTransition(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Fades, FadeDissolveTest,
                         ::testing::Values(DissolveCase{"IntoATitle", true}, DissolveCase{"IntoAnOpaqueClip", false}),
                         [](const ::testing::TestParamInfo<DissolveCase>& info) { return std::string(info.param.name); });

class SceneSlotTimeTest : public SceneProgramTest {};

// A green box keyed across the canvas over 60 scene frames (2.0 s) in M/E 1 on program, with the
// program on two cores beside a busy job: the recorded move lasts 2.0 s within 10 %.
TEST_F(SceneSlotTimeTest, AKeyedMoveInAnMESlotOnTwoBusyCoresKeepsRealTime)
{
    open(kRate);
    const QString moving = package(
        "move", "create RectangleShape - Box {" + placed(0, kH / 2 - 20, 40, 40) + ", " + flat("#ff00ff00") +
                    "}\nframe 0\nkey @Box Position\nframe 60\nset @Box position [" + QString::number(kW - 20) + ", " +
                    QString::number(kH / 2) + "]\nkey @Box Position\nframe 0\nset @Scene duration 90\n"
                    "set @Scene endSceneFrame 89\n");
    Kinet* scene = sceneInSlot(0, moving);
    ASSERT_NE(scene, nullptr);
    toProgram("M/E 1");
    // The box's centre across the picture, 0 at the left; -1 when no box shows.
    auto boxAt = [](const QImage& p) {
        long sum = 0, n = 0;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                if (qGreen(p.pixel(x, y)) > 150 && qRed(p.pixel(x, y)) < 100) {
                    sum += x;
                    ++n;
                }
        return n ? double(sum) / n / p.width() : -1.0;
    };
    ASSERT_TRUE(programShows([&](const QImage& p) { return boxAt(p) >= 0.0 && boxAt(p) < 0.15; }));
    auto load = std::make_unique<HeldToTwoCores>();
    ASSERT_TRUE(load->held);
    const QString recorded = record([&] {
        QTest::qWait(1000);
        slot(LayoutType::Me, 0)->play(false);
        EXPECT_TRUE(apptest::waitUntil([&] { return scene->playState() == 2; }, 5000));
        EXPECT_TRUE(apptest::waitUntil([&] { return scene->scene()->currentSceneFrame() >= 55; }, 10000));
        QTest::qWait(1500);
    });
    load.reset();
    ASSERT_FALSE(recorded.isEmpty());
    std::vector<double> at;
    for (const QImage& frame : recordedFrames(recorded, folder.path()))
        at.push_back(boxAt(frame));
    QString track;
    for (double x : at)
        track += QString::number(int(x * 100)) + " ";
    SCOPED_TRACE(qPrintable(track));
    // The recording begins a second before the play: half a second in, the box sits where the
    // move starts (the first frames may still show the cut to M/E 1 settling).
    const int still = int(0.5 * kRate);
    ASSERT_GT(int(at.size()), still);
    const double start = at[still];
    int first = -1, last = -1;
    for (int i = still; i < int(at.size()); ++i) {
        if (first < 0 && at[i] > start + 0.02)
            first = i;
        if (first >= 0 && last < 0 && at[i] > 0.9)
            last = i;
    }
    ASSERT_GE(first, 0) << "the box moved";
    ASSERT_GT(last, first) << "the box reached the right";
    EXPECT_NEAR((last - first + 1) / kRate, 2.0, 0.2) << "the move's length";
}

// With a scene on program, the Recording button's two clicks 5 s apart give a file of 5 s: the
// window answers while the recording starts.
TEST_F(SceneSlotTimeTest, RecordingClickedTwiceFiveSecondsApartWithAnMEOnProgramGivesFiveSeconds)
{
    open(kRate);
    const QString box = package("box", "create RectangleShape - Box {" + placed(40, 40, 120, 80) + ", " +
                                           flat("#ff00ff00") + "}");
    ASSERT_NE(sceneInSlot(0, box), nullptr);
    toProgram("M/E 1");
    ASSERT_TRUE(programShows([](const QImage& p) { return near(average(p, QRect(60, 60, 80, 40)), 0, 255, 0); }));
    const QString out = folder.filePath("recording");
    QDir().mkpath(out);
    std::unique_ptr<CodecPreset> profile(enginetest::mp4Profile(out, kW, kH, "rec %C"));
    window->recordingSetupDialog()->setCodecPresets({*profile});
    QPushButton* button = window->form()->recording;
    ASSERT_TRUE(button->isVisible());

    // A timer of the window's thread ticks every 50 ms; its longest gap is how long the window
    // did not answer.
    QElapsedTimer since;
    qint64 longest = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = std::max(longest, since.restart());
    });
    since.start();
    ticks.start(50);
    QElapsedTimer click;
    click.start();
    QTest::mouseClick(button, Qt::LeftButton);
    const qint64 firstClick = click.elapsed();
    ASSERT_TRUE(apptest::waitUntil([&] { return engine->isRecording(); }, 10000));
    QTest::qWait(int(5000 - click.elapsed()));
    QElapsedTimer stopClick;
    stopClick.start();
    QTest::mouseClick(button, Qt::LeftButton);
    const qint64 secondClick = stopClick.elapsed();
    ticks.stop();
    EXPECT_LT(firstClick, 500) << "the click on Recording returned after " << firstClick << " ms";
    // The encoder drains its queue and closes the file while the window goes on.
    EXPECT_LT(secondClick, 150) << "the click that stops it returned after " << secondClick << " ms";
    EXPECT_LT(longest, 500) << "the window stood still for " << longest << " ms";
    ASSERT_TRUE(apptest::waitUntil([&] { return !engine->isRecording(); }, 10000));
    ASSERT_TRUE(apptest::outputsFinished());
    const QStringList files = QDir(out).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_NEAR(fileSeconds(out + "/" + files.first()), 5.0, 0.5);
}

// A stinger's clip of 38 numbered pictures at 1920 x 1080 with one key frame, each picture's
// number in six bars across it (bar k white for bit k), held by the T-bar on an engine whose
// frames take three periods, the program on two busy cores: the lever dragged from half way to
// nearly the end shows, frame by frame, only pictures the lever has passed through, in order
// (never one decoded on the way from the key frame to the lever's picture, nor one ahead of the
// lever), and the lever at rest shows its own picture.
TEST_F(StingerTest, TheTBarDraggedThroughAStingerOnASlowEngineOnTwoBusyCoresShowsOnlyPicturesOfTheLeversTime)
{
    startClips();
    const QString numbered = folder.filePath("numbered.mp4");
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i",
                                "color=black:s=1920x1080:r=25:d=1.52,format=gray,"
                                "geq=lum='if(bitand(N\\,pow(2\\,floor(X*6/W)))\\,235\\,16)',format=yuv420p",
                                "-frames:v", "38", "-c:v", "libx264", "-g", "250", numbered}));
    double seconds = 0.0;
    KinetTransition* effect = chooseStinger(&seconds, numbered);
    ASSERT_NE(effect, nullptr);
    SwitcherSlider* tbar = window->switcherSlider();
    ASSERT_NE(tbar, nullptr);
    ASSERT_TRUE(tbar->isVisible());
    // The clip's picture of the lever's time: the stinger's frame (its scene and the clip both run
    // at 25 fps, the clip from the scene's start). The clip is asked for its picture by a frame
    // of its preset's rate, rounded to the nearest: the picture it gives may be the next one.
    const auto leversPicture = [&] { return effect->currentFrame(); };
    const auto ofTheLeversTime = [](int shown, int lever) { return shown == lever || shown == lever + 1; };
    // The number a picture shows, -1 when it shows none (not the clip's bars).
    const auto number = [](const QImage& picture) {
        const QImage p = ImageOps::smoothScaled(picture, 64, 36);
        int n = 0;
        for (int bit = 0; bit < 6; ++bit) {
            const int x = bit * 64 / 6 + 64 / 12;
            const int level = qGray(average(p, QRect(x - 2, 8, 5, 20)).rgb());
            if (level > 60 && level < 190)
                return -1;
            n |= level >= 190 ? 1 << bit : 0;
        }
        return n;
    };

    const QPoint grab = tbar->handleRect().center();
    QTest::mousePress(tbar, Qt::LeftButton, Qt::NoModifier, grab);
    int y = grab.y();
    std::atomic<int> lever{leversPicture()};
    // Along the groove a pixel a move, the way that brings the lever nearer the target; paced,
    // a move for each frame the engine draws.
    bool paced = false;
    auto dragTo = [&](int target) {
        for (int way : {-1, 1})
            for (int step = 0; step < 4 * tbar->height() && std::abs(tbar->value() - target) > 1; ++step) {
                const int before = std::abs(tbar->value() - target);
                const qint64 drawn = engine->framesRendered();
                if (paced)
                    apptest::waitUntil([&] { return engine->framesRendered() > drawn; }, 5000);
                y += way;
                QMouseEvent move(QEvent::MouseMove, QPointF(grab.x(), y), tbar->mapToGlobal(QPoint(grab.x(), y)),
                                 Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(tbar, &move);
                lever = leversPicture();
                if (std::abs(tbar->value() - target) > before)
                    break;
            }
        return std::abs(tbar->value() - target) <= 1;
    };
    ASSERT_TRUE(dragTo(50)) << "the lever stands at " << tbar->value();
    ASSERT_TRUE(programShows([&](const QImage& p) { return ofTheLeversTime(number(p), leversPicture()); }, 10000))
        << "the clip's picture " << leversPicture() << " of the lever half way: " << number(program());

    auto load = std::make_unique<HeldToTwoCores>();
    ASSERT_TRUE(load->held);
    auto slow = std::make_unique<SlowFrames>(engine);
    // Every frame's program with the lever's place as the test noted it after its last move, and
    // the stinger's own frame as the engine's thread finds it once the frame is drawn (on two
    // busy cores the interface thread may note a move only frames after the engine drew it;
    // -1 while another thread holds the canvas: the grab never waits on it).
    struct Traced {
        int lever;
        int shown;
        int drawnAt;
    };
    const int from = leversPicture();
    auto trace = std::make_unique<apptest::ProgramFrames<Traced>>(engine, [&](const QImage& picture) {
        int drawnAt = -1;
        if (engine->canvasChangeMutex()->tryLock()) {
            drawnAt = leversPicture();
            engine->canvasChangeMutex()->unlock();
        }
        return Traced{lever.load(), number(picture), drawnAt};
    });
    paced = true;
    const bool dragged = dragTo(95);
    const int at = tbar->value();
    const int atRest = leversPicture();
    const bool rests = programShows([&](const QImage& p) { return ofTheLeversTime(number(p), atRest); }, 20000);
    trace->stop();
    slow.reset();
    load.reset();
    QTest::mouseRelease(tbar, Qt::LeftButton, Qt::NoModifier, tbar->mapFromGlobal(QCursor::pos()));
    ASSERT_TRUE(dragged) << "the lever stands at " << at;
    EXPECT_TRUE(rests) << "the lever at rest at " << at << " % shows its picture " << atRest << ": "
                       << number(program());

    const std::vector<Traced> frames = trace->frames();
    QStringList shown;
    for (const Traced& t : frames)
        shown << QString("%1@%2/%3").arg(t.shown).arg(t.lever).arg(t.drawnAt);
    SCOPED_TRACE(qPrintable("picture@lever/stinger frame of each frame: " + shown.join(' ')));
    ASSERT_GT(frames.size(), size_t(10)) << "frames drawn during the drag";
    int last = from;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Traced& t = frames[i];
        EXPECT_GE(t.shown, last) << "frame " << i << ": a picture before one shown already";
        // The lever's place is noted once its move has returned, and a frame drawn meanwhile is
        // kept with the place before it: a picture is judged against the lever of the next frame,
        // or the stinger's frame the engine drew it at where that is further on.
        const int noted = i + 1 < frames.size() ? std::max(t.lever, frames[i + 1].lever) : t.lever;
        const int lever = std::max(noted, t.drawnAt);
        EXPECT_LE(t.shown, lever + 1) << "frame " << i << ": a picture ahead of the lever";
        last = std::max(last, t.shown);
    }
    EXPECT_EQ(effect->playState(), ITransition::Stopped) << "the lever positions it, nothing plays";
    engine->transition(0)->setTransition(nullptr);
}
