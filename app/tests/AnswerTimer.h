#pragma once
// How long the window's thread (the one that makes the timer) leaves a call unanswered while a
// reader waits on a held file, timed from a thread of its own. Once the file is held (held())
// and its reader waits, a call is posted to the window's thread; if that is not answered within
// holdMs (as long as a slow share would keep the reader), the timing thread lets the file go, so
// that a window waiting on it answers. A call not answered by the timer's end is dropped with it.

#include "app/tests/AppTestSupport.h"
#include "app/tests/HeldFile.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <chrono>
#include <thread>

namespace apptest {

class AnswerTimer {
public:
    AnswerTimer(HeldFile& file, int holdMs) : m_file(file), m_holdMs(holdMs)
    {
        m_clock.start();
        m_timing = std::thread([this] { time(); });
    }
    AnswerTimer(const AnswerTimer&) = delete;
    AnswerTimer& operator=(const AnswerTimer&) = delete;
    ~AnswerTimer() { finish(); }

    // The file is held from now (its hold() has returned true).
    void held() { m_held = true; }
    // Runs this thread's events until the window has answered (or timeoutMs), then ends the
    // timing thread. Whether the window answered.
    bool finish(int timeoutMs = 30000)
    {
        if (!m_timing.joinable())
            return m_answered >= 0;
        const bool answered = waitUntil([this] { return m_answered >= 0; }, timeoutMs);
        m_stop = true;
        m_timing.join();
        return answered;
    }
    qint64 unansweredMs() const { return m_answered - m_asked; }
    // The window answered while the reader still waited on the file.
    bool answeredWhileRead() const { return m_answeredWhileRead; }

private:
    void time()
    {
        while (!m_stop && !(m_held && m_file.readerWaits()) && m_clock.elapsed() < 30000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        m_asked = m_clock.elapsed();
        QMetaObject::invokeMethod(
            &m_answerer,
            [this] {
                m_answeredWhileRead = m_file.readerWaits();
                m_answered = m_clock.elapsed();
            },
            Qt::QueuedConnection);
        while (!m_stop && m_answered < 0 && m_clock.elapsed() - m_asked < m_holdMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (m_answered < 0)
            m_file.release();
    }

    HeldFile& m_file;
    QObject m_answerer;
    const int m_holdMs;
    QElapsedTimer m_clock;
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_asked{-1};
    std::atomic<qint64> m_answered{-1};
    std::atomic<bool> m_answeredWhileRead{false};
    std::thread m_timing;
};

} // namespace apptest
