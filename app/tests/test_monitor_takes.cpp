// A take shows on the PROGRAM monitor with the program's first frame of it. CLIP 1 (quadrants)
// and CLIP 2 (magenta) are taken back and forth three times with the mouse, by TAKE (a cut) and
// by AUTO through the built-in "Stinger2" with a 1.5 s clip (yellow, then cyan), on an idle
// machine and with the program held to two cores beside two busy loops. Every frame's program
// is grabbed with its mixed-frame count; the main view's first picture from the take's first
// frame on is the first it began once it was free after that frame was mixed, with the newest
// frame then, though the view composes moving pictures well below the program's rate: neither
// its pace nor a wait for a wake it had been given held it back. What the engine told the views,
// and when, the test records itself beside the view; with the view taken off the engine's list
// of views (told of no frame), the rule finds late the takes it waited for.
#include "app/tests/AppTestSupport.h"
#include "app/tests/StingerFixture.h"
#include "libcommon/image/ImageOps.h"
#include "libkinetengine/engine/IVideoRender.h"

#include <QMutexLocker>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

using namespace scenetest;

namespace {

// What a program frame shows: CLIP 1's quadrants, CLIP 2's magenta, the stinger clip's yellow
// or cyan, or anything else (a mix).
enum class Shown { Outgoing, Incoming, Yellow, Cyan, Other };

Shown shown(const QImage& picture)
{
    const QImage p = ImageOps::smoothScaled(picture, 64, 36);
    const QColor clip = average(p, QRect(2, 2, 60, 28));
    if (near(clip, 255, 255, 0, 40))
        return Shown::Yellow;
    if (near(clip, 0, 255, 255, 40))
        return Shown::Cyan;
    if (near(average(p, p.rect()), 255, 0, 255, 8))
        return Shown::Incoming;
    return near(topLeft(p), 255, 0, 0, 8) ? Shown::Outgoing : Shown::Other;
}

struct MonitorTakeCase {
    const char* name;
    bool stinger;   // AUTO through the stinger; else TAKE
    bool busyCores; // the program held to two busy cores
    bool untold;    // the main view taken off the engine's list of views: told of no frame
};

// The engine's notices that a frame is finished (mixingFinished(), on its download thread), with
// the mixed-frame count as each was given. Registered after the main view, it hears each notice
// after the view has; it asks for the pictures the view draws, so the engine makes them while
// the view is off its list.
class NoticeRecord : public IVideoRender {
public:
    struct Notice {
        qint64 mixed;
        std::chrono::steady_clock::time_point at;
    };
    explicit NoticeRecord(const IVideoRender* view) : m_view(view) {}
    void mixing() override {}
    void mixingFinished() override
    {
        KinetEngine* engine = KinetEngine::instance();
        const Notice notice{engine ? engine->framesMixed() : -1, std::chrono::steady_clock::now()};
        std::lock_guard<std::mutex> lock(m_mutex);
        m_notices.push_back(notice);
    }
    unsigned pictures() const override { return m_view->pictures(); }
    // The first notice given once frame `frame` was mixed; false when none was.
    bool firstFrom(qint64 frame, Notice* notice) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Notice& n : m_notices)
            if (n.mixed >= frame) {
                *notice = n;
                return true;
            }
        return false;
    }

private:
    const IVideoRender* m_view;
    mutable std::mutex m_mutex;
    std::vector<Notice> m_notices;
};

// The record on the engine's list while it lives (and the view off it, when asked). Taken off, no
// notice is given to it any more: the engine changes its list between two frames' notices.
class NoticeRecording {
public:
    NoticeRecording(KinetEngine* engine, IVideoRender* view, bool untold)
        : m_engine(engine), m_view(view), m_untold(untold), record(view)
    {
        m_engine->addVideoRender(&record);
        if (m_untold)
            m_engine->removeVideoRender(m_view);
    }
    ~NoticeRecording()
    {
        if (m_untold)
            m_engine->addVideoRender(m_view);
        m_engine->removeVideoRender(&record);
    }

private:
    KinetEngine* m_engine;
    IVideoRender* m_view;
    bool m_untold;

public:
    NoticeRecord record;
};

void PrintTo(const MonitorTakeCase& c, std::ostream* out)
{
    *out << c.name;
}

class MonitorTakeTest : public StingerTest, public ::testing::WithParamInterface<MonitorTakeCase> {};

TEST_P(MonitorTakeTest, TheProgramMonitorComposesATakesFirstFrameNext)
{
    const MonitorTakeCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startClips());
    GfxTransition* bus = engine->transition(0);
    if (c.stinger) {
        double seconds = 0.0;
        KinetTransition* effect = chooseStinger(&seconds);
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(bus->transition(), effect);
    }
    ASSERT_TRUE(apptest::waitUntil([&] { return !bus->isPreparePending(); }, 5000));
    auto* take = window->videoMixerWidget()->findChild<QPushButton*>("switcher_take_btn");
    ASSERT_NE(take, nullptr);
    RenderViewGL* view = window->renderer();
    ASSERT_NE(view, nullptr);

    // Every frame's program at 64 x 36 with its mixed-frame count and when it was mixed: each
    // grab asks for the next frame's.
    struct Traced {
        qint64 mixed;
        std::chrono::steady_clock::time_point at;
        Shown shows;
    };
    std::mutex tracing;
    std::vector<Traced> trace;
    bool tracingOn = true; // under tracing: the next frame's grab is asked for
    Snapshot small;
    small.size = QSize(64, 36);
    QObject guard;
    QObject::connect(engine, &KinetEngine::grabChanged, &guard,
                     [&](Snapshot, QImage image) {
                         // Served as the frame is mixed, before it is counted.
                         const Traced t{engine->framesMixed() + 1, std::chrono::steady_clock::now(),
                                        shown(ImageOps::converted(image, QImage::Format_RGB32))};
                         std::lock_guard<std::mutex> lock(tracing);
                         if (!tracingOn)
                             return;
                         trace.push_back(t);
                         engine->snapshots({small});
                     },
                     Qt::DirectConnection);
    // However the test ends, no grab is asked for and none is kept once it has.
    struct TraceEnd {
        std::mutex& tracing;
        bool& on;
        ~TraceEnd()
        {
            std::lock_guard<std::mutex> lock(tracing);
            on = false;
        }
    } traceEnd{tracing, tracingOn};
    auto traced = [&] {
        std::lock_guard<std::mutex> lock(tracing);
        return trace.size();
    };
    const NoticeRecording notices(engine, view, c.untold);
    std::unique_ptr<HeldToTwoCores> load;
    if (c.busyCores) {
        load = std::make_unique<HeldToTwoCores>();
        ASSERT_TRUE(load->held);
    }
    engine->snapshots({small});
    ASSERT_TRUE(apptest::waitUntil([&] { return traced() >= 8; }, 20000));

    // A view told of no frame is judged on the takes it waited for (a view busy composing begins
    // its next picture once free, and has no wait to be late in): it gets up to twice the rounds
    // to wait in one.
    constexpr int kRounds = 5;
    QStringList lags;
    int late = 0;
    int waited = 0;
    for (int round = 0; round < (c.untold ? 2 * kRounds : kRounds); ++round) {
        SCOPED_TRACE(round);
        // A second of the view at its pace before the click.
        const size_t before = traced();
        ASSERT_TRUE(apptest::waitUntil([&] { return traced() >= before + 25; }, 20000));
        Shown was;
        size_t clickedAt;
        {
            std::lock_guard<std::mutex> lock(tracing);
            was = trace.back().shows;
            clickedAt = trace.size();
        }
        ASSERT_TRUE(was == Shown::Outgoing || was == Shown::Incoming) << "a clip alone before the take";
        if (c.stinger) {
            ASSERT_NO_FATAL_FAILURE(pressAuto());
        } else {
            ASSERT_TRUE(apptest::waitUntil([&] { return take->isEnabled(); }, 5000));
            QTest::mouseClick(take, Qt::LeftButton);
        }
        // The program's first frame of the take.
        Traced first{};
        ASSERT_TRUE(apptest::waitUntil([&] {
            std::lock_guard<std::mutex> lock(tracing);
            for (size_t i = clickedAt; i < trace.size(); ++i)
                if (trace[i].shows != was) {
                    first = trace[i];
                    return true;
                }
            return false;
        }, 20000));
        if (c.stinger) {
            EXPECT_EQ(int(first.shows), int(Shown::Yellow)) << "the stinger opens on its clip's first picture";
        }
        // The view's first picture from that frame on.
        RenderViewGL::Composed composed{};
        ASSERT_TRUE(apptest::waitUntil([&] {
            for (const RenderViewGL::Composed& picture : view->composedHistory())
                if (picture.mixed >= first.mixed) {
                    composed = picture;
                    return true;
                }
            return false;
        }, 20000));
        const QVector<RenderViewGL::Composed> history = view->composedHistory();
        ASSERT_FALSE(history.isEmpty());
        ASSERT_LT(history.first().mixed, first.mixed) << "the view's pictures before the take are kept";
        // That picture is the first the view began once it was free after the take's first frame
        // was mixed, with the newest frame then: the view did not wait with a frame of the take
        // known to it (for its pace, or for a wake when frames had been mixed while it composed
        // the picture before), and no wait of its ran out after the engine had told it of one
        // (the record hears each notice after the view: one it heard before the wait ended was
        // the view's before then, and would have ended that wait). However slowly a loaded
        // machine mixes and composes, that picture shows the take.
        using Start = RenderViewGL::Composed::Start;
        const bool waitedKnowing = composed.known >= first.mixed && composed.start != Start::Again;
        NoticeRecord::Notice told{};
        const bool timedOutTold = (composed.start == Start::PaceWait || composed.start == Start::StillWait) &&
                                  notices.record.firstFrom(first.mixed, &told) && told.at < composed.waitEndedAt;
        const bool inTime = !waitedKnowing && !timedOutTold;
        const char* starts[] = {"woken", "again", "pace wait", "still wait"};
        const auto ms = [&](std::chrono::steady_clock::time_point at) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(at - first.at).count();
        };
        lags << QString("%1 frame(s) on, begun after %2 ms (%3%4%5), shown after %6 ms%7")
                    .arg(composed.mixed - first.mixed)
                    .arg(ms(composed.beganAt))
                    .arg(starts[int(composed.start)])
                    .arg(waitedKnowing ? QString(", knew frame %1 on").arg(composed.known - first.mixed) : QString())
                    .arg(timedOutTold ? QString(", told of frame %1 on %2 ms before its wait ended")
                                                .arg(told.mixed - first.mixed)
                                                .arg(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                         composed.waitEndedAt - told.at)
                                                         .count())
                                          : QString())
                    .arg(ms(composed.shownAt))
                    .arg(inTime ? "" : " (late)");
        late += inTime ? 0 : 1;
        waited += composed.start == Start::PaceWait || composed.start == Start::StillWait ? 1 : 0;
        ASSERT_TRUE(apptest::waitUntil([&] { return takeEnded(); }, 20000));
        if (round + 1 >= kRounds && waited > 0)
            break;
    }
    load.reset();
    RecordProperty("lags", lags.join(", ").toStdString());
    std::cout << "[ lags     ] " << c.name << ": " << lags.join(", ").toStdString() << std::endl;
    if (c.untold && waited == 0)
        std::cout << "[ lags     ] the view was busy composing through every take: it had no wait to be late in"
                  << std::endl;
    if (c.untold && waited > 0)
        EXPECT_GT(late, 0) << "a view told of no frame shows the takes it waited for only when a wait of its own "
                           << "runs out: " << lags.join(", ").toStdString();
    else
        EXPECT_EQ(late, 0) << "takes the monitor did not show with the first frame it could: "
                           << lags.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Takes, MonitorTakeTest,
                         ::testing::Values(MonitorTakeCase{"Cut", false, false, false},
                                           MonitorTakeCase{"Stinger", true, false, false},
                                           MonitorTakeCase{"CutOnTwoBusyCores", false, true, false},
                                           MonitorTakeCase{"StingerOnTwoBusyCores", true, true, false},
                                           MonitorTakeCase{"CutToAViewToldOfNoFrame", false, false, true}),
                         [](const ::testing::TestParamInfo<MonitorTakeCase>& info) { return std::string(info.param.name); });

} // namespace
