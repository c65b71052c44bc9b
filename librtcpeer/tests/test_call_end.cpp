// Where a closed call ends. A feeding walk of the manager (the program sound on the engine's
// audio callback, the encoded pictures on an encoder's thread) may hold a call when it is
// closed; the close comes at once and takes the call off the feeds, and the call itself (its
// destructor, which frees its sound device and video source) ends on the manager's thread once
// the walk lets it go, never on the feeding thread. A call made and closed on a thread other
// than the manager's ends on the manager's thread too.
#include "FakeRelay.h"
#include "PeerTestSupport.h"

#include "librtcpeer/peer/Conductor.h"
#include "librtcpeer/peer/GuestCallServices.h"
#include "librtcpeer/peer/WebrtcManager.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

using namespace peertest;

namespace {

// Holds the first feeding walk of one kind inside the manager, its calls in hand, until open().
class WalkHold {
public:
    explicit WalkHold(WebrtcManager::Feed feed)
        : m_feed(feed)
    {
    }
    ~WalkHold() { open(); }

    void operator()(WebrtcManager::Feed feed)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (feed != m_feed || m_entered)
            return;
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    bool waitEntered(int ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_entered; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    const WebrtcManager::Feed m_feed;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

// The thread a call's destructor ran on.
struct EndSeen {
    std::mutex mutex;
    bool ended = false;
    std::thread::id thread;

    void note()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        thread = std::this_thread::get_id();
    }
    bool hasEnded()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ended;
    }
    std::thread::id endThread()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return thread;
    }
};

// A thread other than the manager's with an event loop, where the engine would make and close
// its calls.
class LoadingThread {
public:
    LoadingThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }
    ~LoadingThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    void run(const std::function<void()>& work)
    {
        QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection);
    }
    std::thread::id id()
    {
        std::thread::id id;
        run([&id] { id = std::this_thread::get_id(); });
        return id;
    }

private:
    QThread m_thread;
    QObject m_context;
};

enum class Hold { SoundWalk, PicturesWalk, None };

struct EndCase {
    const char* name;
    Hold hold;
    bool onLoadingThread; // the call is made and closed there
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class CallEnd : public ::testing::TestWithParam<EndCase> {};

} // namespace

TEST_P(CallEnd, AClosedCallEndsOnTheManagersThread)
{
    const EndCase c = GetParam();
    const std::thread::id managerThread = std::this_thread::get_id();
    GuestCallServices::setLocalAddresses({QStringLiteral("127.0.0.1")});
    FakeRelay relay(500, 1000);
    ASSERT_TRUE(relay.listen());
    EndSeen end;
    LoadingThread loading;
    Receiver atProgram, atGuest;
    WebrtcManager program, guest;
    program.setCodecPreset(callPreset());
    guest.setCodecPreset(callPreset());
    const QString room = QString::fromLatin1(c.name);
    auto onCallsThread = [&](const std::function<void()>& work) {
        if (c.onLoadingThread)
            loading.run(work);
        else
            work();
    };
    onCallsThread([&] { program.createWebrtc(&atProgram, relay.url(), room, "Program", 0); });
    guest.createWebrtc(&atGuest, relay.url(), room, "Guest", 1);

    long long sample = 0;
    auto sound = [&](bool toProgram) {
        auto tone = sine(480, sample);
        sample += 480;
        guest.enqueueAudio(tone.data(), int(tone.size()));
        if (toProgram)
            program.enqueueAudio(tone.data(), int(tone.size()));
    };
    std::weak_ptr<Conductor> weak;
    QString codec;
    ASSERT_TRUE(waitFor(
        [&] {
            sound(true);
            const auto calls = program.conductors();
            if (calls.size() != 1 || !calls.first()->isConnected() || calls.first()->videoCodec().isEmpty())
                return false;
            weak = calls.first();
            codec = calls.first()->videoCodec();
            return atProgram.audioBlockCount() > 5 && atGuest.audioBlockCount() > 5;
        },
        20000))
        << "the guest's sound reached the program " << atProgram.audioBlockCount() << " times";
    {
        const std::shared_ptr<Conductor> call = weak.lock();
        ASSERT_TRUE(call);
        call->setEndListener([&end] { end.note(); });
    }

    // A feeding walk on a thread of its own takes the call and is held inside the manager.
    std::unique_ptr<WalkHold> hold;
    std::thread feeder;
    std::thread::id feedingThread;
    std::vector<unsigned char> picture(1200, 0x5a);
    if (c.hold != Hold::None) {
        const WebrtcManager::Feed feed =
            c.hold == Hold::SoundWalk ? WebrtcManager::Feed::Sound : WebrtcManager::Feed::EncodedPictures;
        hold = std::make_unique<WalkHold>(feed);
        program.setFeedListener([&hold](WebrtcManager::Feed f) { (*hold)(f); });
        feeder = std::thread([&, feed] {
            feedingThread = std::this_thread::get_id();
            if (feed == WebrtcManager::Feed::Sound) {
                auto tone = sine(480, 0);
                program.enqueueAudio(tone.data(), int(tone.size()));
            } else {
                program.encodedVideo(codec, picture.data(), int(picture.size()), 320, 180, 1, nullptr, 0);
            }
        });
        ASSERT_TRUE(hold->waitEntered(10000)) << "the feeding walk never ran";
    }

    // The close does not wait for the walk: the call is off the feeds and closed at once.
    const std::thread::id closingThread = c.onLoadingThread ? loading.id() : managerThread;
    onCallsThread([&] { program.deleteWebrtc(&atProgram); });
    EXPECT_TRUE(program.conductors().isEmpty());
    EXPECT_EQ(program.connectionCount(), 0);
    EXPECT_FALSE(end.hasEnded()) << "the call ended before the manager's thread could end it";
    if (hold) {
        {
            const std::shared_ptr<Conductor> call = weak.lock();
            ASSERT_TRUE(call) << "the held call is gone while the walk holds it";
            EXPECT_FALSE(call->connectionActive());
            EXPECT_FALSE(call->isConnected());
            EXPECT_EQ(call->signallingOpens(), 0) << "the closed call's signalling is still there";
        }
        EXPECT_EQ(program.callsWaitingToEnd(), 0);
        // The walk lets the call go: its handle was the last one.
        hold->open();
        feeder.join();
    }
    EXPECT_TRUE(weak.expired());
    // Nothing ends it until the manager's thread turns to it.
    EXPECT_FALSE(end.hasEnded()) << "the call ended on the thread that let it go";
    EXPECT_EQ(program.callsWaitingToEnd(), 1);

    ASSERT_TRUE(waitFor(
        [&] {
            sound(false);
            return end.hasEnded();
        },
        10000))
        << "the closed call never ended";
    EXPECT_EQ(end.endThread(), managerThread);
    if (hold) {
        EXPECT_NE(end.endThread(), feedingThread);
    }
    if (c.onLoadingThread) {
        EXPECT_NE(end.endThread(), closingThread);
    }
    EXPECT_EQ(program.callsWaitingToEnd(), 0);
    program.setFeedListener(nullptr);
    GuestCallServices::setLocalAddresses({});
}

INSTANTIATE_TEST_SUITE_P(Held, CallEnd,
                         ::testing::Values(EndCase{"SoundWalk", Hold::SoundWalk, false},
                                           EndCase{"PicturesWalk", Hold::PicturesWalk, false},
                                           EndCase{"ClosedOnTheLoadingThread", Hold::None, true},
                                           EndCase{"ClosedOnTheLoadingThreadWhileASoundWalkHoldsIt",
                                                   Hold::SoundWalk, true}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });
