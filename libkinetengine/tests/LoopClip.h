#pragma once
// A clip for the loop and clip-time tests, made by the ffmpeg tool, and what a recording or the
// program of it shows: each picture carries its number in eight light or dark blocks across its
// lower half (bit n in block n), its upper half light, and its sound is a steady 1 kHz sine, or
// a 1 kHz beep at a steady beat. The pictures are read back as numbers and the sound block by
// block.

#include "testsupport/MediaFixtures.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace looptest {

constexpr int kToneLevel = 1000; // the sine's peaks are about 4100

// frames pictures at fps (320 x 180, H.264 with B-frames) and as long a stereo tone at
// sampleRate (AAC), in path's container; with beepEvery (s), a 40 ms beep at the start of each
// beat instead of the steady tone.
inline bool makeLoopClip(const QString& path, int frames, int fps, int sampleRate, double beepEvery = 0.0)
{
    const double seconds = double(frames) / fps;
    const QString sound = beepEvery > 0.0
                              ? QString("aevalsrc='0.5*sin(2*PI*1000*t)*lt(mod(t,%1),0.04)':s=%2").arg(beepEvery).arg(sampleRate)
                              : QString("sine=f=1000:r=%1").arg(sampleRate);
    return tqtest::ffmpeg(
        {"-f", "lavfi", "-i",
         QString("color=black:s=320x180:r=%1,format=gray,"
                 "geq=lum='if(lt(Y,H/2),230,if(mod(floor(N/pow(2,floor(X/40))),2),230,30))',format=yuv420p")
             .arg(fps),
         "-f", "lavfi", "-i", sound, "-t", QString::number(seconds), "-c:v", "libx264", "-bf", "2", "-g",
         QString::number(fps), "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-b:a", "128k", path});
}

// The number a picture of width x height shows, its light read at each point by at(x, y); -1 for
// one that is not the clip's (its upper half not light: black before the clip reached the
// program).
template <typename Light> int pictureNumber(int width, int height, Light at)
{
    if (at(width / 2, height / 4) < 180)
        return -1;
    int number = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (at(bit * width / 8 + width / 16, height * 3 / 4) > 130)
            number |= 1 << bit;
    return number;
}

// The number a picture (width x height luma) shows.
inline int pictureNumber(const QByteArray& luma, int width, int height)
{
    if (luma.size() < width * height)
        return -1;
    return pictureNumber(width, height, [&](int x, int y) { return int(quint8(luma[y * width + x])); });
}

// The number a picture read back from the engine shows.
inline int pictureNumber(const QImage& picture)
{
    if (picture.isNull())
        return -1;
    return pictureNumber(picture.width(), picture.height(), [&](int x, int y) { return qGray(picture.pixel(x, y)); });
}

inline std::vector<int> pictureNumbers(const std::vector<QByteArray>& lumas, int width, int height)
{
    std::vector<int> numbers;
    for (const QByteArray& luma : lumas)
        numbers.push_back(pictureNumber(luma, width, height));
    return numbers;
}

// Each picture once once the clip plays, in a loop over the pictures from..to-1: from the
// picture after the play's first `settle` changes of picture on (the start of the play, where
// the decoding starts up, is not what is judged) every picture is the one after the one before,
// to-1 followed by from. The faults found (each with the pictures around it) and the times the
// loop went round.
struct LoopSequence {
    int wraps = 0;
    int checked = 0;
    std::vector<std::string> faults;
};

inline LoopSequence loopSequence(const std::vector<int>& numbers, int from, int to, int settle = 2)
{
    LoopSequence seq;
    size_t start = 1;
    for (int changes = 0; start < numbers.size() && changes < settle; ++start)
        changes += numbers[start - 1] >= 0 && numbers[start] != numbers[start - 1] ? 1 : 0;
    const auto around = [&](size_t i) {
        std::string text;
        for (size_t k = i >= 4 ? i - 4 : 0; k < std::min(numbers.size(), i + 4); ++k)
            text += (k == i ? "[" : "") + std::to_string(numbers[k]) + (k == i ? "] " : " ");
        return text;
    };
    for (size_t i = start; i < numbers.size(); ++i) {
        const int before = numbers[i - 1];
        const int expected = before == to - 1 ? from : before + 1;
        ++seq.checked;
        if (numbers[i] == expected) {
            seq.wraps += expected == from ? 1 : 0;
            continue;
        }
        seq.faults.push_back("picture " + std::to_string(i) + ": " + around(i));
    }
    return seq;
}

// The 10 ms blocks of 48 kHz stereo sound whose left channel stays below the tone's level,
// between the first loud sample and `endSeconds` before the end, as their start times (s).
inline std::vector<double> quietBlocks(const std::vector<short>& stereo, double endSeconds = 0.2)
{
    constexpr int kRate = 48000;
    constexpr int kBlock = kRate / 100;
    std::vector<double> quiet;
    const long frames = long(stereo.size() / 2);
    long first = 0;
    while (first < frames && std::abs(int(stereo[size_t(2 * first)])) < kToneLevel)
        ++first;
    const long last = frames - long(endSeconds * kRate);
    for (long at = first; at + kBlock <= last; at += kBlock) {
        int peak = 0;
        for (long i = at; i < at + kBlock; ++i)
            peak = std::max(peak, std::abs(int(stereo[size_t(2 * i)])));
        if (peak < kToneLevel)
            quiet.push_back(double(at) / kRate);
    }
    return quiet;
}

} // namespace looptest
