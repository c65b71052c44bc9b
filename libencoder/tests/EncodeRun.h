#pragma once
// Drives LibEncoder like the engine does: generated frames and a tone, paced by waiting for the
// encoders rather than by a clock.

#include "libcommon/presets/CodecPreset.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <vector>

class LibEncoder;

namespace enctest {

// The facade's first encoderResult goes into first (which holds -99 until then); later ones
// leave it as it is.
void keepFirstResult(::LibEncoder& encoder, std::atomic<int>& first);

// A profile: container, codecs, size and rate; recording into folder (or streaming when url is
// given).
CodecPreset* makePreset(const QString& container, const QString& videoCodec, const QString& audioCodec, int width,
                        int height, double fps, const QString& folder);

struct RunResult {
    int result = -99;          // the first encoderResult
    QStringList files;         // recording files of the encoders
    bool timedOut = false;
    int laterFailures = 0;     // encoderResult(-1) after a 0
    int outputDrops = 0;
    int inputDrops = 0;
    int sharedEncoders = 0;                    // encoders that used a sibling's video codec
    std::vector<unsigned long long> framesIn;  // per encoder
    std::vector<unsigned long long> packets;   // video packets written, per encoder
};

// Starts a facade with the presets (owned by it), feeds `frames` frames of the pattern (format
// `format`, project size = preset 0 size) plus matching audio, stops and destroys the facade.
// `during` runs after each frame (frame index); returning false stops feeding early.
// `picture` gives frame N in place of the pattern when set.
RunResult runEncoder(const std::vector<CodecPreset*>& presets, int frames, int format = 1,
                     const std::function<bool(int)>& during = {}, int probeTimeoutMs = 1000,
                     int resultTimeoutMs = 20000, int skipFrames = 0,
                     const std::function<std::vector<unsigned char>(int)>& picture = {});

// The facade runEncoder() is driving (for its `during` callbacks), else null.
::LibEncoder* currentEncoder();
// encoderResult(-1) signals after the first result, so far, of the current run.
int currentLaterFailures();

// The video packets of a file in presentation order: time in seconds and size in bytes.
struct VideoPacket {
    double time = 0;
    int size = 0;
    bool key = false;
};
std::vector<VideoPacket> videoPackets(const QString& path);

// ffprobe of a file as key=value lines; values by "stream.N.key" / "format.key".
QMap<QString, QString> probe(const QString& path);

} // namespace enctest
