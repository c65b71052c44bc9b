#pragma once
// Where each block of a live recording's sound goes on the file's time line. The pictures are
// placed by the moment they were on program (their tick); the sound is placed by the moment each
// block stands for (when the sound device asked for it: AudioQueue::micros), on the same clock
// and from the same time 0, the tick of the file's first picture. So whatever holds the engine
// up is taken up alike by both:
//
// - Sound from before time 0 is not part of the recording (cut to the sample); the first block
//   after it begins at its own time.
// - A gap (the sound device, or the whole engine, stood for a while) becomes silence of the
//   gap's length in its place, as the pictures are held over the same time.
// - The jitter of a block or two (a device callback late, or early as the device refills) is
//   not corrected at all: a block is judged with the blocks queued after it (kLookAheadSeconds
//   of sound), by the lower quartile of their lateness, and a gap only counts from kGapSeconds.
// - What is left is a sound card whose clock runs apart from the system's: a gentle change of
//   tempo learns that drift and holds the sound to its time (critically damped, settling in about
//   kSettleSeconds), so a beep moves by no more than a few milliseconds and never overshoots.
// Every sample that came is kept: sound that runs ahead of its time is slowed, never cut.
//
// Thread: one user (the facade's worker).

#include <QtGlobal>

#include <vector>

class SoundPlacement {
public:
    struct Block {
        qint64 micros = 0; // the moment its first sample stands for
        int bytes = 0;
    };
    struct Decision {
        int cutBytes = 0;           // leading bytes from before time 0, left out
        long long silenceBytes = 0; // silence before the block (in the recording)
        double tempo = 1.0;         // the tempo the block goes in at (above 1: shorter)
    };
    static constexpr double kLookAheadSeconds = 0.16;
    static constexpr double kGapSeconds = 0.010;
    static constexpr double kSettleSeconds = 30.0;
    // the drift of a sound card's clock is parts per million; the tempo never moves further
    static constexpr double kMaxTempoChange = 0.005;

    // bytesPerSecond and frameBytes of the blocks (interleaved samples).
    SoundPlacement(int bytesPerSecond, int frameBytes);

    // Time 0 of the recording, on the blocks' clock; forgets everything placed before.
    void start(qint64 micros);
    bool started() const { return m_startMicros >= 0; }

    // Whether the first block of window can be judged: the blocks after it hold the look-ahead.
    bool canPlace(const std::vector<Block>& window) const;
    // The first block of window, with the blocks queued after it: where it goes. The caller puts
    // the silence, then the block less its cut, at the tempo; what it holds is counted placed.
    Decision place(const std::vector<Block>& window);

    // Bytes of sound the recording holds from time 0 (silence included), as placed so far.
    double placedBytes() const { return m_placed; }
    // The tempo the last block went in at.
    double tempo() const { return m_tempo; }

private:
    // Where a block stamped micros belongs, in bytes from time 0.
    double idealBytes(qint64 micros) const;
    long long wholeFrames(double bytes) const;

    int m_bytesPerSecond;
    int m_frameBytes;
    qint64 m_startMicros = -1;
    bool m_begun = false;   // the first block after time 0 is placed
    double m_placed = 0.0;  // bytes from time 0 up to where the next block goes
    double m_tempo = 1.0;
    double m_integral = 0.0; // seconds x seconds of lateness within the drift's band
    double m_lastLateness = 0.0; // bytes, the last block's, after its silence
};
