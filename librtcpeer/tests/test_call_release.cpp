// A call closed while its webrtcbin is held up in an operation: the call's end does not wait
// for the release, the guest's media keep arriving at the pipeline going down and reach
// nothing of the closed call, the program's exit waits for the release only so long, and the
// release, once webrtcbin lets it go, ends by itself and frees its session.
#include "FakeRelay.h"
#include "PeerTestSupport.h"

#include "librtcpeer/peer/GuestCallServices.h"
#include "librtcpeer/peer/PeerRelease.h"
#include "librtcpeer/peer/WebrtcManager.h"
#include "testsupport/LogCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

using namespace peertest;

namespace {

// One webrtcbin of the process: what arrives on its source pads (the media it receives), and
// whether it has been freed.
struct Watched {
    GWeakRef element;
    const void* address = nullptr; // for telling them apart only
    std::atomic<int> buffers{0};
    std::atomic<bool> freed{false};
    ~Watched() { g_weak_ref_clear(&element); }
};

template <typename T> void deleteShared(gpointer data)
{
    delete static_cast<std::shared_ptr<T>*>(data);
}

GstPadProbeReturn countArrival(GstPad*, GstPadProbeInfo*, gpointer data)
{
    (*static_cast<std::shared_ptr<Watched>*>(data))->buffers.fetch_add(1);
    return GST_PAD_PROBE_OK;
}

void noteFreed(gpointer data, GObject*)
{
    auto* watched = static_cast<std::shared_ptr<Watched>*>(data);
    (*watched)->freed.store(true);
    delete watched;
}

// Every webrtcbin of the process that receives media, seen through the "pad-added" signal of
// all elements while it lives.
class WebrtcbinWatch {
public:
    WebrtcbinWatch()
    {
        m_signal = g_signal_lookup("pad-added", GST_TYPE_ELEMENT);
        m_hook = g_signal_add_emission_hook(m_signal, 0, onPadAdded, new std::shared_ptr<State>(m_state),
                                            deleteShared<State>);
    }
    ~WebrtcbinWatch() { g_signal_remove_emission_hook(m_signal, m_hook); }

    // The webrtcbin whose local description is an offer (the offering call's).
    std::shared_ptr<Watched> offerer()
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        for (const auto& watched : m_state->seen) {
            GstElement* element = static_cast<GstElement*>(g_weak_ref_get(&watched->element));
            if (!element)
                continue;
            GstWebRTCSessionDescription* local = nullptr;
            g_object_get(element, "current-local-description", &local, nullptr);
            const bool offers = local && local->type == GST_WEBRTC_SDP_TYPE_OFFER;
            if (local)
                gst_webrtc_session_description_free(local);
            gst_object_unref(element);
            if (offers)
                return watched;
        }
        return nullptr;
    }

private:
    struct State {
        std::mutex mutex;
        std::vector<std::shared_ptr<Watched>> seen;
    };

    static gboolean onPadAdded(GSignalInvocationHint*, guint count, const GValue* values, gpointer data)
    {
        if (count < 2)
            return TRUE;
        GObject* element = static_cast<GObject*>(g_value_get_object(&values[0]));
        GstPad* pad = GST_PAD(g_value_get_object(&values[1]));
        if (!element || g_strcmp0(G_OBJECT_TYPE_NAME(element), "GstWebRTCBin") != 0
            || GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
            return TRUE;
        State& state = **static_cast<std::shared_ptr<State>*>(data);
        std::shared_ptr<Watched> watched;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            for (const auto& w : state.seen) {
                if (w->address == element)
                    watched = w;
            }
            if (!watched) {
                watched = std::make_shared<Watched>();
                g_weak_ref_init(&watched->element, element);
                watched->address = element;
                g_object_weak_ref(element, noteFreed, new std::shared_ptr<Watched>(watched));
                state.seen.push_back(watched);
            }
        }
        gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                          countArrival, new std::shared_ptr<Watched>(watched), deleteShared<Watched>);
        return TRUE;
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
    guint m_signal = 0;
    gulong m_hook = 0;
};

// Holds a webrtcbin's own thread inside one operation (a statistics request whose answer is
// not taken until open()), as a slow operation would: every operation handed to it after
// waits, and so does its way down to NULL.
class OperationHold {
public:
    explicit OperationHold(GstElement* webrtc)
    {
        GstPromise* promise = gst_promise_new_with_change_func(onAnswer, new std::shared_ptr<State>(m_state),
                                                               deleteShared<State>);
        g_signal_emit_by_name(webrtc, "get-stats", nullptr, promise);
        gst_promise_unref(promise);
    }
    ~OperationHold() { open(); }
    bool holding() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->holding;
    }
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->open = true;
        }
        m_state->changed.notify_all();
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::condition_variable changed;
        bool holding = false;
        bool open = false;
    };
    static void onAnswer(GstPromise*, gpointer data)
    {
        State& state = **static_cast<std::shared_ptr<State>*>(data);
        std::unique_lock<std::mutex> lock(state.mutex);
        state.holding = true;
        state.changed.wait(lock, [&state] { return state.open; });
        state.holding = false;
    }
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace

// The program's call (offering) and a guest call send each other pictures and sound; the
// program's webrtcbin is then held up in an operation, and the call closed. Its release waits
// for webrtcbin's operations in vain while its pipeline still plays and the guest's media keep
// arriving: none reaches the closed call's receiver, nor the sound device and signalling the
// call freed on closing (the sanitizer build reports any reach into freed memory). The
// program's exit then waits for the release, held in webrtcbin's way down, only so long; let
// go afterwards, the release ends by itself and frees the session.
TEST(CallRelease, AReleaseHeldInWebrtcbinReachesNothingOfTheClosedCall)
{
    tqtest::LogCapture log(tqtest::LogCapture::Passing::PassedOn);
    gst_init(nullptr, nullptr);
    WebrtcbinWatch watch;
    GuestCallServices::setLocalAddresses({QStringLiteral("127.0.0.1")});
    FakeRelay relay(500, 1000);
    ASSERT_TRUE(relay.listen());
    Receiver atProgram, atGuest;
    PictureRing ring;
    auto program = std::make_unique<WebrtcManager>();
    WebrtcManager guest;
    program->setCodecPreset(callPreset());
    guest.setCodecPreset(callPreset());
    program->createWebrtc(&atProgram, relay.url(), "held", "Program", 0);
    guest.createWebrtc(&atGuest, relay.url(), "held", "Guest", 1);
    int frame = 0;
    long long sample = 0;
    // Pictures and sound into both sides (the program's while it lives) until done().
    auto pump = [&](const std::function<bool()>& done, int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            unsigned char* picture = ring.next(320, 180, frame++);
            if (program)
                program->enqueueVideo(picture, 320, 180, 1);
            guest.enqueueVideo(picture, 320, 180, 1);
            for (int i = 0; i < 2; ++i) {
                auto tone = sine(800, sample);
                sample += 800;
                if (program)
                    program->enqueueAudio(tone.data(), int(tone.size()));
                guest.enqueueAudio(tone.data(), int(tone.size()));
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (done())
                return true;
            QThread::msleep(15);
        }
        return done();
    };
    std::shared_ptr<Watched> programWebrtc;
    ASSERT_TRUE(pump(
        [&] {
            programWebrtc = watch.offerer();
            return programWebrtc && atProgram.frameCount() > 3 && atProgram.audioBlockCount() > 10
                   && atGuest.frameCount() > 3;
        },
        20000))
        << "program got " << atProgram.frameCount() << " pictures, guest " << atGuest.frameCount();

    GstElement* webrtc = static_cast<GstElement*>(g_weak_ref_get(&programWebrtc->element));
    ASSERT_NE(webrtc, nullptr);
    OperationHold hold(webrtc);
    gst_object_unref(webrtc);
    ASSERT_TRUE(pump([&] { return hold.holding(); }, 10000)) << "webrtcbin never ran the held operation";

    QElapsedTimer closing;
    closing.start();
    program->deleteWebrtc(&atProgram);
    const qint64 closedMs = closing.elapsed();
    // The call's release starts as the call closes, once its callbacks are cut off it, whether
    // a feeding walk of the manager still holds the call or not.
    ASSERT_TRUE(pump([] { return PeerRelease::running() >= 1; }, 10000)) << "the call's release never started";
    const int pictures = atProgram.videoCallCount(), blocks = atProgram.audioBlockCount();
    const int arrived = programWebrtc->buffers.load();
    // The guest's media go on arriving at the pipeline of the closed call while its release
    // waits for webrtcbin.
    EXPECT_TRUE(pump([&] { return programWebrtc->buffers.load() >= arrived + 10; }, 10000))
        << programWebrtc->buffers.load() - arrived << " packets arrived after the call closed";
    const int arrivedAfter = programWebrtc->buffers.load() - arrived;
    pump([] { return false; }, 300);
    EXPECT_EQ(atProgram.videoCallCount(), pictures) << "a picture reached the closed call's receiver";
    EXPECT_EQ(atProgram.audioBlockCount(), blocks) << "sound reached the closed call's receiver";
    EXPECT_TRUE(pump([&] { return log.has(QtWarningMsg, "pending operations did not end within"); }, 10000))
        << "the release's wait for webrtcbin's operations did not run out";
    EXPECT_FALSE(programWebrtc->freed.load());

    // The exit: the manager waits for the release, held in webrtcbin's way down, and leaves it.
    QElapsedTimer exiting;
    exiting.start();
    program.reset();
    const qint64 exitMs = exiting.elapsed();
    EXPECT_FALSE(programWebrtc->freed.load()) << "the release was not held";
    EXPECT_TRUE(log.has(QtWarningMsg, "left to end by themselves"));
    std::printf("closing took %lld ms, %d packets arrived after it, the exit waited %lld ms\n", (long long)closedMs,
                arrivedAfter, (long long)exitMs);

    // Let go, the release ends by itself, reaching nothing of the call or the manager gone.
    hold.open();
    EXPECT_TRUE(pump([&] { return programWebrtc->freed.load(); }, 20000)) << "the release never freed its session";
    EXPECT_TRUE(pump([] { return PeerRelease::running() == 0; }, 20000));
    GuestCallServices::setLocalAddresses({});
}
