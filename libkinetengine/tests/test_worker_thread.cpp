#include "libkinetengine/engine/WorkerThread.h"

#include <QSemaphore>
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Negative checks ("nothing happens") wait this long; positive ones up to kLong.
constexpr int kShort = 150;
constexpr int kLong = 10000;

// One object that can be every kind of body; records which body ran.
struct AnyBody : IUploadThread,
                 IDownloadThread,
                 IProcessingThread,
                 IEncoderThread,
                 IThumbnailThread,
                 IDisplayThread,
                 IVideoDecodingThread,
                 IAudioDecodingThread {
    std::atomic<int> ran{-1};
    std::atomic<int> calls{0};
    void hit(int which)
    {
        ran = which;
        ++calls;
    }
    void uploadThread() override { hit(0); }
    void downloadThread() override { hit(1); }
    void processingThread() override { hit(2); }
    void encoderThread() override { hit(3); }
    void thumbnailThread() override { hit(4); }
    void displayThread() override { hit(5); }
    void videoDecodingThread() override { hit(6); }
    void audioDecodingThread() override { hit(7); }
};

// The usual loop: wait for a wake, stop on exit, do one unit of work. A unit of work announces
// itself on `working` and lasts until the test releases `resume`. `gate` holds the body back
// before its first wait.
struct LoopBody : IProcessingThread {
    WorkerThread* thread = nullptr;
    QSemaphore gate;
    QSemaphore working;
    QSemaphore resume;
    std::atomic<int> units{0};
    std::atomic<bool> sawExit{false};
    bool holdAtGate = false;

    void processingThread() override
    {
        if (holdAtGate)
            gate.acquire();
        for (;;) {
            thread->waitThread(ULONG_MAX);
            if (thread->isExitThread()) {
                sawExit = true;
                return;
            }
            ++units;
            working.release();
            resume.acquire();
        }
    }
};

// Wakes until the body starts a unit of work (a wake is lost until the body waits).
bool wakeUntilWorking(WorkerThread& thread, LoopBody& body)
{
    for (int i = 0; i < kLong / 10; ++i) {
        thread.wakeThread();
        if (body.working.tryAcquire(1, 10))
            return true;
    }
    return false;
}

} // namespace

TEST(WorkerThread, EachConstructorRunsItsOwnBodyOnce)
{
    AnyBody body;
    const std::function<WorkerThread*()> makers[] = {
        [&] { return new WorkerThread(static_cast<IUploadThread*>(&body)); },
        [&] { return new WorkerThread(static_cast<IDownloadThread*>(&body)); },
        [&] { return new WorkerThread(static_cast<IProcessingThread*>(&body)); },
        [&] { return new WorkerThread(static_cast<IEncoderThread*>(&body)); },
        [&] { return new WorkerThread(static_cast<IThumbnailThread*>(&body)); },
        [&] { return new WorkerThread(static_cast<IDisplayThread*>(&body)); },
        [&] { return new WorkerThread(static_cast<IVideoDecodingThread*>(&body)); },
        [&] { return new WorkerThread(static_cast<IAudioDecodingThread*>(&body)); },
    };
    for (int i = 0; i < 8; ++i) {
        body.ran = -1;
        body.calls = 0;
        std::unique_ptr<WorkerThread> thread(makers[i]());
        EXPECT_EQ(thread->parent(), nullptr);
        EXPECT_FALSE(thread->isRunning()) << "not started by construction";
        EXPECT_FALSE(thread->isExitThread());
        thread->start();
        ASSERT_TRUE(thread->wait(kLong));
        EXPECT_EQ(body.ran.load(), i);
        EXPECT_EQ(body.calls.load(), 1);
    }
}

TEST(WorkerThread, NeverStartedOrFinishedThreadIsDeletedAtOnce)
{
    AnyBody body;
    {
        WorkerThread never(static_cast<IDisplayThread*>(&body));
    }
    EXPECT_EQ(body.calls.load(), 0);
    auto finished = std::make_unique<WorkerThread>(static_cast<IDisplayThread*>(&body));
    finished->start();
    ASSERT_TRUE(finished->wait(kLong));
    finished.reset();
    EXPECT_EQ(body.calls.load(), 1);
}

TEST(WorkerThread, WakeBeforeTheFirstWaitIsLost)
{
    LoopBody body;
    body.holdAtGate = true;
    auto thread = std::make_unique<WorkerThread>(&body);
    body.thread = thread.get();
    thread->start();
    thread->wakeThread(); // the body is held at the gate: nobody waits
    body.gate.release();
    EXPECT_FALSE(body.working.tryAcquire(1, kShort)) << "a wake given before the wait was kept";
    ASSERT_TRUE(wakeUntilWorking(*thread, body));
    EXPECT_EQ(body.units.load(), 1);
    body.resume.release();
    thread.reset();
    EXPECT_TRUE(body.sawExit.load());
    EXPECT_EQ(body.units.load(), 1);
}

// Wakes given while the body works: lost by default (the next unit needs a wake of its own);
// a body that keeps its wakes (a view woken for each mixed frame) starts one more unit for
// them, with no wake after them, and no further one.
TEST(WorkerThread, WakesWhileWorkingAreLostUnlessKept)
{
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept" : "lost");
        LoopBody body;
        auto thread = std::make_unique<WorkerThread>(&body);
        if (kept)
            thread->keepWakes();
        body.thread = thread.get();
        thread->start();
        ASSERT_TRUE(wakeUntilWorking(*thread, body));
        for (int i = 0; i < 5; ++i)
            thread->wakeThread(); // the body is inside its unit of work
        body.resume.release();
        if (kept) {
            ASSERT_TRUE(body.working.tryAcquire(1, kLong)) << "a wake given during the work was lost";
        } else {
            EXPECT_FALSE(body.working.tryAcquire(1, kShort)) << "a late wake started another unit";
            ASSERT_TRUE(wakeUntilWorking(*thread, body));
        }
        EXPECT_EQ(body.units.load(), 2);
        body.resume.release();
        if (kept) {
            EXPECT_FALSE(body.working.tryAcquire(1, kShort)) << "one kept wake started more than one unit";
        }
        thread.reset();
        EXPECT_TRUE(body.sawExit.load());
        EXPECT_EQ(body.units.load(), 2);
    }
}

TEST(WorkerThread, DeletionDuringWorkReturnsWhenTheUnitEnds)
{
    LoopBody body;
    auto thread = std::make_unique<WorkerThread>(&body);
    body.thread = thread.get();
    thread->start();
    ASSERT_TRUE(wakeUntilWorking(*thread, body));

    std::atomic<bool> deleted{false};
    std::thread deleter([&] {
        thread.reset();
        deleted = true;
    });
    // The exit request arrives while the body works; the join must wait for the unit.
    EXPECT_FALSE(body.working.tryAcquire(1, kShort));
    EXPECT_FALSE(deleted.load());
    body.resume.release(); // the body goes back to wait, finds the exit request and returns
    deleter.join();
    EXPECT_TRUE(deleted.load());
    EXPECT_TRUE(body.sawExit.load());
    EXPECT_EQ(body.units.load(), 1);
}

TEST(WorkerThread, ZeroWaitReturnsAtOnceAndExitEndsAnEndlessWait)
{
    struct Body : IDownloadThread {
        WorkerThread* thread = nullptr;
        std::atomic<int> zeroWaits{0};
        void downloadThread() override
        {
            for (int i = 0; i < 3; ++i) {
                thread->waitThread(0);
                ++zeroWaits;
            }
            thread->waitThread(ULONG_MAX); // only the exit request ends this
        }
    } body;
    auto thread = std::make_unique<WorkerThread>(&body);
    body.thread = thread.get();
    thread->start();
    for (int i = 0; i < kLong / 10 && body.zeroWaits.load() < 3; ++i)
        QThread::msleep(10);
    EXPECT_EQ(body.zeroWaits.load(), 3);
    EXPECT_FALSE(thread->wait(kShort)) << "an endless wait ended without a wake";
    thread.reset();
}

// A wait tells what ended it: its time running out (false), or a wake given during it, one kept
// from the work before it or the exit request (true). A wake lost while the body worked does
// not count.
TEST(WorkerThread, AWaitTellsWhetherAWakeEndedIt)
{
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept" : "lost");
        struct Body : IDisplayThread {
            WorkerThread* thread = nullptr;
            QSemaphore timed, woke, work, waited;
            std::atomic<int> timedOut{-1}, woken{-1}, afterWork{-1}, exited{-1};
            void displayThread() override
            {
                timedOut = thread->waitThread(20); // nobody wakes it
                timed.release();
                woken = thread->waitThread(ULONG_MAX); // the test wakes it
                woke.release();
                work.acquire(); // the test wakes it while it works
                afterWork = thread->waitThread(20);
                waited.release();
                exited = thread->waitThread(ULONG_MAX);
            }
        } body;
        auto thread = std::make_unique<WorkerThread>(&body);
        if (kept)
            thread->keepWakes();
        body.thread = thread.get();
        thread->start();
        ASSERT_TRUE(body.timed.tryAcquire(1, kLong));
        bool woke = false;
        for (int i = 0; i < kLong / 10 && !woke; ++i) {
            thread->wakeThread();
            woke = body.woke.tryAcquire(1, 10);
        }
        ASSERT_TRUE(woke);
        thread->wakeThread(); // the body is at its work
        body.work.release();
        ASSERT_TRUE(body.waited.tryAcquire(1, kLong));
        thread.reset();
        EXPECT_EQ(body.timedOut.load(), 0) << "a wait whose time ran out";
        EXPECT_EQ(body.woken.load(), 1) << "a wait a wake ended";
        EXPECT_EQ(body.afterWork.load(), kept ? 1 : 0) << "a wait after a wake given during the work";
        EXPECT_EQ(body.exited.load(), 1) << "a wait the exit request ended";
    }
}
