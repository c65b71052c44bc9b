#pragma once
// Helpers of the encoding tests: generated pictures and tones, and decoding packets back.

#include "libencoder/core/OutputSettings.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace enctest {

// A picture in a shared pixel format (1 YUV420P, 4 YUV422P10, 7 NV12, 19 ARGB, 20 BGRA):
// a horizontal luma ramp with a bright square whose position moves with the frame number.
std::vector<unsigned char> pattern(int width, int height, int format, int frame);
// Pictures for rate-control runs, YUV420P: the still pattern of frame 0; the moving pattern;
// busy content (the top quarter fresh grey noise every frame, below it a gradient moving
// diagonally with its colours), as hard as confetti, water or a crowd.
enum class RateContent { Still, Moving, Busy };
std::vector<unsigned char> rateContent(RateContent content, int width, int height, int frame);
const char* rateContentName(RateContent content);

// Expected luma (0..255) of pattern() at a pixel.
int patternLuma(int width, int height, int x, int y, int frame);

// 16-bit stereo interleaved sine block at 1 kHz, `frames` sample frames from sample `start`.
std::vector<unsigned char> tone(int frames, int rate, long long start, int channels = 2);

// Decodes packets of a codec (extradata first when given) and returns each frame's luma plane
// as 8-bit values (for ARGB the green channel).
std::vector<std::vector<uint8_t>> decodeLuma(int codecId, const std::vector<std::vector<unsigned char>>& packets,
                                             const std::vector<unsigned char>& extra, int& width, int& height);

// Mean absolute luma difference between a decoded plane and the pattern of frame `frame`.
double lumaError(const std::vector<uint8_t>& luma, int width, int height, int frame);

// Output settings of a small test profile.
OutputSettings smallProfile(const QString& videoCodec, const QString& audioCodec, int width = 320, int height = 180,
                            double fps = 25.0);

} // namespace enctest

namespace enctest {
// Demuxes and decodes the first video stream of a file: luma planes as decodeLuma() gives them.
std::vector<std::vector<uint8_t>> decodeFileLuma(const QString& path, int maxFrames, int& width, int& height);
} // namespace enctest
