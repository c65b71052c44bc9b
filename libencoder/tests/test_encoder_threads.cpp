// The output encoder's threads sleep between frames until a producer wakes them: an idle
// thread does not go round, a wake that comes while the thread is busy is kept for its next
// wait, and the stop ends a wait at once.

#include "libencoder/core/EncoderThreads.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <climits>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A body that, like the encoder's, waits for work and counts how often its wait returned.
class CountingThread : public EncoderThread {
public:
    explicit CountingThread(unsigned long waitMs) : m_waitMs(waitMs) {}
    ~CountingThread() override { stopAndWait(); }

    std::atomic<int> rounds{0};
    std::atomic<bool> busy{false};  // the body holds here until released
    std::atomic<bool> inBody{false};

protected:
    void body() override
    {
        while (!getThreadStatus()) {
            inBody = true;
            while (busy.load() && !getThreadStatus())
                QThread::msleep(1);
            waitThread(m_waitMs);
            rounds.fetch_add(1);
        }
    }

private:
    unsigned long m_waitMs;
};

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(2);
    }
    return true;
}

TEST(EncoderThreads, AnIdleThreadSleepsUntilItIsWokenAndGoesRoundOncePerWake)
{
    CountingThread thread(ULONG_MAX);
    thread.start();
    ASSERT_TRUE(waitFor([&] { return thread.inBody.load(); }, 5000));
    QThread::msleep(300);
    EXPECT_EQ(thread.rounds.load(), 0) << "nothing came: the thread must not go round";
    thread.wakeThread();
    ASSERT_TRUE(waitFor([&] { return thread.rounds.load() == 1; }, 5000));
    QThread::msleep(200);
    EXPECT_EQ(thread.rounds.load(), 1);
}

TEST(EncoderThreads, AWakeWhileTheThreadIsBusyIsKeptForItsNextWait)
{
    CountingThread thread(ULONG_MAX);
    thread.busy = true;
    thread.start();
    ASSERT_TRUE(waitFor([&] { return thread.inBody.load(); }, 5000));
    // the producer queues a frame while the thread is still encoding the last one
    thread.wakeThread();
    thread.busy = false;
    EXPECT_TRUE(waitFor([&] { return thread.rounds.load() >= 1; }, 5000))
        << "a wake that came before the wait was lost: the frame would wait for the next one";
}

TEST(EncoderThreads, TheStopEndsAWaitWithoutABound)
{
    QElapsedTimer clock;
    {
        CountingThread thread(ULONG_MAX);
        thread.start();
        ASSERT_TRUE(waitFor([&] { return thread.inBody.load(); }, 5000));
        QThread::msleep(50);
        clock.start();
    } // the destructor stops the thread
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(EncoderThreads, ABoundedWaitReturnsAfterItsBoundWithoutAWake)
{
    CountingThread thread(100);
    thread.start();
    ASSERT_TRUE(waitFor([&] { return thread.rounds.load() >= 2; }, 10000));
    // rounds of the bound, not of a short poll: 100 ms each at the least
    const int from = thread.rounds.load();
    QThread::msleep(500);
    EXPECT_LE(thread.rounds.load() - from, 6);
}

} // namespace
