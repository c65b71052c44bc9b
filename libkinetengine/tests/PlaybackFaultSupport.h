#pragma once
// Helpers of the playback fault tests: tone files at any rate and layout made by the ffmpeg
// tool, measures of a decoded tone (level and pitch), and a bounded wait for the player's
// demuxer to have something queued.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class MpegDecoder;

namespace faulttest {

// A file of `seconds` of a sine tone at `frequency` Hz with the given sample rate and channel
// count, encoded with the audio arguments given (e.g. {"-c:a", "aac"}); with a testsrc2
// picture (H.264 with B-frames) when `video` is set. The container comes from the suffix.
bool makeToneFile(const QString& path, int rate, int channels, const QStringList& audioArgs, bool video,
                  double seconds = 1.2, int frequency = 1000);

struct ToneMeasure {
    double rms = 0.0;       // of the left channel
    double rightRms = 0.0;
    double frequency = 0.0; // from the left channel's rising zero crossings
    long frames = 0;
};

// Measures interleaved signed 16-bit stereo at 48 kHz, skipping `skipFrames` at the start.
ToneMeasure measureTone(const std::vector<short>& stereo, long skipFrames = 0, int rate = 48000);

// Waits (at most timeoutMs) until the player's demuxer holds two audio packets and a few video
// packets (for the streams in use), or has read its whole input.
void waitForAudio(MpegDecoder& player, int timeoutMs = 5000);

// The luma of every picture of a file's first video stream as the ffmpeg tool decodes it,
// in presentation order (width x height bytes each).
std::vector<QByteArray> toolLuma(const QString& path, int width, int height, const QString& scratchFolder);

// Raw s16le stereo 48 kHz of a file's first audio stream, decoded by the ffmpeg tool.
std::vector<short> decodeAudioWithTool(const QString& path, const QString& scratchFolder);

} // namespace faulttest
