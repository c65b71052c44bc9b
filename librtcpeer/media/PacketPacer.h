#pragma once
// Paces the packets a call sends: a key frame is many times a delta frame, and sent as one
// burst it overflows the socket buffer of a guest whose receiving thread is a moment late (a
// busy machine); a guest that never asks again then waits for the next key frame whole. The
// packets leave at a pace of several times the call's bit rate, in bursts of a few packets:
// a bucket that fills at the pace and holds kBurstBytes. No packet waits longer than kMaxWaitUs:
// when the pace falls behind what is sent (a bigger picture than the pace was set for), what
// would wait longer leaves at once, and the delay stays bounded. Plain value, no locking: one
// streaming thread uses it.

#include <algorithm>

class PacketPacer {
public:
    // How many times the call's bit rate the packets may leave at.
    static constexpr double kPaceFactor = 2.5;
    // What may leave at once: a delta frame of a small call, a few packets.
    static constexpr long long kBurstBytes = 8 * 1200;
    static constexpr long long kMaxWaitUs = 150000;

    explicit PacketPacer(int kbps = 0) { setRate(kbps); }
    void setRate(int kbps) { m_bytesPerUs = kbps > 0 ? kbps * kPaceFactor * 1000.0 / 8.0 / 1e6 : 0.0; }

    // Microseconds the packet of the given size waits before it leaves at nowUs; then it counts
    // as sent at nowUs plus the wait.
    long long wait(long long bytes, long long nowUs)
    {
        if (m_bytesPerUs <= 0)
            return 0;
        if (!m_started) {
            m_started = true;
            m_lastUs = nowUs;
            m_credit = double(kBurstBytes);
        }
        if (nowUs > m_lastUs) {
            m_credit = std::min(double(kBurstBytes), m_credit + double(nowUs - m_lastUs) * m_bytesPerUs);
            m_lastUs = nowUs;
        }
        if (m_credit - double(bytes) >= 0) {
            m_credit -= double(bytes);
            return 0;
        }
        // the packet leaves once the bucket has filled again for it, and empties it
        const long long ahead = std::max(0LL, m_lastUs - nowUs);
        const long long waitUs = ahead + (long long)((double(bytes) - m_credit) / m_bytesPerUs) + 1;
        if (waitUs > kMaxWaitUs)
            return 0; // behind the pace: not held any longer, and not counted
        m_lastUs = nowUs + waitUs;
        m_credit = 0;
        return waitUs;
    }

private:
    double m_bytesPerUs = 0;
    double m_credit = 0;
    long long m_lastUs = 0;
    bool m_started = false;
};
