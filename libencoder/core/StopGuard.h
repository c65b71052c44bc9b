#pragma once
// Bounds a stop: while a guard lives, a thread of its own waits up to the grace time and then
// runs the given action once (the callers abort their muxers and codecs with it), so a stalled
// server or a hung helper cannot hold the waiting caller. A stop that ends within the grace
// time leaves the action unrun. Owned by the stopping caller, on its stack.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class StopGuard {
public:
    StopGuard(int graceMs, std::function<void()> onTimeout)
    {
        m_thread = std::thread([this, graceMs, action = std::move(onTimeout)] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_condition.wait_for(lock, std::chrono::milliseconds(graceMs), [this] { return m_done; }))
                return;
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

    // How long a stop waits before it aborts what is still busy.
    static constexpr int kGraceMs = 250;

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_done = false;
    std::thread m_thread;
};
