#include "libcommon/threads/ThreadCallback.h"

#include <QElapsedTimer>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <thread>

namespace {

constexpr int kBoundMs = 10000; // upper bound of every real wait in these tests

class FunctionClient : public IThreadCallback {
public:
    std::function<void()> body;
    std::atomic<bool> returned{false};
    void threadCallback() override
    {
        if (body)
            body();
        returned = true;
    }
};

} // namespace

TEST(ThreadCallback, RunsTheClientOnceOnItsThread)
{
    FunctionClient client;
    std::atomic<int> runs{0};
    std::atomic<bool> onOwnThread{false};
    auto worker = std::make_unique<ThreadCallback>(&client);
    client.body = [&] {
        ++runs;
        onOwnThread = QThread::currentThread() == worker.get();
    };
    worker->start();
    ASSERT_TRUE(worker->wait(kBoundMs));
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(onOwnThread.load());
    EXPECT_FALSE(worker->isExitThread());

    ThreadCallback empty(nullptr); // no client: the thread just ends
    empty.start();
    EXPECT_TRUE(empty.wait(kBoundMs));
}

TEST(ThreadCallback, DestructionStopsTheClientLoop)
{
    // The exit request reaches the client wherever its loop is when the owner destroys the
    // thread: waiting already, or between its check of the flag and its wait (where a wake
    // alone would be lost and the join would hang).
    enum Where { Waiting, BetweenCheckAndWait, Sleeping };
    struct Case {
        const char* name;
        Where where;
    };
    const Case cases[] = {
        {"waiting without limit", Waiting},
        {"between check and wait", BetweenCheckAndWait},
        {"sleeping, then waiting", Sleeping},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FunctionClient client;
        auto worker = std::make_unique<ThreadCallback>(&client);
        ThreadCallback* w = worker.get();
        QSemaphore checked, go;
        std::atomic<bool> lastWaitEndedByExit{false};
        std::atomic<int> loops{0};
        client.body = [&] {
            while (!w->isExitThread()) {
                ++loops;
                checked.release();
                if (c.where == BetweenCheckAndWait)
                    go.acquire(); // the owner sets the flag and wakes while we are here
                if (c.where == Sleeping)
                    w->sleep(1);
                // The infinite waits of the device threads; bounded here so that a lost exit
                // request shows as a time-out instead of a hung test.
                lastWaitEndedByExit = w->waitThread(c.where == Waiting ? ULONG_MAX : kBoundMs);
            }
        };
        worker->start();
        ASSERT_TRUE(checked.tryAcquire(1, kBoundMs));

        std::thread releaser;
        if (c.where == BetweenCheckAndWait)
            releaser = std::thread([&] {
                QElapsedTimer bound;
                bound.start();
                while (!w->isExitThread() && bound.elapsed() < kBoundMs)
                    std::this_thread::yield();
                go.release();
            });
        worker.reset(); // sets the flag, wakes, joins
        if (releaser.joinable())
            releaser.join();
        EXPECT_TRUE(client.returned.load());
        EXPECT_TRUE(lastWaitEndedByExit.load()) << "the last wait ran into its time-out";
        EXPECT_EQ(loops.load(), 1);
    }
}

TEST(ThreadCallback, WaitEndsByWakeOrTimeOut)
{
    FunctionClient client;
    ThreadCallback worker(&client);
    QSemaphore waiting, woken;
    std::atomic<bool> timedWait{true}, wokenWait{false}, zeroWait{true};
    client.body = [&] {
        zeroWait = worker.waitThread(0);  // returns at once
        timedWait = worker.waitThread(5); // nobody wakes: time-out
        waiting.release();
        wokenWait = worker.waitThread(ULONG_MAX);
        woken.release();
    };
    worker.start();
    ASSERT_TRUE(waiting.tryAcquire(1, kBoundMs));
    // Keep waking until the client is inside its wait (a wake given before that is lost).
    QElapsedTimer bound;
    bound.start();
    while (!woken.tryAcquire(1, 5) && bound.elapsed() < kBoundMs)
        worker.wakeThread();
    ASSERT_TRUE(worker.wait(kBoundMs));
    EXPECT_FALSE(zeroWait.load());
    EXPECT_FALSE(timedWait.load());
    EXPECT_TRUE(wokenWait.load());
}

TEST(ThreadCallback, DestroyingAnUnstartedOrFinishedThreadReturns)
{
    FunctionClient client;
    { ThreadCallback never(&client); }
    auto finished = std::make_unique<ThreadCallback>(&client);
    finished->start();
    ASSERT_TRUE(finished->wait(kBoundMs));
    finished.reset();
    SUCCEED();
}
