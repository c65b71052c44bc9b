#pragma once
// Bounds a stop: while a guard lives, a thread of its own watches the stopping work and runs the
// given action once (the callers abort their muxers and codecs with it) when the work is stuck,
// so a stalled server or a hung helper cannot hold the waiting caller. Stuck means: the progress
// count the caller gives (frames encoded, packets and sound written) did not move for the grace
// time. A slow but healthy output on a loaded machine keeps moving and is let finish, up to a
// hard limit; without a progress count the action runs once the grace time has passed. A stop
// that ends in time leaves the action unrun. Owned by the stopping caller, on its stack.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class StopGuard {
public:
    StopGuard(int graceMs, std::function<void()> onTimeout) : StopGuard(graceMs, {}, std::move(onTimeout)) {}
    StopGuard(int graceMs, std::function<unsigned long long()> progress, std::function<void()> onTimeout,
              int limitMs = kLimitMs)
    {
        m_thread = std::thread([this, graceMs, limitMs, progress = std::move(progress),
                                action = std::move(onTimeout)] {
            const auto start = std::chrono::steady_clock::now();
            unsigned long long seen = progress ? progress() : 0;
            std::unique_lock<std::mutex> lock(m_mutex);
            while (true) {
                if (m_condition.wait_for(lock, std::chrono::milliseconds(graceMs), [this] { return m_done; }))
                    return;
                if (!progress)
                    break;
                const unsigned long long now = progress();
                const bool moved = now != seen;
                seen = now;
                if (!moved || std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(limitMs))
                    break;
            }
            lock.unlock();
            if (action)
                action();
        });
    }
    ~StopGuard()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_condition.notify_all();
        m_thread.join();
    }
    StopGuard(const StopGuard&) = delete;
    StopGuard& operator=(const StopGuard&) = delete;

    // How long a stop waits without progress before it aborts what is still busy.
    static constexpr int kGraceMs = 250;
    // How long a stop that keeps making progress may take at most (a peer that takes the data
    // only by trickles).
    static constexpr int kLimitMs = 1500;
    // The same for a file recording: its queue holds seconds of frames, and every one of them
    // is written while the output keeps moving.
    static constexpr int kFileLimitMs = 60000;

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_done = false;
    std::thread m_thread;
};
