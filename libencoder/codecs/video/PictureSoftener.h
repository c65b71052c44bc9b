#pragma once
// Softens pictures that the codec cannot carry at the set rate. Fresh fine detail in every frame
// (noise, confetti, water, a crowd) can cost more than the rate even at a codec's coarsest
// quantiser at real-time speed; the frames are never let go for it (a recording keeps every
// frame), so the detail the rate cannot carry is taken out evenly instead: a 3x3 box low-pass of
// the luma, up to three times over, before the picture reaches the library.
//
// The adapter reports every packet; the softener steps up within a few frames when the
// quantiser is at its coarsest and the frames still run well above their share, or after a
// second well above the rate whatever the quantiser; it steps down once the stream has room
// again (the quantiser well off its coarsest, or where the library does not say, the stream well
// below the rate) for two seconds.

#include <cstddef>
#include <vector>

class PictureSoftener {
public:
    static constexpr int kMaxLevel = 3;

    void configure(double bitsPerSecond, double framesPerSecond, int coarsestQuantiser);

    // 0 (pictures as they are) to kMaxLevel.
    int level() const { return m_level; }

    // The picture to hand to the library: `yuv420p` itself at level 0, else a softened copy
    // (valid until the next call).
    const unsigned char* apply(const unsigned char* yuv420p, int width, int height);

    // A packet given out for a frame: its size, whether it is a key frame, and the quantiser the
    // library used for it (-1 when it does not say).
    void sent(unsigned bytes, bool key, int quantiser);

private:
    void change(int step);

    double m_budget = 0;   // bits per frame
    int m_window = 25;     // frames in the rate window (one second)
    int m_coarsest = -1;
    int m_level = 0;
    int m_sinceChange = 0;
    std::vector<double> m_bits; // ring of the last m_window frames' bits
    size_t m_next = 0;
    double m_windowBits = 0;
    double m_interAverage = 0; // running mean of inter frames' bits
    int m_roomyRun = 0;        // frames in a row with room to spare
    std::vector<unsigned char> m_picture;
};
