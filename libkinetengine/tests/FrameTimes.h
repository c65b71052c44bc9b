#pragma once
// A video render that notes when each engine frame is drawn (mixing(), processing thread) and
// handed out (mixingFinished(), download thread, once the frame's read-backs went to their
// consumers) and draws nothing: the longest pause between two frames over a span tells whether
// something held the engine's frames up. It asks for the pictures it is made with (none, or
// program to stand for a monitor of program). Watching a source, it also notes of each frame
// whether it took a new picture of that source and whether it came a period after the one
// before (the engine's pace counted no missed period): where every frame did, the engine drew
// one new picture of the source per period; and the source's own time of the picture each frame
// showed (the engine's record of it, GLTexture::pictureTime), so that a picture the source left
// out on air (a decoding late on a loaded machine plays on to the clock's picture) is known from
// one a recording lost.

#include "libcommon/timing/MonotonicClock.h"
#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/sources/Media.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <limits>
#include <vector>

namespace enginetest {

class FrameTimes : public IVideoRender {
public:
    enum class Side { Drawn, Handed };

    explicit FrameTimes(unsigned pictures = 0) : m_pictures(pictures) {}

    // The source whose new pictures each frame notes from now on (null: none).
    void watch(Media* source) { m_watched.store(source); }

    void mixing() override
    {
        Media* watched = m_watched.load();
        const unsigned pictures = watched ? watched->pictures() : 0;
        const GLTexture* texture = watched ? watched->texture() : nullptr;
        const qint64 shown = texture ? texture->pictureTime() : -1;
        KinetEngine* engine = KinetEngine::instance();
        const int passed = engine ? engine->frameStamp().framesPassed : 1; // this frame's, on its thread
        const qint64 tick = engine ? engine->frameStamp().tickMicros : 0;
        QMutexLocker lock(&m_mutex);
        m_frames.push_back(MonotonicClock::system().nowMicros());
        m_ticks.push_back(tick);
        m_kept.push_back(passed <= 1 && (!watched || pictures != m_lastPictures));
        m_shown.push_back(shown);
        m_lastPictures = pictures;
    }
    void mixingFinished() override
    {
        QMutexLocker lock(&m_mutex);
        m_handed.push_back(MonotonicClock::system().nowMicros());
    }
    unsigned pictures() const override { return m_pictures; }

    // The longest pause between two frames drawn (or handed out) from `from` on for `span`
    // microseconds, in periods of `period` microseconds.
    double longestPause(qint64 from, qint64 span, double period, Side side = Side::Drawn) const
    {
        QMutexLocker lock(&m_mutex);
        const std::vector<qint64>& times = side == Side::Drawn ? m_frames : m_handed;
        double longest = 0;
        for (size_t i = 1; i < times.size(); ++i)
            if (times[i] > from && times[i - 1] < from + span)
                longest = std::max(longest, double(times[i] - std::max(times[i - 1], from)) / period);
        return longest;
    }
    // The frames drawn whose tick lies from `from` on and before `to`.
    int framesTicked(qint64 from, qint64 to) const
    {
        QMutexLocker lock(&m_mutex);
        return int(std::count_if(m_ticks.begin(), m_ticks.end(), [&](qint64 t) { return t >= from && t < to; }));
    }
    // The watched source's times of the pictures the frames ticked from `from` on (and before
    // `to`) showed, in their order (-1 where the frame's picture had none).
    std::vector<qint64> shownSince(qint64 from, qint64 to = std::numeric_limits<qint64>::max()) const
    {
        QMutexLocker lock(&m_mutex);
        std::vector<qint64> shown;
        for (size_t i = 0; i < m_ticks.size(); ++i)
            if (m_ticks[i] >= from && m_ticks[i] < to)
                shown.push_back(m_shown[i]);
        return shown;
    }
    // Whether every frame from `from` on for `span` microseconds came a period after the one
    // before with a new picture of the watched source, with no pause of 1.5 periods of
    // `period` microseconds or more between two drawn, nor (with handed) between two handed out.
    bool keptTime(qint64 from, qint64 span, double period, bool handed = true) const
    {
        if (longestPause(from, span, period, Side::Drawn) >= 1.5
            || (handed && longestPause(from, span, period, Side::Handed) >= 1.5))
            return false;
        QMutexLocker lock(&m_mutex);
        for (size_t i = 0; i < m_frames.size(); ++i)
            if (m_frames[i] >= from && m_frames[i] < from + span && !m_kept[i])
                return false;
        return true;
    }

private:
    const unsigned m_pictures;
    std::atomic<Media*> m_watched{nullptr};
    mutable QMutex m_mutex;
    std::vector<qint64> m_frames;
    std::vector<qint64> m_ticks; // each drawn frame's tick
    std::vector<bool> m_kept; // the frame came a period on, with a new picture of the watched source
    std::vector<qint64> m_shown; // the time of the watched source's picture the frame showed
    unsigned m_lastPictures = 0;
    std::vector<qint64> m_handed;
};

} // namespace enginetest
