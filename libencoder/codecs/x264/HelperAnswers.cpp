/*
 * Keeps a sliding window of round trips and derives the usual answer, the wait bound and the
 * lateness test from it.
 */
#include "libencoder/codecs/x264/HelperAnswers.h"

#include <algorithm>
#include <vector>

void HelperAnswers::add(int ms)
{
    m_trips.push_back(std::max(0, ms));
    while (int(m_trips.size()) > kHistory)
        m_trips.pop_front();
}

int HelperAnswers::usualMs() const
{
    if (m_trips.empty())
        return 0;
    // Selection reorders a copy, as add() needs arrival order to drop the oldest; an even count
    // yields the upper middle value.
    std::vector<int> sorted(m_trips.begin(), m_trips.end());
    const auto middle = sorted.begin() + long(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    return *middle;
}

int HelperAnswers::boundFor(int usualMs)
{
    const long long wait = (long long)std::max(0, usualMs) * kBoundFactor;
    return int(std::clamp<long long>(wait, kMinBoundMs, kMaxBoundMs));
}

bool HelperAnswers::isLate(int ms, int usualMs)
{
    return ms >= std::max<long long>(kMinLateMs, (long long)std::max(0, usualMs) * kLateFactor);
}
