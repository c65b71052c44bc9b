#pragma once
// A video render that notes when each engine frame is drawn and draws nothing: the longest pause
// between two frames over a span tells whether something held the engine's frames up. It asks
// for the pictures it is made with (none, or program to stand for a monitor of program).

#include "libcommon/timing/MonotonicClock.h"
#include "libkinetengine/engine/IVideoRender.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <vector>

namespace enginetest {

class FrameTimes : public IVideoRender {
public:
    explicit FrameTimes(unsigned pictures = 0) : m_pictures(pictures) {}

    void mixing() override
    {
        QMutexLocker lock(&m_mutex);
        m_frames.push_back(MonotonicClock::system().nowMicros());
    }
    void mixingFinished() override {}
    unsigned pictures() const override { return m_pictures; }

    // The longest pause between two frames drawn from `from` on for `span` microseconds, in
    // periods of `period` microseconds.
    double longestPause(qint64 from, qint64 span, double period) const
    {
        QMutexLocker lock(&m_mutex);
        double longest = 0;
        for (size_t i = 1; i < m_frames.size(); ++i)
            if (m_frames[i] > from && m_frames[i - 1] < from + span)
                longest = std::max(longest, double(m_frames[i] - std::max(m_frames[i - 1], from)) / period);
        return longest;
    }

private:
    const unsigned m_pictures;
    mutable QMutex m_mutex;
    std::vector<qint64> m_frames;
};

} // namespace enginetest
