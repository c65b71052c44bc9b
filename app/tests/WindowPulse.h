#pragma once
// How long the window's thread (the one that makes the pulse) leaves a call unanswered, timed
// from a thread of its own: a call is posted to it every few milliseconds, one at a time, and
// each answer is timed. The longest wait so far is the window's worst answer time.

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace apptest {

class WindowPulse {
public:
    WindowPulse()
    {
        m_clock.start();
        m_thread = std::thread([this] { run(); });
    }
    WindowPulse(const WindowPulse&) = delete;
    WindowPulse& operator=(const WindowPulse&) = delete;
    ~WindowPulse() { stop(); }

    // Ends the timing; a call still unanswered counts for as long as it has waited.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    qint64 longestMs() const
    {
        const qint64 asked = m_asked.load();
        const qint64 open = asked >= 0 && m_answered.load() < asked ? m_clock.elapsed() - asked : 0;
        return std::max(m_longest.load(), open);
    }

private:
    void run()
    {
        while (!m_stop) {
            const qint64 asked = m_clock.elapsed();
            m_asked = asked;
            QMetaObject::invokeMethod(&m_answerer, [this] { m_answered = m_clock.elapsed(); }, Qt::QueuedConnection);
            while (!m_stop && m_answered.load() < asked)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (m_answered.load() >= asked)
                m_longest = std::max(m_longest.load(), m_answered.load() - asked);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    QObject m_answerer;
    QElapsedTimer m_clock;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_asked{-1};
    std::atomic<qint64> m_answered{-1};
    std::atomic<qint64> m_longest{0};
    std::thread m_thread;
};

} // namespace apptest
