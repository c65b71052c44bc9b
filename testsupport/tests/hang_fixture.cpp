// Test cases for the hang watchdog's own tests (test_hang_watchdog.cpp), run in a program of
// their own with the test main every test program has, its watchdog included: one dead-locks,
// the others wait in ways a passing test waits, each for longer than the watchdog's time
// (TQ_HANG_SECONDS, which the caller sets short); and one crashes on a thread of its own, which
// the test main's crash report tells; and two pass but leave the program's end waiting for ever
// (in a poll, for a child process), which the watchdog bounds (TQ_END_SECONDS, set short).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

// Each wait lasts this long: well past the watchdog's time the caller gives it.
constexpr std::chrono::seconds kWait{5};

std::mutex g_first;
std::mutex g_second;
std::atomic<int> g_holding{0};

// Each takes one mutex, waits until the other thread holds its own, and then takes the
// other's: neither ever gets it.
__attribute__((noinline)) void takeFirstThenSecond()
{
    std::lock_guard<std::mutex> first(g_first);
    ++g_holding;
    while (g_holding.load() < 2)
        std::this_thread::yield();
    std::lock_guard<std::mutex> second(g_second);
}

__attribute__((noinline)) void takeSecondThenFirst()
{
    std::lock_guard<std::mutex> second(g_second);
    ++g_holding;
    while (g_holding.load() < 2)
        std::this_thread::yield();
    std::lock_guard<std::mutex> first(g_first);
}

// A child process that sleeps the wait through, waited for with waitpid.
void waitForASleepingChild()
{
    const std::string seconds = std::to_string(kWait.count());
    const char* args[] = {"sleep", seconds.c_str(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, const_cast<char**>(args), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// At the program's exit: a poll of nothing with no time limit, and a wait for a child process
// that sleeps ten minutes (the process reaper ends it with the program).
__attribute__((noinline)) void pollForEverAtTheEnd()
{
    for (;;)
        poll(nullptr, 0, -1);
}

__attribute__((noinline)) void waitForAChildAtTheEnd()
{
    const char* args[] = {"sleep", "600", nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "sleep", nullptr, nullptr, const_cast<char**>(args), environ) == 0)
        waitpid(child, nullptr, 0);
}

// Where the crashing thread writes: an address in the unmapped first page, hidden from the
// compiler.
volatile uintptr_t g_nowhere = 0x10;

__attribute__((noinline)) void writeThroughNull()
{
    *reinterpret_cast<volatile int*>(g_nowhere) = 1;
}

} // namespace

TEST(HangFixture, CrashesOnAnotherThread)
{
    std::thread crashing(writeThroughNull);
    crashing.join();
}

TEST(HangFixture, TwoThreadsTakeTwoMutexesInOppositeOrder)
{
    std::thread one(takeFirstThenSecond);
    std::thread other(takeSecondThenFirst);
    one.join();
    other.join();
}

// The same beside a thread that keeps waking up to look, as a silent sound output's pacing
// does a thousand times a second: it moves, but does no work.
TEST(HangFixture, TwoThreadsDeadLockBesideAThreadThatKeepsLooking)
{
    std::atomic<bool> stop{false};
    std::thread looking([&] {
        while (!stop.load())
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    });
    std::thread one(takeFirstThenSecond);
    std::thread other(takeSecondThenFirst);
    one.join();
    other.join();
    stop = true;
    looking.join();
}

TEST(HangFixture, SleepsInABoundedPoll)
{
    const auto end = std::chrono::steady_clock::now() + kWait;
    while (std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TEST(HangFixture, WaitsOutATimedWait)
{
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_EQ(never.wait_for(lock, kWait), std::cv_status::timeout);
}

TEST(HangFixture, WaitsOnAChildProcess)
{
    waitForASleepingChild();
}

TEST(HangFixture, JoinsAThreadThatWaitsOnAChildProcess)
{
    std::thread waiter(waitForASleepingChild);
    waiter.join();
}

// Busy threads that each work a tenth of a second and end, one after another, joined by a thread
// the test joins: most of the work of any stretch is that of threads that have ended since.
TEST(HangFixture, JoinsAThreadThatRunsShortBusyThreadsInTurn)
{
    std::atomic<unsigned long> spins{0};
    std::thread runner([&] {
        const auto end = std::chrono::steady_clock::now() + kWait;
        while (std::chrono::steady_clock::now() < end) {
            std::thread busy([&] {
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
                while (std::chrono::steady_clock::now() < until)
                    ++spins;
            });
            busy.join();
        }
    });
    runner.join();
    EXPECT_GT(spins.load(), 0u);
}

TEST(HangFixture, JoinsABusyThread)
{
    std::atomic<unsigned long> spins{0};
    std::thread busy([&] {
        const auto end = std::chrono::steady_clock::now() + kWait;
        while (std::chrono::steady_clock::now() < end)
            ++spins;
    });
    busy.join();
    EXPECT_GT(spins.load(), 0u);
}

TEST(HangFixture, EndWaitsInAPollForEver)
{
    std::atexit(pollForEverAtTheEnd);
}

TEST(HangFixture, EndWaitsForAChildThatNeverEnds)
{
    std::atexit(waitForAChildAtTheEnd);
}
