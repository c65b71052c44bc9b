#pragma once
// A file whose open is slow, as a clip on a network share or a slow disk is: held under a write
// lease (HeldFile), its first reader waits until a thread of the test's own lets it go, holdMs
// after that reader began to wait (or after 30 s when no reader came). And the longest gap
// between two program frames the engine mixed, timed on the engine's thread.

#include "app/tests/HeldFile.h"
#include "libkinetengine/engine/IVideoRender.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <chrono>
#include <thread>

namespace apptest {

class SlowOpen {
public:
    SlowOpen() = default;
    SlowOpen(const SlowOpen&) = delete;
    SlowOpen& operator=(const SlowOpen&) = delete;
    ~SlowOpen() { finish(); }

    // Holds path; false when the lease cannot be taken (the file is open elsewhere).
    bool hold(const QString& path, int holdMs)
    {
        finish();
        if (!m_file.hold(path))
            return false;
        m_waited = false;
        m_thread = std::thread([this, holdMs] {
            QElapsedTimer clock;
            clock.start();
            while (!m_file.readerWaits() && clock.elapsed() < 30000)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (m_file.readerWaits()) {
                m_waited = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            }
            m_file.release();
        });
        return true;
    }
    // Waits for the file to be let go; whether a reader waited on it.
    bool finish()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_waited;
    }

private:
    HeldFile m_file;
    std::thread m_thread;
    std::atomic<bool> m_waited{false};
};

// Added to the engine's renders, it is called after each mixed frame on the engine's thread.
class FrameGaps : public IVideoRender {
public:
    FrameGaps() { m_clock.start(); }
    void mixing() override
    {
        const qint64 now = m_clock.elapsed();
        QMutexLocker lock(&m_mutex);
        if (m_last >= 0 && now - m_last > m_longest)
            m_longest = now - m_last;
        m_last = now;
        ++m_frames;
    }
    void mixingFinished() override {}
    unsigned pictures() const override { return ProgramPicture; }
    // The longest gap since the last call (ms), and starts the next count.
    qint64 takeLongest()
    {
        QMutexLocker lock(&m_mutex);
        const qint64 longest = m_longest;
        m_longest = 0;
        return longest;
    }
    qint64 frames() const
    {
        QMutexLocker lock(&m_mutex);
        return m_frames;
    }

private:
    QElapsedTimer m_clock;
    mutable QMutex m_mutex;
    qint64 m_last = -1;
    qint64 m_longest = 0;
    qint64 m_frames = 0;
};

} // namespace apptest
