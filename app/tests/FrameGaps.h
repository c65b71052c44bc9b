#pragma once
// The longest gap between two program frames the engine mixed, timed on the engine's thread.

#include "libkinetengine/engine/IVideoRender.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>

namespace apptest {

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
