#pragma once
// Holds the engine's next download pass, once asked, until released, noting something of the
// moment it is held (a test's own hold: the download thread comes late on purpose while the
// processing thread draws on). Releases and takes its hold away when it goes, before what it
// refers to.

#include "libkinetengine/engine/KinetEngine.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace enginetest {

class PassHold {
public:
    PassHold(KinetEngine& engine, std::function<int()> note) : m_engine(engine)
    {
        engine.setDownloadPassHook([this, note] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_armed)
                return;
            m_armed = false;
            m_noted = note();
            m_held = true;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_released; });
        });
    }
    ~PassHold()
    {
        release();
        m_engine.setDownloadPassHook({});
    }
    // True once the next pass is held (within timeoutMs).
    bool holdNext(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_armed = true;
        const bool held = m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_held; });
        m_armed = false;
        return held;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    int noted()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_noted;
    }

private:
    KinetEngine& m_engine;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_held = false;
    bool m_released = false;
    int m_noted = -1;
};

} // namespace enginetest
