#include "libencoder/core/SoundPlacement.h"

#include <algorithm>
#include <cmath>

namespace {

// Lateness the drift's correction learns from; beyond it the sound is brought back by the
// proportional part alone, so nothing learnt from a rare step is carried on as drift.
constexpr double kDriftBandSeconds = 0.02;

} // namespace

SoundPlacement::SoundPlacement(int bytesPerSecond, int frameBytes)
    : m_bytesPerSecond(std::max(1, bytesPerSecond)), m_frameBytes(std::max(1, frameBytes))
{
}

void SoundPlacement::start(qint64 micros)
{
    m_startMicros = micros;
    m_begun = false;
    m_placed = 0.0;
    m_tempo = 1.0;
    m_integral = 0.0;
    m_lastLateness = 0.0;
}

double SoundPlacement::idealBytes(qint64 micros) const
{
    return double(micros - m_startMicros) * m_bytesPerSecond / 1e6;
}

long long SoundPlacement::wholeFrames(double bytes) const
{
    if (bytes <= 0.0)
        return 0;
    return (long long)(bytes / m_frameBytes) * m_frameBytes;
}

bool SoundPlacement::canPlace(const std::vector<Block>& window) const
{
    if (window.empty())
        return false;
    long long after = 0;
    for (size_t i = 1; i < window.size(); ++i)
        after += window[i].bytes;
    return double(after) >= kLookAheadSeconds * m_bytesPerSecond;
}

SoundPlacement::Decision SoundPlacement::place(const std::vector<Block>& window)
{
    Decision d;
    if (window.empty() || !started()) {
        d.tempo = m_tempo;
        return d;
    }
    const Block& head = window.front();
    // How late each block of the window would come, placed one after the other from here.
    std::vector<double> late;
    late.reserve(window.size());
    double after = 0.0;
    for (const Block& b : window) {
        late.push_back(idealBytes(b.micros) - (m_placed + after));
        after += b.bytes / m_tempo;
    }
    // The window's lateness: its lower quartile, as a device's callbacks come late by their
    // jitter (a block early as the device refills, or two, are passed over too).
    std::vector<double> sorted = late;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 4), sorted.end());
    double usual = sorted[sorted.size() / 4];

    if (!m_begun) {
        // The recording's sound begins where the window's sound belongs: what lies before time 0
        // is cut, a first block that comes after it has silence before it.
        if (usual < 0.0) {
            d.cutBytes = int(std::min<long long>(head.bytes, wholeFrames(-usual)));
            if (d.cutBytes >= head.bytes) {
                d.cutBytes = head.bytes;
                return d; // all of it before time 0
            }
        } else {
            d.silenceBytes = wholeFrames(usual);
        }
        m_begun = true;
        m_placed += double(d.silenceBytes) + double(head.bytes - d.cutBytes) / m_tempo;
        d.tempo = m_tempo;
        return d;
    }

    // A gap: this block and those after it come late alike (a late block alone is jitter).
    double own = late.front();
    const double gap = kGapSeconds * m_bytesPerSecond;
    if (own >= gap && usual >= gap) {
        d.silenceBytes = wholeFrames(std::min(own, usual));
        m_placed += double(d.silenceBytes);
        usual -= double(d.silenceBytes);
        own -= double(d.silenceBytes);
    }

    // The drift: a critically damped correction of the lateness left, the proportional part
    // for what it is now, the integral part for how fast it grows (the two clocks' difference).
    // The lateness is the block's own or the window's, whichever goes on from the last block's:
    // the window's where this block alone is late or early, its own where a gap or a step lies
    // further on in the window.
    const double lateness = std::abs(own - m_lastLateness) <= std::abs(usual - m_lastLateness) ? own : usual;
    m_lastLateness = lateness;
    const double error = lateness / m_bytesPerSecond;
    const double seconds = double(head.bytes) / m_bytesPerSecond;
    const double w = 1.0 / kSettleSeconds;
    double change = 2.0 * w * error + w * w * m_integral;
    const bool held = std::abs(change) >= kMaxTempoChange;
    if (std::abs(error) < kDriftBandSeconds && !held)
        m_integral += error * seconds;
    change = 2.0 * w * error + w * w * m_integral;
    change = std::clamp(change, -kMaxTempoChange, kMaxTempoChange);
    // Sound that would come early (error above 0) is stretched, sound that would come late is
    // made shorter.
    m_tempo = 1.0 - change;
    d.tempo = m_tempo;
    m_placed += double(head.bytes) / m_tempo;
    return d;
}
