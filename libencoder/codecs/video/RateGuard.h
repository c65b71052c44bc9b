#pragma once
// A leaky bucket over the packets a codec gives out: the bucket fills with every packet's bits
// and drains at the set bit rate, one frame's share per input frame. While it holds more than
// the allowed lead, the next frame is let go before it reaches the library, so no stretch of
// the stream carries more than the rate plus that lead plus one frame, whatever the library's
// own rate control lets through (a key frame and the frames right after it, or the start of
// its buffer model).

#include <algorithm>

class RateGuard {
public:
    // The lead the adapters allow: with it, two seconds of stream stay within about a tenth of
    // the rate plus one frame.
    static constexpr double kLeadSeconds = 0.2;

    void configure(double bitsPerSecond, double framesPerSecond, double leadSeconds)
    {
        m_drain = framesPerSecond > 0 ? bitsPerSecond / framesPerSecond : 0;
        m_lead = bitsPerSecond * leadSeconds;
        m_fill = 0;
        m_started = false;
    }

    // Once per input frame: false when the frame is to be dropped.
    bool admit()
    {
        m_fill = std::max(0.0, m_fill - m_drain);
        return m_drain <= 0 || m_fill <= m_lead;
    }

    // A packet given out. The first one (the stream's first key frame, which every receiver
    // waits for anyway) starts the count and is not held against the frames after it.
    void sent(unsigned bytes)
    {
        if (bytes == 0)
            return;
        if (m_started)
            m_fill += double(bytes) * 8.0;
        m_started = true;
    }

private:
    double m_drain = 0;
    double m_lead = 0;
    double m_fill = 0;
    bool m_started = false;
};
