#include "libkinetengine/playback/player/SoundLead.h"

#include <algorithm>

namespace {

// How fast (s a second) the steady lead may rise between two stalls: audio calls that a busier
// machine wakes later, and the drift of the sound output's clock against the frames' (some
// parts in a hundred thousand). Far below a block lost now and then, which stays a lag.
constexpr double kSteadyRise = 0.001;
// A lag that grows by more than this (s) between two audio calls is a new one: the sound output
// lost that time meanwhile. Its calls come late by less.
constexpr double kLagStep = 0.01;
// The longest a lag is held for (in holds) while it keeps growing.
constexpr int kMostHolds = 4;

} // namespace

void SoundLead::reset()
{
    const double expected = m_expected;
    *this = SoundLead();
    m_expected = expected;
}

double SoundLead::leftOut(double ahead, double blockSeconds, double at)
{
    if (std::isnan(ahead) || std::isnan(at)) {
        reset();
        return 0.0;
    }
    if (std::isnan(m_steady)) {
        m_steady = ahead;
        m_steadySince = at;
        return 0.0;
    }
    const double bound = blockSeconds + kSlack;
    const double lag = ahead - m_steady;
    if (lag > bound) {
        if (!m_stalled) {
            m_stalled = true;
            m_stalledFirst = at;
            m_stalledSince = at;
            m_leastLag = lag;
            return 0.0;
        }
        if (lag > m_leastLag + kLagStep) {
            // Further behind than the calls before told (the output lost time since, as a silent
            // output that starts its schedule again after a stall does a block later): what they
            // told is past, and the hold goes on a little longer.
            m_leastLag = lag;
            m_stalledSince = std::max(m_stalledSince, at - kHold / 2);
        }
        m_leastLag = std::min(m_leastLag, lag);
        if (at - m_stalledSince < kHold && at - m_stalledFirst < kMostHolds * kHold)
            return 0.0;
        // Left out once, by what it fell behind: the pictures go back to the frames' time in the
        // same wake, and the two keep the offset they had. A lag longer than one call leaves out
        // goes on in the calls right after it, held no longer: the pictures left it all out.
        if (m_leastLag > kMostLeftOut) {
            m_leastLag -= kMostLeftOut;
            m_stalledFirst = m_stalledSince = at - kMostHolds * kHold;
            return kMostLeftOut;
        }
        m_stalled = false;
        return m_leastLag;
    }
    m_stalled = false;
    // Audio calls come late, never early: the least late one's is the steady lead.
    m_steady = std::min(ahead, m_steady + kSteadyRise * blockSeconds);
    if (at - m_steadySince < kHold)
        return 0.0;
    if (std::isnan(m_windowStart)) {
        // The play's start: a sound that stands more than two blocks behind the lead it should
        // have is brought to within half a block of it, once.
        m_windowStart = at;
        m_windowLeast = INFINITY;
        const double behind = m_steady - m_expected;
        if (behind <= bound + blockSeconds)
            return 0.0;
        const double cut = std::min(behind - blockSeconds / 2, kMostLeftOut);
        m_steady -= cut;
        return cut;
    }
    return drift(ahead, at);
}

double SoundLead::drift(double ahead, double at)
{
    m_windowLeast = std::min(m_windowLeast, ahead);
    if (at - m_windowStart < kDriftWindow)
        return 0.0;
    const double least = m_windowLeast;
    m_windowStart = at;
    m_windowLeast = INFINITY;
    if (std::isnan(m_aim)) {
        m_aim = least;
        return 0.0;
    }
    // Back to the lead the play settled at: the sound of an output whose clock runs slow is
    // left out, that of one whose clock runs fast played again, a step a window either way.
    const double risen = least - m_aim;
    if (std::fabs(risen) <= kDriftSlack)
        return 0.0;
    const double cut = std::clamp(risen, -kDriftStep, kDriftStep);
    m_steady -= cut;
    return cut;
}
