#pragma once
// A file slow to open, as on a network share or a disk that spins up: held under a lease
// (HeldFile), each reader's open waits slowMs, then the file is let go. With everyOpen the file
// is held again as soon as that reader has closed it, so that every later open waits as long.
// The slowing runs on a thread of its own, which ends with this object (the file let go then).

#include "app/tests/HeldFile.h"

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

namespace apptest {

class SlowFile {
public:
    SlowFile(int slowMs, bool everyOpen) : m_slowMs(slowMs), m_everyOpen(everyOpen) {}
    SlowFile(const SlowFile&) = delete;
    SlowFile& operator=(const SlowFile&) = delete;
    ~SlowFile() { stop(); }

    // Held from now on; false when the file cannot be held.
    bool start(const QString& path)
    {
        m_path = path;
        if (!m_file.hold(path))
            return false;
        m_thread = std::thread([this] { run(); });
        return true;
    }
    // Lets the file go for good.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        m_file.release();
    }
    // The opens that waited so far, and whether one waits now.
    int slowedOpens() const { return m_slowed.load(); }
    bool readerWaits() const { return m_waiting.load(); }

private:
    void pause(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_stop && clock.elapsed() < ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void run()
    {
        while (!m_stop) {
            while (!m_stop && !m_file.readerWaits())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (m_stop)
                return;
            m_waiting = true;
            ++m_slowed;
            pause(m_slowMs);
            m_file.release();
            m_waiting = false;
            if (!m_everyOpen)
                return;
            // Held again once the reader has closed it (a write lease needs the file closed).
            while (!m_stop && !m_file.hold(m_path)) {
                m_file.release();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    HeldFile m_file;
    QString m_path;
    const int m_slowMs;
    const bool m_everyOpen;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_waiting{false};
    std::atomic<int> m_slowed{0};
    std::thread m_thread;
};

} // namespace apptest
