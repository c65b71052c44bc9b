#pragma once
// Paces the key frames guests ask for: browsers repeat picture-loss requests while they wait,
// and several guests of one shared encoder may ask at once, while each key frame costs many
// times a delta frame's bits. A request is granted when none was granted within the interval
// before it. Plain value, no locking: its owner guards it.

class KeyFrameThrottle {
public:
    static constexpr long long kDefaultIntervalMs = 500;

    explicit KeyFrameThrottle(long long intervalMs = kDefaultIntervalMs) : m_intervalMs(intervalMs) {}

    // True when a key frame should be asked for now (time in milliseconds, from any steady clock).
    bool allow(long long nowMs)
    {
        if (m_granted && nowMs - m_lastMs < m_intervalMs)
            return false;
        m_granted = true;
        m_lastMs = nowMs;
        return true;
    }

private:
    long long m_intervalMs;
    long long m_lastMs = 0;
    bool m_granted = false;
};
