// The end of a peer connection: its callbacks are cut off the call before the call goes on
// (a cut waits for the one under way, and a crossing inside it never waits), and the session
// is freed by its release's own thread once every handle lent out is back, whichever thread
// gives back the last one; the program's exit waits for a release only so long.
#include "PeerTestSupport.h"

#include "librtcpeer/peer/OwnerLink.h"
#include "librtcpeer/peer/PeerRelease.h"
#include "librtcpeer/peer/PeerSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace peertest;

namespace {

struct Owner {
    std::atomic<int> calls{0};
};

// Notes the thread an object is freed on.
struct FreedOn {
    std::atomic<bool> freed{false};
    std::thread::id thread;
};

void noteFreed(gpointer data, GObject*)
{
    auto* freedOn = static_cast<FreedOn*>(data);
    freedOn->thread = std::this_thread::get_id();
    freedOn->freed.store(true);
}

// A session with an empty pipeline of its own, whose freeing is noted.
PeerSession* sessionWithPipeline(FreedOn* freedOn)
{
    auto* session = new PeerSession(nullptr);
    session->pipeline = gst_pipeline_new(nullptr);
    gst_object_ref_sink(session->pipeline);
    g_object_weak_ref(G_OBJECT(session->pipeline), noteFreed, freedOn);
    return session;
}

} // namespace

TEST(OwnerLink, ACutWaitsForTheCrossingUnderWayAndNoneCrossesAfterIt)
{
    Owner owner;
    OwnerLink<Owner> link(&owner);
    std::atomic<bool> crossed{false}, nestedFoundItCut{false}, goOn{false}, cutReturned{false};
    std::thread media([&] {
        auto call = link.cross();
        crossed.store(bool(call));
        while (!link.isCut())
            std::this_thread::yield();
        // A callback run inside this one (on the same thread) finds the link cut at once.
        nestedFoundItCut.store(!link.cross());
        while (!goOn.load())
            std::this_thread::yield();
        if (call)
            call->calls.fetch_add(1);
    });
    ASSERT_TRUE(waitFor([&] { return crossed.load(); }, 10000));
    std::thread cutter([&] {
        link.cut();
        cutReturned.store(true);
    });
    ASSERT_TRUE(waitFor([&] { return nestedFoundItCut.load(); }, 10000));
    EXPECT_FALSE(cutReturned.load()) << "the cut returned while a callback was still in the owner";
    goOn.store(true);
    media.join();
    cutter.join();
    EXPECT_TRUE(cutReturned.load());
    EXPECT_EQ(owner.calls.load(), 1);
    EXPECT_FALSE(link.cross()) << "a callback after the cut reached the owner";
}

// A handle lent to another thread (the sound's pulse, a media thread) outlives the release's
// stop of the pipeline: the release ends only once it is back, and frees the session on its
// own thread, not on the one that gave back the last handle. The exit waits so long and leaves
// it.
TEST(PeerRelease, TheLastHandleGivenBackFreesNothingOnItsThread)
{
    gst_init(nullptr, nullptr);
    FreedOn freedOn;
    std::shared_ptr<PeerSession> session = PeerRelease::adopt(sessionWithPipeline(&freedOn));
    std::shared_ptr<PeerSession> lent = session;
    std::atomic<bool> giveBack{false}, givenBack{false};
    std::thread::id borrower;
    std::thread media([&, handle = std::move(lent)]() mutable {
        borrower = std::this_thread::get_id();
        while (!giveBack.load())
            std::this_thread::yield();
        handle.reset();
        givenBack.store(true);
    });

    std::shared_ptr<PeerRelease> release = PeerRelease::start(std::move(session));
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(session, nullptr) << "the handle is given back";
    EXPECT_FALSE(release->wait(200)) << "the release ended while a handle was still lent";
    EXPECT_FALSE(freedOn.freed.load());
    EXPECT_FALSE(PeerRelease::waitForAll(50)) << "the exit waited for a release that cannot end";

    giveBack.store(true);
    ASSERT_TRUE(waitFor([&] { return givenBack.load(); }, 10000));
    EXPECT_TRUE(release->wait(10000));
    media.join();
    EXPECT_TRUE(freedOn.freed.load());
    EXPECT_NE(freedOn.thread, borrower) << "the session was freed by the thread that gave back the last handle";
    EXPECT_NE(freedOn.thread, std::this_thread::get_id());
    EXPECT_GE(release->tookMs(), 0);
    EXPECT_TRUE(waitFor([] { return PeerRelease::running() == 0; }, 10000));
}

// A session whose handles are all given back when the release starts goes at once; starting it
// twice releases it once.
TEST(PeerRelease, ASessionNoLongerLentGoesWithItsRelease)
{
    gst_init(nullptr, nullptr);
    FreedOn freedOn;
    std::shared_ptr<PeerSession> session = PeerRelease::adopt(sessionWithPipeline(&freedOn));
    std::shared_ptr<PeerSession> second = session;
    std::shared_ptr<PeerRelease> release = PeerRelease::start(std::move(session));
    EXPECT_EQ(PeerRelease::start(std::move(second)), release);
    EXPECT_TRUE(release->wait(10000));
    EXPECT_TRUE(freedOn.freed.load());
    EXPECT_EQ(PeerRelease::start(nullptr), nullptr);
    EXPECT_TRUE(PeerRelease::waitForAll(10000));
}
