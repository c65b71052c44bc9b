#pragma once
// Paces the key frames guests ask for: browsers repeat picture-loss requests while they wait,
// and several guests of one shared encoder may ask at once, while each key frame costs many
// times a delta frame's bits. A request is granted when none was granted within the interval
// before it. A guest that joins is owed a key frame whatever the pace: when its join falls
// within the interval, the key frame is granted as soon as the interval has passed (any key
// frame granted meanwhile serves it too). Plain value, no locking: its owner guards it.

// Why a guest needs a key frame: it asked (after a loss, say), or it has just joined and its
// media path is ready (it may never ask).
enum class KeyFrameCause { GuestAsked, GuestJoined };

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
        m_owed = false;
        return true;
    }

    // A guest joined: a key frame is owed until one is granted.
    void owe() { m_owed = true; }
    bool owed() const { return m_owed; }
    // True when an owed key frame should be asked for now (then it is no longer owed).
    bool settle(long long nowMs) { return m_owed && allow(nowMs); }

private:
    long long m_intervalMs;
    long long m_lastMs = 0;
    bool m_granted = false;
    bool m_owed = false;
};
