// What the operator does with the guest calls (add and close a call, change the preset, send a
// chat text, read the counts) and the guests' key-frame asks never wait for the shared
// encoders, whose mutex is held across the encoders' calls (making one takes a while).
#include "FakeRelay.h"
#include "PeerTestSupport.h"

#include "librtcpeer/peer/GuestCallServices.h"
#include "librtcpeer/peer/WebrtcManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace peertest;

TEST(ManagerLocks, NothingTheOperatorDoesWaitsForTheEncoders)
{
    GuestCallServices::setLocalAddresses({QStringLiteral("127.0.0.1")});
    FakeRelay relay(500, 1000);
    ASSERT_TRUE(relay.listen());
    Receiver first, second;
    WebrtcManager manager;
    manager.setCodecPreset(callPreset());
    manager.createWebrtc(&first, relay.url(), "locks", "Program", 0);

    // The download thread's walk is held while it has the encoders' mutex.
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, open = false, done = false, timedOut = false;
    manager.setFeedListener([&](WebrtcManager::Feed feed) {
        if (feed != WebrtcManager::Feed::Pictures)
            return;
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
    });
    PictureRing ring;
    std::thread download([&] { manager.enqueueVideo(ring.next(320, 180, 0), 320, 180, 1); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return entered; }));
    }
    // Lets the walk go if the operator's side is stuck behind it, so that the test ends.
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return done; }))
            timedOut = true;
        open = true;
        changed.notify_all();
    });

    EXPECT_EQ(manager.connectionCount(), 1);
    EXPECT_TRUE(manager.isInitialize());
    manager.setCodecPreset(callPreset(320, 180, 30, 900));
    EXPECT_EQ(manager.codecPreset().videoCodec()->bitRate, 900);
    manager.sendChatMessage(QString(), "to all");
    manager.requestKeyFrame("VP8", KeyFrameCause::GuestJoined);
    manager.requestKeyFrame("VP8", KeyFrameCause::GuestAsked);
    manager.createWebrtc(&second, relay.url(), "locks-2", "Program", 1);
    EXPECT_EQ(manager.conductors().size(), 2);
    manager.deleteWebrtc(&first);
    manager.deleteWebrtc(&second);
    EXPECT_EQ(manager.connectionCount(), 0);
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        EXPECT_FALSE(timedOut) << "the operator's side waited for the encoders";
        changed.notify_all();
    }
    watchdog.join();
    download.join();
    manager.setFeedListener(nullptr);
    GuestCallServices::setLocalAddresses({});
}
